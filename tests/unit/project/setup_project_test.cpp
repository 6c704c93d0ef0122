#include "project/setup_project.hpp"

#include <gtest/gtest.h>

#include "script_source.hpp"

namespace setup {
namespace {

// Every line gets a line end, the last one included. Items are C strings, so text with an embedded
// NUL can't be built this way.
std::string Crlf(std::initializer_list<const char*> lines) {
  std::string out;
  for (const char* l : lines) out += std::string(l) + "\r\n";
  return out;
}

// A project with two statements whose records appear in reverse order.
const std::string kProject = Crlf({
    "Set Variable", "If", "End", "$",                          // 1 commands
    "{ID-1}", "{ID-2}", "{ID-3}", "$",                         // 2 ids
    "{ID-2}", "A", "=", "B", "", "{ID-1}", "X", "$ ", "$$", "$",  // 3 records
    "", "C", "", "$",                                          // 4 flags
    "{PRODUCT}", "Demo Title",                                 // 5, 6
    "MyPlugin", "$",                                           // 7
    "Pub", "Contact", "http://help", "http://update", "Comments",  // 8-12
    "", "OFFLINE\\", "", "$",                                  // 13
    "  2 trailing",                                            // 14
    "QELN-PREDEF-COMPONENT", "1024", "$",                      // 15
    "{REVISION}",                                              // 16
    "C_\\src\\", "D_\\more\\", "$",                            // 17
});

TEST(SetupProject, ReadsEveryItemInOrder) {
  SetupProject p;
  ParseSetupProject(kProject, p);
  EXPECT_EQ(p.Commands, (StringList{"Set Variable", "If", "End"}));
  EXPECT_EQ(p.StatementIds, (StringList{"{ID-1}", "{ID-2}", "{ID-3}"}));
  // Nine lines are the two IDs and their seven items. "$ " and "$$" are counted because only a
  // bare "$" closes the list.
  EXPECT_EQ(p.ParameterLines.size(), 9u);
  EXPECT_EQ(p.StatementFlags, (StringList{"", "C", ""}));
  // Statement numbers start at 1 here: the "C" is the second flag, so statement 2 is the disabled
  // one.
  EXPECT_TRUE(p.IsDisabled(2));
  EXPECT_FALSE(p.IsDisabled(1));
  EXPECT_EQ(p.ProductCode, "{PRODUCT}");
  EXPECT_EQ(p.Title, "Demo Title");
  EXPECT_EQ(p.PlugInCommands, StringList{"MyPlugin"});
  EXPECT_EQ(p.Publisher, "Pub");
  EXPECT_EQ(p.Contact, "Contact");
  EXPECT_EQ(p.HelpLink, "http://help");
  EXPECT_EQ(p.UrlUpdateInfo, "http://update");
  EXPECT_EQ(p.Comments, "Comments");
  EXPECT_EQ(p.StatementMedia, (StringList{"", "OFFLINE\\", ""}));
  EXPECT_EQ(p.DataLocationMode, 2);
  EXPECT_EQ(p.ComponentSizes, (StringList{"QELN-PREDEF-COMPONENT", "1024"}));
  EXPECT_EQ(p.RevisionCode, "{REVISION}");
  EXPECT_EQ(p.FolderMappings, (StringList{"C_\\src\\", "D_\\more\\"}));
  // The mode is read as the leading number of its line and written back as plain "2". That is the
  // only line expected to differ after a round trip, so it alone is replaced (12 characters)
  // before comparing.
  std::string normalised = kProject;
  normalised.replace(normalised.find("  2 trailing"), 12, "2");
  EXPECT_EQ(FormatSetupProject(p), normalised);
}

TEST(SetupProject, ParameterLookup) {
  SetupProject p;
  ParseSetupProject(kProject, p);
  struct Case { const char* id; int n; const char* want; };
  const Case cases[] = {
      {"{ID-2}", 1, "A"}, {"{ID-2}", 2, "="}, {"{ID-2}", 4, ""},
      {"{ID-1}", 1, "X"},  // a record after a later statement's record is still found
      {"{ID-1}", 2, "$ "}, {"{ID-1}", 3, "$$"},  // "$ " and "$$" are ordinary items
      {"{ID-2}", 5, "{ID-1}"},  // past its record: the lines that follow
      {"{ID-3}", 1, ""},        // no record
      {"{id-2}", 1, ""},        // IDs compare with letter case
  };
  for (const auto& c : cases) EXPECT_EQ(GetStatementParam(p, c.id, c.n), c.want) << c.id << " " << c.n;
  EXPECT_THROW(GetStatementParam(p, "{ID-1}", 4), RangeError);
}

TEST(SetupProject, LaterSectionsWinAndEarlierFaultsStillRaise) {
  ParameterSections sections;
  sections.Add({"{A}", "first", "{B}", "b1"});
  sections.Add({"{A}", "second"});
  EXPECT_EQ(sections.Get("{A}", 1), "second");
  EXPECT_EQ(sections.Get("{B}", 1), "b1");
  EXPECT_THROW(sections.Get("{B}", 2), RangeError);
  sections.Add({"x", "{B}"});
  EXPECT_THROW(sections.Get("{B}", 1), RangeError);
}

TEST(SetupProject, DuplicateLineTakesTheFirstOccurrence) {
  ParameterSections sections;
  sections.Add({"{A}", "1", "{A}", "2"});
  // Within one section the first match wins, the opposite of the rule between sections.
  EXPECT_EQ(sections.Get("{A}", 1), "1");
}

TEST(SetupProject, DamagedFilesReadWhatIsThere) {
  struct Case { std::string text; size_t commands; size_t ids; int mode; std::string title; };
  // In the rows with a mode line, four "$" lines close the empty commands, ids, records and flags.
  // Text that isn't a number and a number too large for an int both give 0, while -7 is kept. The
  // row with a NUL passes its length of 8, since the string would otherwise end after "If".
  const Case cases[] = {
      {"", 0, 0, 0, ""},
      {"If\r\nEnd", 2, 0, 0, ""},                                  // commands list never ends
      {"If\r\n$\r\n{1}\r\n", 1, 1, 0, ""},                          // ids list never ends
      {Crlf({"$", "$", "$", "$", "{P}", "T", "$", "", "", "", "", "", "$", "two"}), 0, 0, 0, "T"},
      {Crlf({"$", "$", "$", "$", "{P}", "T", "$", "", "", "", "", "", "$", "-7"}), 0, 0, -7, "T"},
      {Crlf({"$", "$", "$", "$", "{P}", "T", "$", "", "", "", "", "", "$", "99999999999"}), 0, 0, 0, "T"},
      {std::string("If\0\r\n$\r\n", 8), 1, 0, 0, ""},
      {"If\nEnd\n$\n{1}\n{2}\n$\n", 2, 2, 0, ""},  // LF line ends
  };
  for (const auto& c : cases) {
    // A new project for each row keeps items missing from damaged text from showing values of the
    // row before.
    SetupProject p;
    ParseSetupProject(c.text, p);
    EXPECT_EQ(p.Commands.size(), c.commands);
    EXPECT_EQ(p.StatementIds.size(), c.ids);
    EXPECT_EQ(p.DataLocationMode, c.mode);
    EXPECT_EQ(p.Title, c.title);
    EXPECT_EQ(p.IdOf(5), "");  // per-statement items past the list end are empty
  }
}

TEST(ScriptSource, CompilesEveryItemAndRoundTripsThroughDump) {
  const std::string source =
      "# demo\n"
      "product-code: {11111111-2222-3333-4444-555555555555}\n"
      "title:  Spaced Title \n"
      "publisher: Pub | with $ signs\n"
      "data-location: 2\n"
      "plugin: Fancy Plugin\n"
      "component: 2048 QELN-PREDEF-COMPONENT\n"
      "component: 10 Extra Part\n"
      "folder: C_\\Program Files\\Demo\\\n"
      "revision-code: {AAAAAAAA-2222-3333-4444-555555555555}\n"
      "statement: Set Variable\n"
      "  | TARGETDIR\n"
      "  |  $PROGRAMFILES$\\Demo \n"
      "  | |\n"
      "statement: Ignore\n"
      "  disabled\n"
      "  media: OFFLINE\\\n"
      "  | $$\n"
      "statement: End\n"
      "statement: Fancy Plugin\n"
      "  record-position: 0\n"
      "  |\n"
      "  | x\n";
  int counter = 0;
  // A counter replaces random GUIDs so the expected IDs are known; they are handed out in
  // statement order.
  auto ids = [&] { return "{ID-" + std::to_string(++counter) + "}"; };
  const std::string compiled = tools::CompileScriptSource(source, ids);
  SetupProject p;
  ParseSetupProject(compiled, p);
  EXPECT_EQ(p.Commands, (StringList{"Set Variable", "Ignore", "End", "Fancy Plugin"}));
  EXPECT_EQ(p.StatementIds, (StringList{"{ID-1}", "{ID-2}", "{ID-3}", "{ID-4}"}));
  EXPECT_EQ(p.StatementFlags, (StringList{"", "C", "", ""}));
  EXPECT_EQ(p.StatementMedia, (StringList{"", "OFFLINE\\", "", ""}));
  // record-position: 0 moves the record of the fourth statement to the front, while its ID stays
  // last in the ID list. One blank after the bar is dropped and the rest is kept, and a bar alone
  // gives an empty item. End has no parameters and so no record.
  EXPECT_EQ(p.ParameterLines,
            (StringList{"{ID-4}", "", "x", "{ID-1}", "TARGETDIR", " $PROGRAMFILES$\\Demo ", "|", "{ID-2}", "$$"}));
  EXPECT_EQ(p.Title, " Spaced Title ");
  EXPECT_EQ(p.Publisher, "Pub | with $ signs");
  EXPECT_EQ(p.DataLocationMode, 2);
  EXPECT_EQ(p.PlugInCommands, StringList{"Fancy Plugin"});
  // The source puts the size before the name, so that names may contain blanks; the compiled list
  // stores the name first.
  EXPECT_EQ(p.ComponentSizes, (StringList{"QELN-PREDEF-COMPONENT", "2048", "Extra Part", "10"}));
  EXPECT_EQ(p.FolderMappings, StringList{"C_\\Program Files\\Demo\\"});
  EXPECT_EQ(GetStatementParam(p, "{ID-2}", 1), "$$");
  EXPECT_NE(compiled.find("\r\n$\r\n"), std::string::npos);
  EXPECT_EQ(compiled.find('\n'), compiled.find("\r\n") + 1);

  // This generator returns the same ID each time. The texts can only match if the dump carries the
  // original IDs and the generator's value is not used.
  const std::string again = tools::CompileScriptSource(tools::DumpScriptSource(p), [] { return std::string("{NEW}"); });
  EXPECT_EQ(again, compiled);
  EXPECT_EQ(again, FormatSetupProject(p));
}

TEST(ScriptSource, GeneratesBracedGuidsAndRejectsBadLines) {
  const std::string compiled = tools::CompileScriptSource("statement: End\n", tools::NewGuid);
  SetupProject p;
  ParseSetupProject(compiled, p);
  // This has to stop the test on failure, because the next checks index the first element.
  ASSERT_EQ(p.StatementIds.size(), 1u);
  // 38 characters are the 36 of a GUID plus two braces, and index 9 is the first hyphen, after the
  // brace and eight digits.
  EXPECT_EQ(p.StatementIds[0].size(), 38u);
  EXPECT_EQ(p.StatementIds[0].front(), '{');
  EXPECT_EQ(p.StatementIds[0][9], '-');
  EXPECT_TRUE(p.ParameterLines.empty());
  // Each text breaks one rule, such as a parameter before any statement, no blank after the colon
  // or bar, or an unknown key. A lone "$" is refused as a value because it would read back as the
  // end of its list.
  for (const char* bad : {"  | orphan parameter\n", "title:missing blank\n", "nonsense\n",
                          "statement: If\n  |no blank\n", "statement: If\n  colour: red\n",
                          "statement: If\n  | $\n", "plugin: $\n"})
    EXPECT_THROW(tools::CompileScriptSource(bad, tools::NewGuid), std::runtime_error) << bad;
}

}  // namespace
}  // namespace setup
