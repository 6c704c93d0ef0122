/*
 * Feeds raw command lines to ParseCommandLine and SplitArguments and compares the tail, the
 * switches and the NAME=value pairs that come back. Each table row is parsed on its own, and a
 * failed check prints the raw line, which identifies the row.
 */
#include "project/command_line.hpp"

#include <gtest/gtest.h>

namespace setup {
namespace {

using Pairs = std::vector<std::pair<std::string, std::string>>;

TEST(CommandLine, Tail) {
  struct Case { const char* raw; const char* tail; };
  const Case cases[] = {
      {"\"C:\\a b\\setup.exe\" /s x=1", "/s x=1"},
      {"\"C:\\a b\\setup.exe\"/s", "s"},  // no blank: the argument loses its first character
      {"\"C:\\setup.exe\"", ""},
      {"C:\\setup.exe  /s", " /s"},
      {"C:\\setup.exe", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseCommandLine(c.raw).tail, c.tail) << c.raw;
}

TEST(CommandLine, Switches) {
  struct Case { const char* raw; bool silent; const char* log; const char* sfx; };
  // Switch letters match in either case, the first /l= wins over a later one, and log and sfx
  // paths come back in lower case. In the last row the argument x/m=abc loses "x/m", which leaves
  // "=abc".
  const Case cases[] = {
      {"setup.exe /s", true, "", ""},
      {"setup.exe -S", true, "", ""},
      {"setup.exe /silent", false, "", ""},
      {"setup.exe s", false, "", ""},
      {"setup.exe /l=C:\\Logs\\Setup.LOG /L=second", false, "c:\\logs\\setup.log", ""},
      {"setup.exe -l=\"C:\\My Logs\\x.log\"", false, "c:\\my logs\\x.log", ""},
      {"setup.exe /M=C:\\Outer\\Pack.EXE", false, "", "c:\\outer\\pack.exe"},
      {"setup.exe x/m=abc", false, "", "=abc"},  // "/m=" anywhere; the first three characters go
  };
  for (const auto& c : cases) {
    const CommandLine cl = ParseCommandLine(c.raw);
    EXPECT_EQ(cl.silent, c.silent) << c.raw;
    EXPECT_EQ(cl.log_path, c.log) << c.raw;
    EXPECT_EQ(cl.sfx_path, c.sfx) << c.raw;
  }
}

TEST(CommandLine, NameValuePairs) {
  // Only the first equals sign splits, so x=y=z gives x and "y=z". Quotes are dropped from the
  // value, and arguments that start with / or - give no pair.
  EXPECT_EQ(ParseCommandLine("setup.exe TARGETDIR=\"C:\\Program Files\\X\" REMOVE=ALL /a=b -c=d x=y=z").pairs,
            (Pairs{{"TARGETDIR", "C:\\Program Files\\X"}, {"REMOVE", "ALL"}, {"x", "y=z"}}));
  EXPECT_EQ(ParseCommandLine("\"C:\\dir with blank\\setup.exe\" Name=").pairs, (Pairs{{"Name", ""}}));
  EXPECT_TRUE(ParseCommandLine("setup.exe novalue").pairs.empty());
}

TEST(CommandLine, SplitArgumentsLikeTheRuntime) {
  // Quotes may open inside a word, so fo"u r" becomes one argument, and a mixed run of blanks and
  // tabs counts as one separator. The program name is not returned.
  EXPECT_EQ(SplitArguments("\"C:\\a b\\p.exe\" one \"two three\" fo\"u r\"  \t five"),
            (std::vector<std::string>{"one", "two three", "fou r", "five"}));
  EXPECT_EQ(SplitArguments("p.exe \"unterminated arg"), (std::vector<std::string>{"unterminated arg"}));
  EXPECT_TRUE(SplitArguments("").empty());
}

}  // namespace
}  // namespace setup
