/*
 * Checks ASCII-only case handling and the splitting of text into lines.
 */
#include "base/text.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace setup {
namespace {

TEST(Text, CaseRuleTouchesOnlyAsciiLetters) {
  EXPECT_TRUE(SameTextIgnoringCase("TargetDir", "TARGETDIR"));
  EXPECT_FALSE(SameTextIgnoringCase("\xC4", "\xE4"));  // A/a with diaeresis stay distinct
  // These two differ by 0x20, just as letter cases do, yet must not match.
  EXPECT_FALSE(SameTextIgnoringCase("[", "{"));
  EXPECT_EQ(LowerAscii("AbC-\xC4Z"), "abc-\xC4z");
  EXPECT_EQ(UpperAscii("abc-\xE4z"), "ABC-\xE4Z");
}

TEST(Text, SplitLinesAcceptsEveryLineEnd) {
  EXPECT_EQ(SplitLines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
  // A final line end closes its line and adds no empty one.
  EXPECT_EQ(SplitLines("a\r\n\r\n"), (std::vector<std::string>{"a", ""}));
  EXPECT_EQ(SplitLines(""), std::vector<std::string>{});
  EXPECT_EQ(SplitLines(" x \r\n"), std::vector<std::string>{" x "});
}

}  // namespace
}  // namespace setup
