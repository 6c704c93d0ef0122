/*
 * Checks how statements that compute, assign, split text and read or write text files change the
 * variables, the run settings and the test file system. The first two tests call ParseString and
 * Mathematics directly over tables of inputs; the others run small scripts through a Harness and
 * inspect its state afterwards. The open text file and the variables carry over from one statement
 * to the next within a run, so the order of statements in each script is part of what is tested.
 */
#include "script/commands/variable_commands.hpp"

#include <gtest/gtest.h>

#include "script_fixture.hpp"

namespace setup {
namespace {

using testing::Harness;
using testing::Mark;
using testing::SetVar;
using testing::Stmt;

// Modes 0 and 1 cut at the first and the last occurrence of the delimiter and drop it. Modes 2 and
// 3 read the delimiter as a character count from the left or the right end: "hello" with "2" gives
// "he" and "llo" in mode 2, "hel" and "lo" in mode 3. When a search finds nothing, the whole
// source goes to the first part in mode 0 and to the second part in mode 1.
TEST(ParseString, Modes) {
  struct Case {
    const char* source;
    const char* delimiter;
    int32_t mode;
    bool trim;
    bool ignore_case;
    const char* first;
    const char* second;
  };
  const Case cases[] = {
      {"a=b=c", "=", 0, false, false, "a", "b=c"},
      {"a=b=c", "=", 1, false, false, "a=b", "c"},
      {"a=b=c", ";", 0, false, false, "a=b=c", ""},
      {"a=b=c", ";", 1, false, false, "", "a=b=c"},
      {"a=b=c", "", 0, false, false, "a=b=c", ""},
      {"a=b=c", "", 1, false, false, "", "a=b=c"},
      {"", "=", 0, false, false, "", ""},
      {"", "=", 1, false, false, "", ""},
      {"key::value::x", "::", 0, false, false, "key", "value::x"},
      {"key::value::x", "::", 1, false, false, "key::value", "x"},
      {"aaa", "aa", 1, false, false, "a", ""},       // the last start position that matches
      {"=x=", "=", 0, false, false, "", "x="},
      {"=x=", "=", 1, false, false, "=x", ""},
      {"aXb", "x", 0, false, true, "a", "b"},        // case ignored for the search only
      {"aXbXc", "x", 1, false, true, "aXb", "c"},
      {"aXb", "x", 0, false, false, "aXb", ""},
      {"ABC", "b", 0, false, true, "A", "C"},
      {"hello", "2", 2, false, false, "he", "llo"},
      {"hello", "0", 2, false, false, "", "hello"},
      {"hello", "9", 2, false, false, "hello", ""},
      {"hello", "5", 2, false, false, "hello", ""},
      {"hello", "-2", 2, false, false, "", "hello"},
      {"hello", "$2", 2, false, false, "he", "llo"},
      {"hello", "two", 2, false, false, "", ""},     // not an integer: invalid cut
      {"hello", "2", 3, false, false, "hel", "lo"},
      {"hello", "5", 3, false, false, "", ""},       // count equal to the length: invalid
      {"hello", "9", 3, false, false, "", "hello"},
      {"hello", "0", 3, false, false, "hello", ""},
      {"hello", "-2147483648", 3, false, false, "hello", ""},
      {"hello", "x", 3, false, false, "", ""},
      {"hello", "=", 4, false, false, "", ""},       // unknown mode
      {"hello", "=", -1, false, false, "", ""},
      {" a = b ", "=", 0, true, false, "a", "b"},
      {"\t a\r\n=\x01 b \x7f", "=", 0, true, false, "a", "b \x7f"},
      {" a = b ", "=", 0, false, false, " a ", " b "},
  };
  for (const Case& c : cases) {
    // Trimming applies to both ends of each part after the cut and takes control characters as
    // well as spaces. In "\x01 b \x7f" it stops at \x7f, which therefore stays together with the
    // space before it.
    ParsedParts parts = ParseString(c.source, c.delimiter, c.mode, c.trim, c.ignore_case);
    EXPECT_EQ(parts.first, c.first) << c.source << " / " << c.delimiter << " mode " << c.mode;
    EXPECT_EQ(parts.second, c.second) << c.source << " / " << c.delimiter << " mode " << c.mode;
  }
}

// Results wrap to 32 bits: 65536 * 65536 is 2^32, which leaves "0". A quotient is never wrapped,
// so INT32_MIN / -1 gives empty text, as do a zero divisor and an operator outside 0 to 3.
TEST(Mathematics, Arithmetic) {
  struct Case {
    int32_t a, b, op;
    const char* result;
  };
  const Case cases[] = {
      {2, 3, 0, "5"},
      {2, 3, 1, "-1"},
      {-4, 3, 2, "-12"},
      {7, -2, 3, "-3"},              // truncated toward zero
      {-7, 2, 3, "-3"},
      {7, 2, 3, "3"},
      {2147483647, 1, 0, "-2147483648"},
      {INT32_MIN, 1, 1, "2147483647"},
      {65536, 65536, 2, "0"},
      {INT32_MIN, -1, 2, "-2147483648"},
      {5, 0, 3, ""},
      {INT32_MIN, -1, 3, ""},
      {5, 5, 4, ""},
      {5, 5, -1, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Mathematics(c.a, c.b, c.op), c.result) << c.a << " op" << c.op << " " << c.b;
}

TEST(VariableCommands, MathematicsStatement) {
  const std::vector<std::pair<Stmt, std::string>> cases = {
      {{"Mathematics", {"$A$", "2", "2", "R"}}, "42"},
      {{"Mathematics", {"$A$", "$0", "3", "R"}}, ""},        // division by zero
      {{"Mathematics", {"abc", "1", "0", "R"}}, ""},         // an operand that is no number
      {{"Mathematics", {"1", "1", "plus", "R"}}, ""},        // an operator that is no number
      {{"Mathematics", {"$A$", "1", "$OP$", "R"}}, ""},      // the operator is not expanded
      {{"Mathematics", {"0x10", " 1", "0", "R"}}, "17"},
  };
  for (const auto& [statement, expected] : cases) {
    Harness h;
    // R starts as "old" so that an expected empty result proves the statement overwrote it. OP
    // holds "0", a valid addition: if "$OP$" were expanded, that case would give 22.
    RunResult result = h.Run({SetVar("A", "21"), SetVar("OP", "0"), SetVar("R", "old"), statement});
    // A bad operand or operator is no runtime error here; the run still reaches its end, with R
    // empty.
    ASSERT_EQ(result.end, RunEnd::Completed) << result.message;
    EXPECT_EQ(h.Var("R"), expected) << statement.params[0] << " " << statement.params[2];
  }
}

TEST(VariableCommands, SetVariable) {
  Harness h;
  RunResult result = h.Run({
      SetVar("B", "one"),
      SetVar("$New$", "[$B$]"),      // a placeholder names the variable; the value is expanded once
      SetVar("B", "two"),
      SetVar("lines", "a$NEWLINE$b"),
      SetVar("Self", "<$SELF$>"),    // defined before its value is expanded: new, it reads as empty
      SetVar("self", "[$SELF$]"),
  });
  ASSERT_EQ(result.end, RunEnd::Completed) << result.message;
  EXPECT_EQ(h.Var("NEW"), "[one]");
  // Variables keep their order of creation and a new value does not move them, so the last three
  // are NEW, LINES and SELF.
  EXPECT_EQ(h.variables.Items()[h.variables.Count() - 3].first, "NEW");  // created upper-cased
  // The first assignment stored "<>"; the second could already read that value and wrapped it.
  EXPECT_EQ(h.variables.Items().back(), VariableStore::Pair("SELF", "[<>]"));
  EXPECT_EQ(h.Var("LINES"), "a\r\nb");
  EXPECT_FALSE(h.variables.IsDefined("$New$"));
}

TEST(VariableCommands, SilentAndLoggedSwitchRunSettings) {
  const std::pair<const char*, bool> silent_cases[] = {{"-1", true}, {"true", true}, {"yes", false}, {"", false}};
  for (const auto& [value, silent] : silent_cases) {
    Harness h;
    // Starting from the opposite value means the check passes only if the assignment really wrote
    // the setting.
    h.settings.silent = !silent;
    ASSERT_EQ(h.Run({SetVar("silent", value)}).end, RunEnd::Completed);
    EXPECT_EQ(h.settings.silent, silent) << value;
  }
  Harness h;
  ASSERT_EQ(h.Run({SetVar("LOG", "C:\\logs\\"), SetVar("$Logged$", "$LOG$install.log")}).end, RunEnd::Completed);
  // The setting receives the expanded value, and the variable LOGGED is still stored beside it.
  EXPECT_EQ(h.settings.installer_log_path, "C:\\logs\\install.log");
  EXPECT_EQ(h.Var("LOGGED"), "C:\\logs\\install.log");
}

// An empty target name means that part is not stored, as in the second and third statements. The
// last two parameters are trim and ignore case, which is why "x" finds the "X" in "aXb".
TEST(VariableCommands, ParseStringStatement) {
  Harness h;
  RunResult result = h.Run({
      SetVar("SRC", "C:\\\\dir\\\\file.txt"),
      {"Parse String", {"$SRC$", "\\", "FOLDER", "name", "1", "FALSE", "FALSE"}},
      {"Parse String", {"aXb", "x", "", "SECOND", "0", "FALSE", "TRUE"}},
      {"Parse String", {"abc", "1", "ONLYFIRST", "", "2", "FALSE", "FALSE"}},
  });
  ASSERT_EQ(result.end, RunEnd::Completed) << result.message;
  EXPECT_EQ(h.Var("FOLDER"), "C:\\dir");     // path-expanded: doubled separators became single
  EXPECT_EQ(h.Var("NAME"), "file.txt");
  EXPECT_EQ(h.Var("SECOND"), "b");
  EXPECT_EQ(h.Var("ONLYFIRST"), "a");
}

TEST(VariableCommands, TextFiles) {
  Harness h;
  h.files.MakeFile("C:\\data\\three.txt", "one\r\ntwo\nthree");
  h.files.MakeFile("C:\\data\\empty.txt", "");
  // The file ends in a line break, yet its only line is already reported as the last: the break
  // does not open another, empty line.
  h.files.MakeFile("C:\\data\\cr.txt", "a\rb\r\n");
  auto read = [](const char* path) { return Stmt{"Read from Text File", {path, "LINE", "EOF"}}; };
  // The placeholders are expanded when each mark runs, so one statement object can record the
  // state after every read.
  auto record = Mark("[$LINE$|$EOF$]");
  RunResult result = h.Run({
      SetVar("LINE", "-"),
      read("C:\\data\\three.txt"), record,
      read("C:\\DATA\\Three.txt"), record,   // the same file, whatever the letter case
      read("C:\\data\\three.txt"), record,
      read("C:\\data\\three.txt"), record,   // reopened from the first line
      read("C:\\data\\empty.txt"), record,   // nothing to read: LINE unchanged
      read("C:\\data\\missing.txt"), record,
      read("C:\\data\\cr.txt"), record,      // a lone CR does not end a line
  });
  ASSERT_EQ(result.end, RunEnd::Completed) << result.message;
  // EOF turns TRUE together with the last line, not on a read after it, so a script must use LINE
  // before it tests EOF. The fourth read starts again at "one" for the same reason. An empty or
  // missing file sets EOF to TRUE and leaves LINE at its earlier value.
  EXPECT_EQ(h.Trace(), "[one|FALSE][two|FALSE][three|TRUE][one|FALSE][one|TRUE][one|TRUE][a\rb|TRUE]");
}

TEST(VariableCommands, ReadingAnotherFileClosesTheFirst) {
  Harness h;
  h.files.MakeFile("C:\\a.txt", "a1\r\na2\r\n");
  h.files.MakeFile("C:\\b.txt", "b1\r\nb2\r\n");
  RunResult result = h.Run({
      {"Read from Text File", {"C:\\a.txt", "LINE", ""}}, Mark("$LINE$"),
      {"Read from Text File", {"C:\\b.txt", "LINE", ""}}, Mark("$LINE$"),
      {"Read from Text File", {"C:\\a.txt", "LINE", ""}}, Mark("$LINE$"),
  });
  ASSERT_EQ(result.end, RunEnd::Completed) << result.message;
  // Only one reading position is kept. Going back to a.txt starts at a1 again, not at a2.
  EXPECT_EQ(h.Trace(), "a1b1a1");
  // With an empty third parameter the end-of-file state is not stored under any default name.
  EXPECT_FALSE(h.variables.IsDefined("EOF"));
}

TEST(VariableCommands, WriteToTextFile) {
  Harness h;
  // A bare line feed and no final break: the write must turn both into CRLF endings, or "T" would
  // be joined to "b".
  h.files.MakeFile("C:\\out\\ab.txt", "a\nb");
  h.files.MakeFile("C:\\out\\ro.txt", "x\r\n");
  h.files.MakeReadOnly("C:\\out\\ro.txt");
  h.files.MakeFile("C:\\out\\read.txt", "r1\r\nr2\r\n");
  RunResult result = h.Run({
      SetVar("DIR", "C:\\out\\"),
      {"Write to Text File", {"$DIR$\\new.txt", "first", "FALSE"}},
      {"Write to Text File", {"$DIR$new.txt", "second$NEWLINE$third", "FALSE"}},
      {"Write to Text File", {"$DIR$ab.txt", "T", "$TOP$"}},
      {"Write to Text File", {"$DIR$ro.txt", "y", "no"}},
      {"Write to Text File", {"C:\\missing\\x.txt", "lost", "FALSE"}},   // silently not written
      {"Read from Text File", {"$DIR$read.txt", "LINE", "EOF"}}, Mark("$LINE$"),
      {"Write to Text File", {"C:\\out\\read.txt", "r0", "TRUE"}},         // closes the read file
      {"Read from Text File", {"$DIR$read.txt", "LINE", "EOF"}}, Mark("$LINE$"),
  });
  ASSERT_EQ(result.end, RunEnd::Completed) << result.message;
  std::string text;
  // Both spellings of the path reach one file, since the doubled separator left by "$DIR$\"
  // collapses. The second write appends, and its NEWLINE makes two lines of one text.
  ASSERT_TRUE(h.files.ReadFile("C:\\out\\new.txt", text));
  EXPECT_EQ(text, "first\r\nsecond\r\nthird\r\n");
  ASSERT_TRUE(h.files.ReadFile("C:\\out\\ab.txt", text));
  EXPECT_EQ(text, "a\r\nb\r\nT\r\n");  // TOP is undefined: "$TOP$" is not a truth text
  ASSERT_TRUE(h.files.ReadFile("C:\\out\\ro.txt", text));
  EXPECT_EQ(text, "x\r\ny\r\n");
  uint32_t attributes = 0;
  ASSERT_TRUE(h.files.Attributes("C:\\out\\ro.txt", attributes));
  // Writing to a read-only file clears the attribute, and it stays cleared afterwards.
  EXPECT_EQ(attributes & kAttrReadOnly, 0u);
  EXPECT_FALSE(h.files.Exists("C:\\missing\\x.txt"));
  // The write puts r0 on top and drops the reading position, so the next read returns r0 and not
  // r2.
  EXPECT_EQ(h.Trace(), "r1r0");

  Harness g;
  g.files.MakeFile("C:\\out\\ab.txt", "a\r\nb\r\n");
  // "-1" is a truth text, so here the line goes in at the top.
  ASSERT_EQ(g.Run({{"Write to Text File", {"C:\\out\\ab.txt", "T", "-1"}}}).end, RunEnd::Completed);
  ASSERT_TRUE(g.files.ReadFile("C:\\out\\ab.txt", text));
  EXPECT_EQ(text, "T\r\na\r\nb\r\n");
}

}  // namespace
}  // namespace setup
