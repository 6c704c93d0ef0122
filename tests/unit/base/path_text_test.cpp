#include "base/path_text.hpp"

#include <gtest/gtest.h>

#include "base/text.hpp"

namespace setup {
namespace {

TEST(PathText, TrailingBackslash) {
  struct Case { const char* in; const char* include; const char* exclude; };
  const Case cases[] = {
      {"", "", ""},
      {"C:", "C:\\", "C:"},
      {"C:\\", "C:\\", "C:"},
      {"C:\\dir", "C:\\dir\\", "C:\\dir"},
      {"C:\\dir\\\\", "C:\\dir\\\\", "C:\\dir\\"},  // only one backslash goes
      {"\\", "\\", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IncludeTrailingBackslash(c.in), c.include) << c.in;
    EXPECT_EQ(ExcludeTrailingBackslash(c.in), c.exclude) << c.in;
  }
}

TEST(PathText, FileBaseNameAndParts) {
  struct Case { const char* path; const char* base; const char* name; const char* folder; };
  const Case cases[] = {
      {"C:\\dir\\setup.exe", "setup", "setup.exe", "C:\\dir\\"},
      {"setup.exe", "setup", "setup.exe", ""},
      {"C:setup.exe", "setup", "setup.exe", "C:"},
      {"C:\\dir\\archive.tar.gz", "archive.tar", "archive.tar.gz", "C:\\dir\\"},
      {"C:\\dir\\my.exe.setup.exe", "my.exe.setup", "my.exe.setup.exe", "C:\\dir\\"},
      {"C:\\dir.d\\noext", "noext", "noext", "C:\\dir.d\\"},
      {"C:\\dir\\", "", "", "C:\\dir\\"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FileBaseName(c.path), c.base) << c.path;
    EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
    EXPECT_EQ(ExtractFilePath(c.path), c.folder) << c.path;
  }
}

TEST(Text, CaseRuleTouchesOnlyAsciiLetters) {
  EXPECT_TRUE(SameTextIgnoringCase("TargetDir", "TARGETDIR"));
  EXPECT_FALSE(SameTextIgnoringCase("\xC4", "\xE4"));  // A/a with diaeresis stay distinct
  EXPECT_FALSE(SameTextIgnoringCase("[", "{"));
  EXPECT_EQ(LowerAscii("AbC-\xC4Z"), "abc-\xC4z");
  EXPECT_EQ(UpperAscii("abc-\xE4z"), "ABC-\xE4Z");
}

TEST(Text, SplitLinesAcceptsEveryLineEnd) {
  EXPECT_EQ(SplitLines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
  EXPECT_EQ(SplitLines("a\r\n\r\n"), (std::vector<std::string>{"a", ""}));
  EXPECT_EQ(SplitLines(""), std::vector<std::string>{});
  EXPECT_EQ(SplitLines(" x \r\n"), std::vector<std::string>{" x "});
}

}  // namespace
}  // namespace setup
