// "Display Dialog", "Hide Dialog" and "MessageBox" run by the executor against the real
// dialog runtime and the recording view.
#include <gtest/gtest.h>

#include <algorithm>

#include "dialog_pool_harness.hpp"
#include "script/commands/command_families.hpp"
#include "script_fixture.hpp"

namespace setup::testing {
namespace {

// Welcome, Licence, Folder, Ready: wizard pages with Next, Back and Cancel; Progress: a page
// for a non-modal display.
const char* kPage =
    "object Title: TLabel\n Caption = 'Install $TITLE$'\nend\n"
    "object Next: TButton\n Tag = 1\nend\n"
    "object Back: TButton\n Tag = 2\nend\n"
    "object Cancel: TButton\n Tag = 3\nend\n";

struct DialogRun : Harness {
  ScriptedUi scripted_ui;
  FakeDialogView view;
  dialogs::DialogPool pool{view, files, scripted_ui};

  explicit DialogRun(bool silent = false) {
    settings.silent = silent;
    options.platform.ui = &scripted_ui;
    options.dialogs = &pool;
    options.plugins = nullptr;
    for (const char* name : {"Welcome", "Licence", "Folder", "Ready", "Progress"})
      WriteDialog(files, name, DialogText(name, kPage));
  }
  // Loads the dialog of every active Display Dialog statement, as start-up does, and runs.
  RunResult RunDialogs(const std::vector<Stmt>& script) {
    project = MakeProject(script);
    pool.InitDialogPool(kSupport, settings.silent);
    for (size_t n = 1; n <= script.size(); ++n)
      if (script[n - 1].command == "Display Dialog" && !script[n - 1].disabled)
        pool.LoadDialog(std::to_string(n - 1), std::string(kSupport) + script[n - 1].params[0] + ".dfm");
    return RunScript(project, options);
  }
  // Queues a click on a control of a dialog for the modal wait.
  void User(const std::string& dialog, const std::string& control) {
    scripted_ui.actions.push_back([this, dialog, control] { view.Click(view.WindowOf(dialog), control); });
  }
  std::string Window(const std::string& dialog) { return std::to_string(view.WindowOf(dialog)); }
};

Stmt Show(const char* name, const char* result, const char* modal, const char* condition = "",
          const char* condition_value = "") {
  return {"Display Dialog", {name, result, modal, condition, "", condition_value}};
}

TEST(DialogCommands, ModalAndNonModalDisplaysOutsideAWizardLoop) {
  DialogRun h;
  h.User("Welcome", "Next");
  RunResult result = h.RunDialogs({
      Show("Welcome", "result", "TRUE"),  // a result variable the script never defined
      Mark("[$RESULT$ $WINDOWHANDLE$]"),
      Show("Progress", "STATE", "FALSE"),
      Mark("[$STATE$ $WINDOWHANDLE$]"),
      {"Hide Dialog", {}},
      Mark("[$WINDOWHANDLE$]"),
  });
  ASSERT_EQ(result.end, RunEnd::Completed) << result.message;
  EXPECT_EQ(h.Trace(), "[NEXT 0][NOTMODAL " + h.Window("Progress") + "][0]");
  EXPECT_TRUE(h.variables.IsDefined("RESULT"));

  // The modal Welcome is restored when the next display starts: its label shows its
  // designed text again, and the progress page was prepared with drawing suspended.
  const forms::FormModel& welcome = h.view.destroyed.at("Welcome");
  EXPECT_EQ(welcome.GetPropertyText(*welcome.FindAny("Title"), "Caption").text, "Install $TITLE$");
  const forms::FormModel& progress = h.view.destroyed.at("Progress");
  EXPECT_EQ(progress.GetPropertyText(*progress.FindAny("Title"), "Caption").text, "Install Demo");
  EXPECT_EQ(h.view.calls, (std::vector<std::string>{
                              "create Welcome", "create Progress",
                              // Welcome: no non-modal window whose drawing to suspend.
                              "lock-drawing 0", "lock-drawing 0", "centre Welcome", "show Welcome",
                              // Progress, placed where Welcome was, shown before Welcome goes.
                              "lock-drawing 0", "lock-drawing 0", "move Progress 278,281", "show Progress",
                              "hide Welcome",
                              // Hide Dialog: the progress page and the window restored last.
                              "hide Progress", "hide-window Welcome",
                              // The end of the run.
                              "destroy Welcome", "destroy Progress"}));
}

TEST(DialogCommands, AWizardLoopFollowsTheUsersChoices) {
  DialogRun h;
  h.User("Welcome", "Next");
  h.User("Licence", "Back");
  h.User("Welcome", "Next");
  h.User("Licence", "Next");
  h.User("Folder", "Next");
  h.User("Ready", "Back");
  h.User("Folder", "Next");
  h.User("Ready", "Next");
  RunResult result = h.RunDialogs({
      Show("Progress", "", "FALSE"),
      Mark("<"),
      Simple("Wizard Loop"),
      Show("Welcome", "WIZARD", ""),
      Show("Licence", "WIZARD", "FALSE"),  // modal all the same inside the loop
      Show("Folder", "WIZARD", ""),
      Show("Ready", "WIZARD", "TRUE"),
      Simple("End"),
      Mark("$WIZARD$>"),
  });
  ASSERT_EQ(result.end, RunEnd::Completed) << result.message;
  EXPECT_EQ(h.Trace(), "<NEXT>");
  EXPECT_EQ(h.variables.Get("WINDOWHANDLE"), h.Window("Progress"));  // the loop leaves it alone
  EXPECT_TRUE(h.scripted_ui.actions.empty());
  // Every page was shown over the one before; the non-modal progress page owned the locks.
  size_t shows = 0;
  for (const std::string& call : h.view.calls) shows += call.rfind("show ", 0) == 0;
  EXPECT_EQ(shows, 9u);
  EXPECT_EQ(std::count(h.view.calls.begin(), h.view.calls.end(), "lock-drawing Progress"), 8);
}

TEST(DialogCommands, CancelInAWizardLoopLeavesIt) {
  DialogRun h;
  h.User("Welcome", "Next");
  h.User("Licence", "Cancel");
  h.view.box_answers = {6};
  RunResult result = h.RunDialogs({
      Simple("Wizard Loop"),
      Show("Welcome", "WIZARD", ""),
      Show("Licence", "WIZARD", ""),
      Show("Folder", "WIZARD", ""),
      Simple("End"),
      Mark("$WIZARD$ $ABORT$"),
  });
  ASSERT_EQ(result.end, RunEnd::Completed) << result.message;
  EXPECT_EQ(h.Trace(), "CANCEL TRUE");
}

TEST(DialogCommands, TheDisplayConditionSkipsADialog) {
  struct Case {
    const char* condition_value;
    bool shown;
  };
  for (const Case& c : {Case{"TRUE", false}, Case{"FALSE", true}}) {
    DialogRun h;
    if (c.shown) h.User("Welcome", "Next");
    RunResult result = h.RunDialogs({
        SetVar("SKIP", "true"),
        SetVar("R", "untouched"),
        Show("Welcome", "R", "TRUE", "$SKIP$", c.condition_value),
        Mark("$R$"),
    });
    ASSERT_EQ(result.end, RunEnd::Completed) << result.message;
    EXPECT_EQ(h.Trace(), c.shown ? "NEXT" : "untouched") << c.condition_value;
  }
}

TEST(DialogCommands, HideDialogAfterAModalDisplayHidesNothing) {
  DialogRun h;
  h.User("Welcome", "Next");
  RunResult result = h.RunDialogs({Show("Progress", "", "FALSE"), Show("Welcome", "", "TRUE"), {"Hide Dialog", {}},
                                   Mark("$WINDOWHANDLE$")});
  ASSERT_EQ(result.end, RunEnd::Completed) << result.message;
  EXPECT_EQ(h.Trace(), "0");
  EXPECT_EQ(std::count(h.view.calls.begin(), h.view.calls.end(), "hide Welcome"), 0);
}

TEST(DialogCommands, MessageBoxes) {
  DialogRun h;
  h.view.box_answers = {6, 0, 2};
  RunResult result = h.RunDialogs({
      Show("Progress", "", "FALSE"),
      {"MessageBox", {"Setup of $TITLE$", "Continue?$NEWLINE$Really?", "1", "4", "answer"}},
      Mark("$ANSWER$;"),
      // A box that did not open (0) leaves the result text as it was.
      {"MessageBox", {"t", "m", "0", "1", "OTHER"}},
      Mark("$OTHER$;"),
      {"MessageBox", {"t", "m", "9", "2", "ANSWER"}},  // an icon value without an icon
      Mark("$ANSWER$"),
  });
  ASSERT_EQ(result.end, RunEnd::Completed) << result.message;
  EXPECT_EQ(h.Trace(), "YES;YES;CANCEL");
  ASSERT_EQ(h.view.boxes.size(), 3u);
  EXPECT_EQ(h.view.boxes[0].caption, "Setup of Demo");
  EXPECT_EQ(h.view.boxes[0].text, "Continue?\r\nReally?");
  EXPECT_EQ(h.view.boxes[0].type, 0x24u);                          // question, Yes/No
  EXPECT_EQ(std::to_string(h.view.boxes[0].owner), h.Window("Progress"));  // owned by the progress page
  EXPECT_EQ(h.view.boxes[1].type, 0x40u);                          // information, OK
  EXPECT_EQ(h.view.boxes[2].type, 0x01u);                          // OK/Cancel, no icon
}

TEST(DialogCommands, MessageBoxTypes) {
  struct Case {
    int32_t icon, buttons;
    uint32_t type;
  };
  const Case cases[] = {
      {0, 0, 0x42}, {1, 1, 0x20}, {2, 2, 0x31}, {3, 3, 0x15}, {0, 4, 0x44},
      {1, 5, 0x23}, {3, 6, 0x10}, {4, 4, 0x04}, {-1, 0, 0x02}, {0, -1, 0x40},
  };
  for (const Case& c : cases) EXPECT_EQ(MessageBoxType(c.icon, c.buttons), c.type) << c.icon << " " << c.buttons;
}

TEST(DialogCommands, SilentRunsShowNothing) {
  DialogRun h(true);
  RunResult result = h.RunDialogs({
      SetVar("ANSWER", "untouched"),
      Show("Progress", "STATE", "FALSE"),
      Mark("[$STATE$ $WINDOWHANDLE$]"),
      Simple("Wizard Loop"),
      Show("Welcome", "WIZARD", ""),
      Show("Licence", "WIZARD", ""),
      Simple("End"),
      Mark("[$WIZARD$]"),
      {"MessageBox", {"t", "m", "0", "4", "ANSWER"}},
      Mark("[$ANSWER$]"),
  });
  ASSERT_EQ(result.end, RunEnd::Completed) << result.message;
  EXPECT_EQ(h.Trace(), "[NOTMODAL 0][NEXT][untouched]");
  EXPECT_TRUE(h.view.calls.empty());
  EXPECT_TRUE(h.view.boxes.empty());

  // Parameters are parsed before the silent test: a bad number fails silently too.
  result = h.RunDialogs({{"MessageBox", {"t", "m", "x", "4", ""}}});
  EXPECT_EQ(result.end, RunEnd::RuntimeError);
}

TEST(DialogCommands, ARunWithoutADialogRuntimeShowsNothing) {
  Harness h;
  h.options.plugins = nullptr;  // the dialog commands themselves, not the scripted stand-in
  h.project = MakeProject({Show("Welcome", "R", "TRUE"), {"MessageBox", {"t", "m", "0", "4", "A"}},
                           Mark("$R$ $WINDOWHANDLE$")});
  RunResult result = RunScript(h.project, h.options);
  ASSERT_EQ(result.end, RunEnd::Completed) << result.message;
  EXPECT_EQ(h.Trace(), "NEXT 0");
}

}  // namespace
}  // namespace setup::testing
