/*
 * Feeds small scripts to ValidateScript and checks its three results: the position it returns, the
 * message it writes and the change state it gives to each statement. MakeProject turns a list of
 * statements into a project, and Off wraps a statement to disable it. The first test is a table of
 * faults, the next covers which commands define a variable, and the last two cover change states
 * and a record that ends early. Most rows differ from a neighbour in one detail, so a failing row
 * points at one rule.
 */
#include "script/validator.hpp"

#include <gtest/gtest.h>

#include "script_fixture.hpp"

namespace setup {
namespace {

using testing::Dialog;
using testing::IfStmt;
using testing::MakeProject;
using testing::Off;
using testing::SetVar;
using testing::Simple;
using testing::Stmt;

Stmt Label(std::string name) { return {"Label", {std::move(name)}}; }
Stmt GoTo(std::string name) { return {"GoTo Label", {std::move(name)}}; }

TEST(ValidateScript, FaultsAndTheirPositions) {
  struct Case {
    const char* what;
    std::vector<Stmt> script;
    // Zero-based index of the statement at fault, or -1 when the script passes. A block left open
    // is reported at the last statement, since only there is it certain that no End follows: the
    // unclosed wizard opens at 1 but is reported at 2.
    long position;
    // Expected on success too, because a script that passes also gets a message.
    std::string message;
  };
  // Block depth is counted over the enabled statements, and a label needs a depth of exactly zero.
  // In the stray End row the depth falls to -1 at position 0, yet nothing is reported there; the
  // walk goes on and the label at 1 is the first fault. Disabled statements neither change the
  // depth nor define variables, but a disabled label still counts as a GoTo target and as a
  // duplicate. Rows with two faults, such as the long block name without a URL, fix which one is
  // reported.
  const Case cases[] = {
      {"empty script", {}, -1, "Script compiled successfully"},
      {"missing End", {IfStmt("TITLE", "0", "x")}, 0, "Insufficient END statements"},
      {"extra End", {SetVar("A", "1"), Simple("End")}, 1, "Too many END statements"},
      {"unclosed wizard", {SetVar("A", "1"), Simple("Wizard Loop"), Dialog("d")}, 2, "Insufficient END statements"},
      {"disabled End does not close",
       {IfStmt("TITLE", "0", "x"), Off(Simple("End")), SetVar("A", "1")}, 2, "Insufficient END statements"},
      {"Else and Else If do not count",
       {IfStmt("TITLE", "0", "x"), Simple("Else"), {"Else If", {"TITLE", "0", "y", "FALSE"}}, Simple("End")}, -1,
       "Script compiled successfully"},
      {"label inside If",
       {IfStmt("TITLE", "0", "x"), Label("in"), Simple("End")}, 1,
       "LABEL statements cannot be nested inside loops/conditionals"},
      {"label after a stray End (negative depth)",
       {Simple("End"), Label("x"), IfStmt("TITLE", "0", "x"), Simple("End")}, 1,
       "LABEL statements cannot be nested inside loops/conditionals"},
      {"disabled label inside If is not a nesting fault",
       {IfStmt("TITLE", "0", "x"), Off(Label("in")), Simple("End")}, -1, "Script compiled successfully"},
      {"label redefined ignoring case",
       {Label("Start"), SetVar("A", "1"), Label("START")}, 2, "LABEL re-defined: START"},
      {"disabled label still counts for redefinition",
       {Off(Label("one")), Label("One")}, 1, "LABEL re-defined: One"},
      {"goto undefined", {GoTo("nowhere")}, 0, "LABEL undefined: nowhere"},
      {"goto a label defined later and disabled",
       {GoTo("later"), Off(Label("Later"))}, -1, "Script compiled successfully"},
      {"If on a variable set only later",
       {IfStmt("LATER", "0", "1"), Simple("End"), SetVar("LATER", "1")}, 0, "Variable not defined: LATER"},
      {"If after the setting statement",
       {SetVar("LATER", "1"), IfStmt("$later$", "0", "1"), Simple("End")}, -1, "Script compiled successfully"},
      {"If with an empty left operand", {IfStmt("", "0", "1"), Simple("End")}, 0, "Variable required"},
      {"right literal passes", {IfStmt("TITLE", "0", "TRUE"), Simple("End")}, -1, "Script compiled successfully"},
      {"right placeholder undefined",
       {IfStmt("TITLE", "0", "$NOPE$"), Simple("End")}, 0, "Variable not defined: $NOPE$"},
      {"both operands undefined: the right one is named",
       {IfStmt("LEFT", "0", "$RIGHT$"), Simple("End")}, 0, "Variable not defined: $RIGHT$"},
      {"Else If is checked like If",
       {IfStmt("TITLE", "0", "x"), {"Else If", {"GHOST", "0", "1", "FALSE"}}, Simple("End")}, 1,
       "Variable not defined: GHOST"},
      {"disabled If is not checked",
       {Off(IfStmt("GHOST", "0", "1")), Off(Simple("End"))}, -1, "Script compiled successfully"},
      {"definitions by a disabled statement do not count",
       {Off(SetVar("X", "1")), IfStmt("X", "0", "1"), Simple("End")}, 1, "Variable not defined: X"},
      {"web media block name too long",
       {{"Web Media Block", {"ninechars", "http://host/a.7zip"}}}, 0,
       "Web Media Block name must not exceed 8 characters"},
      {"web media block without URL (long name too)",
       {{"Web Media Block", {"ninechars", ""}}}, 0, "Web Media Block must have a download URL"},
      {"web media block without URL", {{"Web Media Block", {"media1", ""}}}, 0,
       "Web Media Block must have a download URL"},
      {"web media block empty", {{"Web Media Block", {"", ""}}}, -1, "Script compiled successfully"},
      {"delete files without a mode",
       {{"Delete Files", {"C:\\x", "*.*", "FALSE", "FALSE"}}}, 0, "At least one delete mode must be selected"},
      {"delete files with a mode",
       {{"Delete Files", {"C:\\x", "*.*", "FALSE", "-1"}}}, -1, "Script compiled successfully"},
      {"is msi installed needs a variable", {{"Is MSI Setup Installed", {"{code}", ""}}}, 0, "Variable required"},
      {"convert path on an undefined variable", {{"Convert Path", {"NEWPATH"}}}, 0, "Variable not defined: NEWPATH"},
      {"extract path on a defined one", {{"Extract Path", {"TARGETDIR"}}}, -1, "Script compiled successfully"},
      {"display dialog without name", {{"Display Dialog", {"", "", "", "", "", ""}}}, 0, "Dialog name not specified"},
      {"display dialog condition undefined",
       {{"Display Dialog", {"Welcome", "", "", "$COND$", "", ""}}}, 0, "Variable not defined: $COND$"},
      {"display dialog defines its result variable first",
       {{"Display Dialog", {"Welcome", "RESULT", "", "RESULT", "", ""}}}, -1, "Script compiled successfully"},
      {"set variable inside a wizard loop",
       {Simple("Wizard Loop"), Dialog("a"), SetVar("A", "1"), Simple("End")}, 2,
       "Statements other than DISPLAY DIALOG not allowed inside WIZARD LOOP"},
      {"comments and disabled statements inside a wizard loop",
       {Simple("Wizard Loop"), Dialog("a"), {"Comment", {"c"}}, Off(SetVar("A", "1")), Dialog("b"), Simple("End")},
       -1, "Script compiled successfully"},
      {"the first fault wins: balance before definitions",
       {IfStmt("GHOST", "0", "1")}, 0, "Insufficient END statements"},
  };
  // Each row gets a new project, message and state list, so nothing carries over from the row
  // before.
  for (const Case& c : cases) {
    SetupProject project = MakeProject(c.script);
    // A value that no row expects, so a validator that returned the right position without writing
    // a message would still fail.
    std::string message = "unset";
    ChangeStates states;
    EXPECT_EQ(ValidateScript(project, message, states), c.position) << c.what;
    EXPECT_EQ(message, c.message) << c.what;
  }
}

// The parameter that names the variable differs by command: it is the first for Get Folder
// Location, the fourth for Mathematics and the fifth for Run Program. A new command that stores a
// result needs a row here, with V in the place where that command expects the name.
TEST(ValidateScript, DefinitionsMadeByEachCommand) {
  // Each row defines a variable with one command, then an If reads it.
  const std::vector<Stmt> definers = {
      {"Get Folder Location", {"V"}},
      {"Mathematics", {"1", "2", "0", "V"}},
      {"Is MSI Setup Installed", {"{code}", "V"}},
      {"Get INI File Settings", {"V"}},
      {"Read from Text File", {"C:\\f", "LINE", "V"}},
      {"Parse String", {"a=b", "=", "FIRST", "V", "0", "FALSE", "FALSE"}},
      {"Check File Version", {"V"}},
      {"Get System Settings", {"V"}},
      {"Read Registry", {"V"}},
      {"Does File/Folder Exist", {"V"}},
      {"Run Program", {"x.exe", "", "", "", "V"}},
      {"Set Variable", {"V", "1"}},
      {"Get Temporary File", {"V"}},
      {"Get File Version", {"C:\\f", "V"}},
      {"Get Environment", {"PATH", "V"}},
      {"MessageBox", {"t", "m", "0", "0", "V"}},
      {"Apply Changes", {"", "V"}},
      {"Display Dialog", {"d", "V", "", "", "", ""}},
      {"Get Component State", {"c", "V"}},
  };
  for (const Stmt& definer : definers) {
    // The If at position 1 reads V as a placeholder. Had the command before it not defined V,
    // validation would return 1 with "Variable not defined" instead of -1.
    SetupProject project = MakeProject({definer, IfStmt("$V$", "0", "1"), Simple("End")});
    std::string message;
    ChangeStates states;
    EXPECT_EQ(ValidateScript(project, message, states), -1) << definer.command << ": " << message;
  }
  // Names are defined as written: "$V$" defines a variable called "$V$", not V.
  SetupProject project = MakeProject({SetVar("$V$", "1"), IfStmt("V", "0", "1"), Simple("End")});
  std::string message;
  ChangeStates states;
  // The If at position 1 asks for V, which is still undefined, so the fault lies there and not at
  // the Set Variable before it.
  EXPECT_EQ(ValidateScript(project, message, states), 1);
}

// Checks that enabled commands which change the machine start as FALSE, while statements that only
// read or set variables, and disabled ones, are SKIP. The states run parallel to the script, one
// for each statement, so they are compared by position.
TEST(ValidateScript, ChangeStates) {
  std::vector<Stmt> script = {
      SetVar("A", "1"),
      {"Install Files", {"x"}},
      Off({"Write Registry", {"x"}}),
      {"Delete Files", {"C:\\x", "*.*", "TRUE", "FALSE"}},
      {"Create Shortcut", {"x"}},
      {"Read Registry", {"R"}},
  };
  // These eleven commands are all expected to be FALSE. Write Registry occurs twice in the script:
  // disabled at position 2, where it is SKIP, and enabled here at position 15, where it is FALSE.
  for (const char* command : {"Copy/Move Local Files", "Create Folder", "Edit INI File", "Install Assembly",
                              "Set Environment", "Install Service", "Install ODBC Driver", "Create ODBC DSN",
                              "Control Service", "Write Registry", "Create File Type"})
    script.push_back({command, {"x"}});
  SetupProject project = MakeProject(script);
  std::string message;
  ChangeStates states;
  // A fault would make the comparison below meaningless, so the test stops here and prints the
  // message.
  ASSERT_EQ(ValidateScript(project, message, states), -1) << message;
  // Spelled out for the first six statements only; the resize fills the other eleven places with
  // FALSE, giving 17 in all. A command added to the loop above is therefore expected to be FALSE
  // without a change here.
  StringList expected = {"SKIP", "FALSE", "SKIP", "FALSE", "FALSE", "SKIP"};
  expected.resize(script.size(), "FALSE");
  StringList texts;
  // Compared as texts, so a mismatch prints readable words and the wording of ChangeStateText is
  // checked as well.
  for (ChangeState state : states) texts.push_back(ChangeStateText(state));
  EXPECT_EQ(texts, expected);
}

// The missing value is no fault: the script passes just as if the variable were set to an empty
// text.
TEST(ValidateScript, ARecordCutShortAtTheEndReadsAsEmpty) {
  SetupProject project = MakeProject({{"Set Variable", {"A"}}});  // one parameter instead of two
  std::string message;
  ChangeStates states;
  EXPECT_EQ(ValidateScript(project, message, states), -1);
}

}  // namespace
}  // namespace setup
