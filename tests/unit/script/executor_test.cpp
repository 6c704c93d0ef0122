#include "script/executor.hpp"

#include <gtest/gtest.h>


#include "script_fixture.hpp"

namespace setup {
namespace {

using testing::Dialog;
using testing::ElseIfStmt;
using testing::Harness;
using testing::IfStmt;
using testing::Mark;
using testing::Off;
using testing::SetVar;
using testing::Simple;
using testing::Stmt;

Stmt End() { return Simple("End"); }
Stmt Else() { return Simple("Else"); }

struct FlowCase {
  const char* what;
  std::vector<Stmt> script;
  std::string trace;
};

// Each case gets its own Harness, so TRACE starts empty and no variable leaks into the next case.
// The checks are EXPECTs, so one failing case does not hide the others.
void RunFlowCases(const std::vector<FlowCase>& cases) {
  for (const FlowCase& c : cases) {
    Harness h;
    RunResult result = h.Run(c.script);
    EXPECT_EQ(result.end, RunEnd::Completed) << c.what << ": " << result.message;
    EXPECT_EQ(h.Trace(), c.trace) << c.what;
  }
}

TEST(Executor, Conditions) {
  // Each script: set L and R, then If L <op> R [negated] marks "y", Else marks "n".
  struct Case {
    const char* left;
    const char* op;
    const char* right;
    const char* negate;
    bool holds;
  };
  // Operator 0 tests equality, 1 containment and 2 greater than. If both sides read as integers
  // they are compared as signed 32-bit numbers, otherwise as texts. So "x12" contains "18" because
  // both are the number 18, and "$FFFFFFFF" is not greater than 0 because it reads as -1.
  const Case cases[] = {
      {"12", "1", "1", "FALSE", false},      // numbers: "contains" tests equality
      {"a12", "1", "1", "FALSE", true},      // texts: substring
      {"x12", "1", "18", "FALSE", true},     // "x12" is a hexadecimal number
      {"a12", "1", "", "FALSE", false},      // an empty right never occurs
      {"abc", "0", "ABC", "FALSE", false},   // texts compare with letter case
      {"abc", "0", "abc", "FALSE", true},
      {"007", "0", "7", "FALSE", true},      // numbers compare as numbers
      {"$10", "0", "16", "FALSE", true},
      {" 7", "0", "7", "FALSE", true},
      {"7 ", "0", "7", "FALSE", false},      // "7 " is a text
      {"7", "0", "7", "TRUE", false},        // negation
      {"7", "0", "8", "TRUE", true},
      {"7", "0", "8", "-1", true},
      {"7", "0", "8", "yes", false},         // "yes" is not a truth text
      {"10", "2", "9", "FALSE", true},       // numeric greater
      {"-1", "2", "1", "FALSE", false},      // signed
      {"$FFFFFFFF", "2", "0", "FALSE", false},
      {"b", "2", "a", "FALSE", true},        // byte order
      {"ab", "2", "a", "FALSE", true},       // a longer text sorts after its prefix
      {"a", "2", "ab", "FALSE", false},
      {"\xe9", "2", "z", "FALSE", true},     // unsigned characters
      {"B", "2", "a", "FALSE", false},
      {"5", "3", "5", "FALSE", false},       // unknown operator: false ...
      {"5", "3", "5", "TRUE", true},         // ... and negation still applies
  };
  for (const Case& c : cases) {
    Harness h;
    // The left operand is the bare name of a variable, the right one a placeholder for another.
    // Both values therefore come out of the store, and the table can hold texts with odd
    // characters or none at all.
    RunResult result = h.Run({SetVar("L", c.left), SetVar("R", c.right), IfStmt("L", c.op, "$R$", c.negate),
                              Mark("y"), Else(), Mark("n"), End()});
    ASSERT_EQ(result.end, RunEnd::Completed) << result.message;
    EXPECT_EQ(h.Trace(), c.holds ? "y" : "n")
        << "[" << c.left << "] " << c.op << " [" << c.right << "] negate " << c.negate;
  }
}

TEST(Executor, ConditionOperands) {
  RunFlowCases({
      {"left as a placeholder", {SetVar("L", "a"), IfStmt("$L$", "0", "a"), Mark("y"), End()}, "y"},
      {"right literal compared as written", {SetVar("L", "x$"), IfStmt("L", "0", "x$"), Mark("y"), End()}, "y"},
  });
  // Neither operand is expanded: L holds "$B$x" as written (a command-line pair) while B is
  // defined, and the literal right operand "$B$x" is no placeholder.
  Harness h;
  // This replaces the harness's own list, so the empty TRACE has to be given again; the marks read
  // it before they write it.
  h.options.startup.overrides = {{"TRACE", ""}, {"L", "$B$x"}};
  // The first If is false, so the assignment to L never runs and L keeps its startup value. It
  // still stands earlier in the text, which is enough for the validator to accept L in the second
  // If.
  RunResult result = h.Run({IfStmt("TITLE", "0", "never"), SetVar("L", "known to the validator"), End(),
                            SetVar("B", "b"), IfStmt("L", "0", "$B$x"), Mark("y"), End()});
  EXPECT_EQ(result.end, RunEnd::Completed) << result.message;
  EXPECT_EQ(h.Trace(), "y");
}

// TITLE is "Demo" in these projects, so a comparison with "Demo" holds and one with "x" or "y"
// fails. A failed condition must skip nested blocks whole: in the nested case the inner Else
// belongs to the skipped inner If, so the scan passes it and stops at the outer Else If, which
// gives "d". After a taken branch the rest of its chain is skipped up to the matching End, which
// leaves "e".
TEST(Executor, BlocksAndChains) {
  RunFlowCases({
      {"taken If", {IfStmt("TITLE", "0", "Demo"), Mark("a"), Else(), Mark("b"), End(), Mark("c")}, "ac"},
      {"failed If runs Else", {IfStmt("TITLE", "0", "x"), Mark("a"), Else(), Mark("b"), End(), Mark("c")}, "bc"},
      {"failed If without Else", {IfStmt("TITLE", "0", "x"), Mark("a"), End(), Mark("c")}, "c"},
      {"first Else If that holds",
       {IfStmt("TITLE", "0", "x"), Mark("a"), ElseIfStmt("TITLE", "0", "y"), Mark("b"),
        ElseIfStmt("TITLE", "0", "Demo"), Mark("c"), Else(), Mark("d"), End(), Mark("e")},
       "ce"},
      {"only one branch of a chain runs even when later conditions hold",
       {IfStmt("TITLE", "0", "Demo"), Mark("a"), ElseIfStmt("TITLE", "0", "Demo"), Mark("b"),
        ElseIfStmt("TITLE", "1", "em"), Mark("c"), Else(), Mark("d"), End(), Mark("e")},
       "ae"},
      {"after a failed block, a taken Else If still closes its chain",
       {IfStmt("TITLE", "0", "x"), Mark("a"), End(), IfStmt("TITLE", "0", "y"), Mark("b"),
        ElseIfStmt("TITLE", "0", "Demo"), Mark("c"), ElseIfStmt("TITLE", "0", "Demo"), Mark("d"), End(), Mark("e")},
       "ce"},
      {"inner chain inside a taken outer block",
       {IfStmt("TITLE", "0", "Demo"), IfStmt("TITLE", "0", "x"), Mark("a"), ElseIfStmt("TITLE", "0", "Demo"),
        Mark("b"), End(), Mark("c"), ElseIfStmt("TITLE", "0", "Demo"), Mark("d"), End(), Mark("e")},
       "bce"},
      {"nested blocks skipped inside a failed branch",
       {IfStmt("TITLE", "0", "x"), IfStmt("TITLE", "0", "Demo"), Mark("a"), Else(), Mark("b"), End(), Mark("c"),
        ElseIfStmt("TITLE", "0", "Demo"), Mark("d"), IfStmt("TITLE", "0", "x"), Mark("f"), End(), Else(), Mark("g"),
        End(), Mark("e")},
       "de"},
      {"all conditions fail, no Else",
       {IfStmt("TITLE", "0", "x"), Mark("a"), ElseIfStmt("TITLE", "0", "y"), Mark("b"), End(), Mark("c")}, "c"},
      {"disabled If and End are ignored: the body runs",
       {Off(IfStmt("TITLE", "0", "x")), Mark("a"), Off(End()), Mark("b")}, "ab"},
      {"disabled statements in a failed branch are skipped by the scan",
       {IfStmt("TITLE", "0", "x"), Off(Else()), Mark("a"), Off(End()), Else(), Mark("b"), End()}, "b"},
      {"nested If in taken Else",
       {IfStmt("TITLE", "0", "x"), Mark("a"), Else(), IfStmt("TITLE", "0", "Demo"), Mark("b"), End(), Mark("c"),
        End(), Mark("d")},
       "bcd"},
      {"blocks in sequence keep working",
       {IfStmt("TITLE", "0", "x"), Mark("a"), End(), IfStmt("TITLE", "0", "x"), Mark("b"), End(),
        IfStmt("TITLE", "0", "Demo"), Mark("c"), ElseIfStmt("TITLE", "0", "Demo"), Mark("d"), End(), Mark("e")},
       "ce"},
      {"unknown commands, Comment, Ignore and Label pass",
       {Mark("a"), {"No Such Command", {"x"}}, {"Comment", {"c"}}, {"Ignore", {}}, {"Label", {"L"}},
        {"set variable", {"TRACE", "lower-case name is not the command"}}, Mark("b")},
       "ab"},
      {"built-in commands without an action are passed over",
       {Mark("a"), {"Web Media Block", {"", ""}}, Mark("b")},
       "ab"},
  });
}

TEST(Executor, GoToLabelLoopsWithMathematics) {
  Harness h;
  RunResult result = h.Run({
      SetVar("I", "0"),
      {"Label", {"Again"}},
      {"Mathematics", {"$I$", "1", "0", "I"}},
      Mark("$I$"),
      IfStmt("I", "2", "2", "TRUE"),  // while I <= 2
      {"GoTo Label", {"AGAIN"}},
      End(),
      Mark("."),
  });
  EXPECT_EQ(result.end, RunEnd::Completed) << result.message;
  EXPECT_EQ(h.Trace(), "123.");
}

TEST(Executor, GoToADisabledLabelContinuesAfterIt) {
  Harness h;
  // Disabling a label stops neither the search nor the jump. The name is matched whatever its
  // letter case, and the mark between is passed over.
  RunResult result = h.Run({{"GoTo Label", {"skip"}}, Mark("a"), Off({"Label", {"Skip"}}), Mark("b")});
  EXPECT_EQ(result.end, RunEnd::Completed) << result.message;
  EXPECT_EQ(h.Trace(), "b");
}

TEST(Executor, WizardLoop) {
  struct Case {
    const char* what;
    std::vector<int> answers;  // one per dialog shown
    std::string trace;
  };
  // An answer of 1 moves on, -1 moves back and 0 cancels. With 1, -1, 1, 1, 1 the dialogs shown
  // are A, B, A, B, C. Stepping back before the first dialog or on past the last one leaves the
  // loop, and the run continues after its End.
  const Case cases[] = {
      {"next through all", {1, 1, 1}, "<ABC>"},
      {"back on the second shows the first again", {1, -1, 1, 1, 1}, "<ABABC>"},
      {"back on the first leaves the loop", {-1}, "<A>"},
      {"cancel on the second leaves the loop", {1, 0}, "<AB>"},
      {"next on the last leaves the loop", {1, 1, 1}, "<ABC>"},
  };
  for (const Case& c : cases) {
    Harness h;
    h.dialogs.answers.assign(c.answers.begin(), c.answers.end());
    // The Comment between A and B must be passed over in both directions, and the disabled X must
    // never show. The closing mark proves that the script continues after the loop.
    RunResult result = h.Run({Mark("<"), Simple("Wizard Loop"), Dialog("A"), {"Comment", {"c"}}, Dialog("B"),
                              Off(Dialog("X")), Dialog("C"), End(), Mark(">")});
    EXPECT_EQ(result.end, RunEnd::Completed) << c.what << ": " << result.message;
    EXPECT_EQ(h.Trace(), c.trace) << c.what;
  }
}

TEST(Executor, WizardLoopInsideABlockAndADialogThatDoesNotShow) {
  Harness h;
  // A dialog that keeps the direction (its condition said "not shown") is passed over.
  h.dialogs.answers = {1, -1, -1};
  // The loop's End must close only the loop. If it were taken for the end of the outer If, the
  // Else If that follows would have lost its chain.
  RunResult result =
      h.Run({IfStmt("TITLE", "0", "Demo"), Simple("Wizard Loop"), Dialog("A"), Dialog("B"), Dialog("C"), End(),
             Mark("in"), ElseIfStmt("TITLE", "0", "Demo"), Mark("wrong"), End(), Mark(".")});
  EXPECT_EQ(result.end, RunEnd::Completed) << result.message;
  // A next, B back, A back: leaves the loop; the outer chain then skips its Else If.
  EXPECT_EQ(h.Trace(), "ABAin.");
}

TEST(Executor, ABlockWithoutItsEndIsARuntimeError) {
  Harness h;
  // Balanced counts, wrong order: the failed If's scan runs off the end of the script.
  RunResult result = h.Run({End(), IfStmt("TITLE", "0", "x"), Mark("a")});
  EXPECT_EQ(result.end, RunEnd::RuntimeError);
  // The error names the If whose block could not be closed, not the place where the scan ran out
  // of statements.
  EXPECT_EQ(result.line, 2u);
  EXPECT_EQ(result.message, "Block has no END statement");
  EXPECT_EQ(h.Trace(), "");
}

TEST(Executor, RuntimeErrorReport) {
  Harness h;
  RunResult result = h.Run({Mark("a"), {"Comment", {"x"}}, {"Set Variable", {"Y", "$TRACE$"}},
                            {"Parse String", {"a", "b", "P", "", "mode", "FALSE", "FALSE"}}, Mark("b")});
  EXPECT_EQ(result.end, RunEnd::RuntimeError);
  EXPECT_EQ(result.line, 4u);
  ASSERT_EQ(h.ui.boxes.size(), 1u);
  EXPECT_EQ(h.ui.boxes[0].title, "Corvane");
  EXPECT_EQ(h.ui.boxes[0].text, "Runtime error in setup script:\r\rLine 4: 'mode' is not an integer");
  EXPECT_EQ(h.Trace(), "a");  // effects before the error remain; nothing after it runs
}

TEST(Executor, UndefinedVariableInAConditionReachedByAJump) {
  Harness h;
  // The validator accepts it (textual order); the jump reaches the If first.
  RunResult result = h.Run({{"GoTo Label", {"L"}}, SetVar("LATE", "1"), {"Label", {"L"}}, IfStmt("late", "0", "1"),
                            End()});
  EXPECT_EQ(result.end, RunEnd::RuntimeError);
  ASSERT_EQ(h.ui.boxes.size(), 1u);
  // The assignment to LATE was jumped over, so the variable does not exist yet. The message shows
  // the name as the condition spells it, in lower case.
  EXPECT_EQ(h.ui.boxes[0].text,
            "Runtime error in setup script:\r\rLine 4: Attempting to get value of undefined variable late");
}

TEST(Executor, SilentRunsShowNoReport) {
  Harness h;
  h.settings.silent = true;
  RunResult result = h.Run({{"Parse String", {"a", "b", "P", "", "x", "FALSE", "FALSE"}}});
  // Silence suppresses only the message box; the caller still learns of the error from the result.
  EXPECT_EQ(result.end, RunEnd::RuntimeError);
  EXPECT_TRUE(h.ui.boxes.empty());

  Harness g;  // silence switched on by the script itself
  // The assignment takes effect at once, so an error in the very next statement is already silent.
  result = g.Run({SetVar("SILENT", "-1"), {"Parse String", {"a", "b", "P", "", "x", "FALSE", "FALSE"}}});
  EXPECT_EQ(result.end, RunEnd::RuntimeError);
  EXPECT_TRUE(g.ui.boxes.empty());
}

TEST(Executor, EndingStatements) {
  {
    Harness h;
    RunResult result = h.Run({Mark("a"), Simple("Terminate Install"), Mark("b")});
    EXPECT_EQ(result.end, RunEnd::Terminated);
    EXPECT_EQ(h.Trace(), "a");
    EXPECT_EQ(h.shell.restarts, 0);
  }
  {
    Harness h;
    RunResult result = h.Run({Mark("a"), Simple("Reboot Computer"), Mark("b")});
    EXPECT_EQ(result.end, RunEnd::RestartRequested);
    EXPECT_EQ(h.Trace(), "a");
    EXPECT_EQ(h.shell.restarts, 1);
    // A plain reboot leaves nothing behind in the registry; only the resuming form writes a value.
    EXPECT_TRUE(h.registry.values.empty());
  }
}

TEST(Executor, RebootAndResumeWritesTheRunValue) {
  const char* kRun = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\";
  struct Case {
    const char* all_users;
    const char* sfx;
    RegistryRoot root;
    const char* data;
  };
  // A truth text in ALLUSERS selects the machine-wide root, other texts the current user's. The
  // command stored is the running setup program, unless an outer package was given: then that one
  // is stored, as in the last case.
  const Case cases[] = {
      {"TRUE", "", RegistryRoot::LocalMachine, "C:\\Source\\setup.exe"},
      {"-1", "", RegistryRoot::LocalMachine, "C:\\Source\\setup.exe"},
      {"FALSE", "", RegistryRoot::CurrentUser, "C:\\Source\\setup.exe"},
      {"FALSE", "c:\\downloads\\outer.exe", RegistryRoot::CurrentUser, "c:\\downloads\\outer.exe"},
  };
  for (const Case& c : cases) {
    Harness h;
    h.options.startup.sfx_package = c.sfx;
    RunResult result = h.Run({SetVar("ALLUSERS", c.all_users), Simple("Reboot and Resume"), Mark("b")});
    EXPECT_EQ(result.end, RunEnd::RestartRequested);
    EXPECT_EQ(h.shell.restarts, 1);
    ASSERT_EQ(h.registry.values.size(), 1u);
    // The value name is the first group of digits in the product code that MakeProject sets,
    // "{12345678-...}". The revision code starts with 87654321, so a mix-up of the two would show
    // here.
    EXPECT_EQ(h.registry.Value(c.root, kRun, "12345678"), c.data);
    EXPECT_EQ(h.Trace(), "");
  }
  Harness h;  // a failed registry write does not stop the restart
  h.registry.fail_writes = true;
  EXPECT_EQ(h.Run({Simple("Reboot and Resume")}).end, RunEnd::RestartRequested);
  EXPECT_EQ(h.shell.restarts, 1);
}

TEST(Executor, ValidationFaultAndMissingPackageRunNothing) {
  Harness h;
  RunResult result = h.Run({Mark("a"), IfStmt("TITLE", "0", "x")});
  EXPECT_EQ(result.end, RunEnd::ValidationFault);
  EXPECT_EQ(result.line, 1u);
  EXPECT_EQ(result.message, "Insufficient END statements");
  // TRACE would be defined from the startup overrides, so its absence shows that validation comes
  // before the store is filled.
  EXPECT_FALSE(h.variables.IsDefined("TRACE"));
  EXPECT_TRUE(h.ui.boxes.empty());

  // No path, a file that does not exist and a folder: each must count as a missing package and end
  // the run before the first statement.
  for (const char* package : {"", "C:\\Temp\\orv1\\missing.msi", "C:\\Temp\\orv1\\"}) {
    Harness g;
    g.options.startup.msi_file = package;
    EXPECT_EQ(g.Run({Mark("a")}).end, RunEnd::PackageMissing) << package;
    EXPECT_FALSE(g.variables.IsDefined("TRACE"));
    EXPECT_TRUE(g.ui.boxes.empty());
  }
}

TEST(Executor, PlugInNamesComeFirstIgnoringCase) {
  class Plugin : public PlugInRunner {
   public:
    // Records the command as the script spells it, with its first parameter, so the test can
    // compare both spelling and order.
    void Run(ScriptRun& run) override { calls.push_back(run.project.CommandOf(run.current) + ":" + run.Param(1)); }
    std::vector<std::string> calls;
  } plugin;
  Harness h;
  h.options.plugins = &plugin;
  SetupProject project = testing::MakeProject({{"My Command", {"p1", "p2"}}, SetVar("X", "1"), Mark("a")});
  // Both names differ in letter case from the statements, and the second one is also a built-in
  // command, which the plug-in must override.
  project.PlugInCommands = {"my command", "SET VARIABLE"};
  // RunScript is called directly because Harness::Run would build a new project and lose these
  // plug-in names.
  RunResult result = RunScript(project, h.options);
  EXPECT_EQ(result.end, RunEnd::Completed);
  // Mark is itself a Set Variable statement, so it reaches the plug-in too and appears as the call
  // for TRACE.
  EXPECT_EQ(plugin.calls, (std::vector<std::string>{"My Command:p1", "Set Variable:X", "Set Variable:TRACE"}));
  EXPECT_FALSE(h.variables.IsDefined("X"));

  h.options.plugins = nullptr;  // no runner: plug-in statements are passed over
  EXPECT_EQ(RunScript(project, h.options).end, RunEnd::Completed);
}

// ABORT is written before every statement wherever it is now: a plug-in may hand back a store
// with it in another place, or without it.
TEST(Executor, AbortFollowsAStoreAPlugInHandsBack) {
  class Replace : public PlugInRunner {
   public:
    void Run(ScriptRun& run) override {
      const std::string trace = run.variables.Get("TRACE");
      run.variables.FromText(run.Param(1) == "without" ? "TRACE," + trace : "ABORT,stale,X,1,TRACE," + trace);
    }
  } plugin;
  Harness h;
  testing::FakeDialogRuntime dialogs;
  dialogs.cancel = true;
  h.options.dialogs = &dialogs;
  h.options.plugins = &plugin;
  SetupProject project = testing::MakeProject(
      {Mark("$ABORT$"), {"Replace", {"moved"}}, Mark("-$ABORT$-$X$"), {"Replace", {"without"}}, Mark("-$ABORT$")});
  project.PlugInCommands = {"Replace"};
  RunResult result = RunScript(project, h.options);
  ASSERT_EQ(result.end, RunEnd::Completed) << result.message;
  EXPECT_EQ(h.Trace(), "TRUE-TRUE-1-TRUE");
  ASSERT_EQ(h.variables.Count(), 2u);  // TRACE, then ABORT defined again
  EXPECT_EQ(h.variables.Items()[1], VariableStore::Pair("ABORT", "TRUE"));
}

TEST(Executor, AbortAndProgressBeforeEachStatement) {
  Harness h;
  testing::FakeDialogRuntime dialogs;
  h.options.dialogs = &dialogs;
  dialogs.cancel = true;
  RunResult result = h.Run({Mark("$ABORT$")});
  EXPECT_EQ(h.Trace(), "TRUE");
  EXPECT_TRUE(dialogs.states.empty());  // no non-modal dialog: no progress refresh
  EXPECT_EQ(dialogs.freed, 1);

  Harness g;
  g.options.dialogs = &dialogs;
  dialogs.cancel = false;
  dialogs.non_modal = true;
  result = g.Run({SetVar("PROGRESS", "10"), SetVar("PROGRESSTEXT", "Copying"), Mark("$ABORT$"), SetVar("PROGRESS", "10"),
                  Mark("x")});
  EXPECT_EQ(result.end, RunEnd::Completed) << result.message;
  EXPECT_EQ(g.Trace(), "FALSEx");
  // Pushed only when a value changed: before statements 2 and 3; 5 sees the same values.
  EXPECT_EQ(dialogs.states, (std::vector<std::string>{"|10|100|0", "Copying|10|100|0"}));
  EXPECT_EQ(dialogs.pushes, 2u);
  EXPECT_EQ(g.ui.messages, 2);

  Harness bad;
  bad.options.dialogs = &dialogs;
  result = bad.Run({SetVar("PROGRESS", "half"), Mark("a")});
  EXPECT_EQ(result.end, RunEnd::RuntimeError);
  EXPECT_EQ(result.line, 2u);  // reported against the statement about to run
  EXPECT_EQ(bad.Trace(), "");
}

}  // namespace
}  // namespace setup
