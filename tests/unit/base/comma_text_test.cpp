#include "base/comma_text.hpp"

#include <gtest/gtest.h>

namespace setup {
namespace {

using List = std::vector<std::string>;

TEST(CommaText, Writes) {
  struct Case {
    List items;
    std::string text;
  };
  const Case cases[] = {
      {{}, ""},
      {{""}, "\"\""},               // one empty item
      {{"", ""}, ","},
      {{"a"}, "a"},
      {{"a", "b"}, "a,b"},
      {{"a", ""}, "a,"},
      {{"", "a"}, ",a"},
      {{"a b"}, "\"a b\""},
      {{"a,b"}, "\"a,b\""},
      {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
      {{"\""}, "\"\"\"\""},
      {{"x\r\ny"}, "\"x\r\ny\""},
      {{"\x01"}, "\"\x01\""},
      {{"\x7f\xe9"}, "\x7f\xe9"},    // characters above 0x20 stay bare
      {{"C:\\Program Files\\Demo\\"}, "\"C:\\Program Files\\Demo\\\""},
      {{"$X$", "100%"}, "$X$,100%"},
  };
  for (const Case& c : cases) EXPECT_EQ(ToCommaText(c.items), c.text);
}

TEST(CommaText, Reads) {
  struct Case {
    std::string text;
    List items;
  };
  const Case cases[] = {
      {"", {}},
      {"   ", {}},
      {"\"\"", {""}},
      {"a", {"a"}},
      {"a,b", {"a", "b"}},
      {"a,", {"a", ""}},            // a final comma adds an empty item
      {"a, ", {"a"}},               // ... only when it is the very last character
      {",", {"", ""}},
      {",a", {"", "a"}},
      {"a,,b", {"a", "", "b"}},
      {"  a , b  ", {"a", "b"}},
      {"a b", {"a", "b"}},          // a blank ends an unquoted item
      {"a\tb,c", {"a", "b", "c"}},
      {"\"a b\",c", {"a b", "c"}},
      {"\"say \"\"hi\"\"\"", {"say \"hi\""}},
      {"\"a\"b", {"a", "b"}},       // text right after a closing quote starts the next item
      {"\"x\r\ny\"", {"x\r\ny"}},
      {"\"open", {"open"}},         // an unclosed quote runs to the end
      {"\"\"\"\"", {"\""}},
      {std::string("a\0b,c", 5), {"a"}},  // NUL ends the text
      {"a,\"\",b", {"a", "", "b"}},
  };
  for (const Case& c : cases) EXPECT_EQ(FromCommaText(c.text), c.items) << "text: [" << c.text << "]";
}

TEST(CommaText, RoundTrips) {
  const List lists[] = {
      {},
      {""},
      {"", ""},
      {"", "", ""},
      {"a", ""},
      {"", "a"},
      {"TARGETDIR", "C:\\Program Files\\My App\\", "EMPTY", "", "Q", "\"quoted\", with comma"},
      {"x", "line1\r\nline2", "y", " leading and trailing ", "z", ","},
      {"\"", "\"\"", "\x01\x1f", "\x7f"},
  };
  for (const List& list : lists) EXPECT_EQ(FromCommaText(ToCommaText(list)), list);
}

}  // namespace
}  // namespace setup
