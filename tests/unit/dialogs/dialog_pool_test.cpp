// The dialog runtime: loading, display order and placement, the modal wait and navigation,
// the cancel request, the progress state and silent runs.
#include <gtest/gtest.h>

#include <thread>

#include "dialog_pool_harness.hpp"
#include "forms/form_stream.hpp"

namespace setup::testing {
namespace {

using dialogs::kResultBack;
using dialogs::kResultCancel;
using dialogs::kResultNext;

const char* kButtons =
    "object Next: TButton\n Caption = '&Next >'\n Tag = 1\nend\n"
    "object Back: TBitBtn\n Caption = '< &Back'\n Tag = 2\nend\n"
    "object Cancel: TLabel\n Caption = 'Cancel'\n Tag = 3\nend\n"
    "object Plain: TImage\nend\n"
    "object Shape1: TShape\n Tag = 1\nend\n";

TEST(DialogPool, LoadingReadsTheDefinitionAndTheRulesAndReplacesAKey) {
  PoolHarness h;
  const uintptr_t first = h.Load("3", "Welcome", kButtons, {"IF (Next.Tag = 1)  THEN  Next.Caption := Go;"});
  ASSERT_NE(first, 0u);
  dialogs::PoolDialog* dialog = h.pool.FindDialog("3");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->window, first);
  EXPECT_EQ(dialog->rules, std::vector<std::string>{"IF (Next.Tag = 1)  THEN  Next.Caption := Go;"});
  EXPECT_EQ(dialog->form.Root().name, "Welcome");
  EXPECT_EQ(h.pool.FindDialog("4"), nullptr);

  // The same key again: the old dialog is hidden and destroyed, the new one takes its place.
  const uintptr_t second = h.Load("3", "Finish", kButtons);
  EXPECT_EQ(h.view.calls, (std::vector<std::string>{"create Welcome", "hide Welcome", "destroy Welcome",
                                                     "create Finish"}));
  EXPECT_EQ(h.pool.FindDialog("3")->window, second);
  EXPECT_EQ(h.pool.FindDialog("3")->form.Root().name, "Finish");

  h.pool.FreeDialogPool();
  EXPECT_EQ(h.view.calls.back(), "destroy Finish");
  EXPECT_EQ(h.pool.FindDialog("3"), nullptr);
}

TEST(DialogPool, LoadingFailsClearly) {
  PoolHarness h;
  const std::string good = WriteDialog(h.files, "Good", DialogText("Good", ""));
  h.files.MakeFile(std::string(kSupport) + "NoRules.dfm", forms::WriteFormFile(forms::ParseFormText(DialogText("NoRules", ""))));
  h.files.MakeFile(std::string(kSupport) + "Damaged.dfm", "\xFE\x0A\x00");
  h.files.MakeFile(std::string(kSupport) + "Damaged.dfm.orvf", "");
  const std::string foreign = WriteDialog(h.files, "Foreign", DialogText("Foreign", "object X: TStringGrid\nend\n"));

  struct Case {
    std::string path;
    std::string message;
  };
  const Case cases[] = {
      {std::string(kSupport) + "Missing.dfm", "Cannot open file \"C:\\Temp\\orv1\\Missing.dfm\""},
      {std::string(kSupport) + "NoRules.dfm", "Cannot open file \"C:\\Temp\\orv1\\NoRules.dfm.orvf\""},
      {std::string(kSupport) + "Damaged.dfm", "Invalid stream format"},
      {foreign, "class TStringGrid not found (component X)"},
  };
  for (const Case& c : cases) {
    try {
      h.pool.LoadDialog("0", c.path);
      ADD_FAILURE() << c.path << " loaded";
    } catch (const std::exception& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  EXPECT_TRUE(h.view.calls.empty());  // nothing was realised
  EXPECT_NE(h.pool.LoadDialog("0", good), 0u);
}

// Loading works in the definition's folder and a display in the support folder, so that
// folder, file and drive controls that nothing else places start there; both put the working
// folder back, also when they fail.
TEST(DialogPool, LoadingAndDisplayWorkInTheirFolders) {
  PoolHarness h;
  const std::string started = "D:\\Started\\";
  h.files.current_folder = started;
  std::vector<std::string> seen;
  h.view.on_call = [&](const std::string& call) { seen.push_back(call + " in " + h.files.CurrentFolder()); };
  h.files.MakeFile("E:\\Dialogs\\Page.dfm", forms::WriteFormFile(forms::ParseFormText(DialogText("Page", kButtons))));
  h.files.MakeFile("E:\\Dialogs\\Page.dfm.orvf", "");

  const uintptr_t w = h.pool.LoadDialog("0", "E:\\Dialogs\\Page.dfm");
  EXPECT_EQ(h.files.CurrentFolder(), started);
  h.pool.PrepareDialog("0");
  h.ui.actions = {[&] {
    seen.push_back("modal wait in " + h.files.CurrentFolder());
    h.view.Click(w, "Next");
  }};
  EXPECT_EQ(h.pool.ShowDialog("0", true), kResultNext);
  EXPECT_EQ(h.files.CurrentFolder(), started);
  h.pool.ShowDialog("0", false);
  EXPECT_EQ(h.files.CurrentFolder(), started);
  EXPECT_EQ(seen, (std::vector<std::string>{"create Page in E:\\Dialogs\\", "centre Page in C:\\Temp\\orv1\\",
                                            "show Page in C:\\Temp\\orv1\\", "modal wait in C:\\Temp\\orv1\\",
                                            "move Page 278,281 in C:\\Temp\\orv1\\",
                                            "show Page in C:\\Temp\\orv1\\"}));

  EXPECT_THROW(h.pool.LoadDialog("1", "E:\\Dialogs\\Missing.dfm"), Error);
  EXPECT_THROW(h.pool.ShowDialog("9", true), Error);
  EXPECT_EQ(h.files.CurrentFolder(), started);
}

TEST(DialogPool, TheNewDialogIsShownBeforeTheOldOneIsHiddenAndTakesItsPlace) {
  PoolHarness h;
  const uintptr_t a = h.Load("0", "A", kButtons);
  const uintptr_t b = h.Load("1", "B", kButtons);
  h.view.calls.clear();

  EXPECT_EQ(h.pool.ShowDialog("0", false), static_cast<intptr_t>(a));
  EXPECT_EQ(h.pool.CurrentDialogKey(), "0");
  EXPECT_EQ(h.view.calls, (std::vector<std::string>{"centre A", "show A"}));  // the first display is centred
  const Rect centred = h.view.Position(a);

  h.view.calls.clear();
  EXPECT_EQ(h.pool.ShowDialog("1", false), static_cast<intptr_t>(b));
  const std::string at_a = std::to_string(centred.left) + "," + std::to_string(centred.top);
  EXPECT_EQ(h.view.calls, (std::vector<std::string>{"move B " + at_a, "show B", "hide A"}));
  EXPECT_FALSE(h.view.Of(a).visible);
  EXPECT_TRUE(h.view.Of(b).visible);

  // The user moves B; hiding it remembers where it was, and the next dialog goes there.
  h.view.Of(b).rect.left = 40;
  h.view.Of(b).rect.top = 30;
  h.view.calls.clear();
  h.pool.HideCurrentDialog();
  EXPECT_EQ(h.pool.CurrentDialogKey(), "");
  EXPECT_EQ(h.view.calls, (std::vector<std::string>{"hide B"}));
  h.pool.HideCurrentDialog();  // nothing left to hide
  EXPECT_EQ(h.view.calls.size(), 1u);

  h.view.calls.clear();
  h.pool.ShowDialog("0", false);
  EXPECT_EQ(h.view.calls, (std::vector<std::string>{"move A 40,30", "show A"}));  // nothing visible to hide
}

TEST(DialogPool, ModalDisplaysEndThroughTheNavigationControls) {
  struct Case {
    const char* control;
    ControlEvent event;
    intptr_t result;
  };
  const Case cases[] = {
      {"Next", ControlEvent::Click, kResultNext},
      {"Back", ControlEvent::Click, kResultBack},  // a TBitBtn
      {"Shape1", ControlEvent::MouseUp, kResultNext},
  };
  for (const Case& c : cases) {
    PoolHarness h;
    const uintptr_t w = h.Load("0", "A", kButtons);
    h.pool.PrepareDialog("0");
    // A control without a navigation Tag does not end the display.
    h.ui.actions = {[&] { h.view.Click(w, "Plain"); }, [&] { h.view.Raise(w, c.control, c.event); }};
    EXPECT_EQ(h.pool.ShowDialog("0", true), c.result) << c.control;
    EXPECT_EQ(h.ui.messages, 2) << c.control;
    EXPECT_EQ(h.pool.CurrentDialogKey(), "") << c.control;
    // After a modal display the dialog stays on the screen; hiding finds nothing current.
    h.view.calls.clear();
    h.pool.HideCurrentDialog();
    EXPECT_TRUE(h.view.calls.empty());
    EXPECT_TRUE(h.view.Of(w).visible);
  }
}

TEST(DialogPool, CancelAsksFirst) {
  PoolHarness h;
  const uintptr_t w = h.Load("0", "A", kButtons);
  h.pool.PrepareDialog("0");
  h.view.box_answers = {7 /* IDNO */, 6 /* IDYES */};
  h.ui.actions = {[&] { h.view.Click(w, "Cancel"); },
                  [&] {
                    // Answered No: the display goes on, nothing is cancelled.
                    EXPECT_EQ(h.pool.CheckCancel(), 1);
                    EXPECT_EQ(h.Prop("0", "Cancel", "Enabled"), "True");
                    h.view.Click(w, "Cancel");
                  }};
  EXPECT_EQ(h.pool.ShowDialog("0", true), kResultCancel);
  ASSERT_EQ(h.view.boxes.size(), 2u);
  EXPECT_EQ(h.view.boxes[0].text, "Are you sure you want to cancel?");
  EXPECT_EQ(h.view.boxes[0].caption, "Corvane");
  EXPECT_EQ(h.view.boxes[0].type, 0x124u);  // MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2
  EXPECT_EQ(h.view.boxes[0].owner, w);
  EXPECT_EQ(h.pool.CheckCancel(), -1);
  EXPECT_EQ(h.Prop("0", "Cancel", "Enabled"), "False");

  // The next display clears the request.
  h.pool.ShowDialog("0", false);
  EXPECT_EQ(h.pool.CheckCancel(), 1);
}

// An error a handler raises is shown in the stub's error box as it happens, owned by its
// dialog, and the dialog goes on: a modal display waits on for its result, and an error in a
// non-modal dialog is neither kept for a later display nor lost.
TEST(DialogPool, AHandlersErrorIsShownWhenItHappensAndTheDialogGoesOn) {
  struct FailingLinks : dialogs::DialogContent {
    bool HtmlLinkClick(dialogs::DialogPool&, dialogs::PoolDialog&, size_t, const std::string& link) override {
      throw std::runtime_error("Cannot open " + link);
    }
  } failing;
  PoolHarness h;
  dialogs::DialogPool pool(h.view, h.files, h.ui, &failing);
  pool.InitDialogPool(kSupport, false);
  pool.BeginRun(h.vars, h.settings);
  const std::string body = std::string(kButtons) + "object Page: ThtmlLite\nend\n";
  const uintptr_t modal = pool.LoadDialog("0", WriteDialog(h.files, "Modal", DialogText("Modal", body)));
  const uintptr_t other = pool.LoadDialog("1", WriteDialog(h.files, "Other", DialogText("Other", body)));

  // Modal: the box comes during the wait, which goes on until the user's Next.
  pool.PrepareDialog("0");
  h.ui.actions = {[&] {
                    EXPECT_FALSE(h.view.ClickLink(modal, "Page", "a.htm"));
                    EXPECT_EQ(h.ui.boxes.size(), 1u) << "shown when it happened";
                  },
                  [&] { h.view.Click(modal, "Next"); }};
  EXPECT_EQ(pool.ShowDialog("0", true), kResultNext);

  // Non-modal: the box comes at the click, after the display returned; a later display
  // knows nothing of it.
  pool.PrepareDialog("1");
  pool.ShowDialog("1", false);
  EXPECT_FALSE(h.view.ClickLink(other, "Page", "b.htm"));
  EXPECT_EQ(h.ui.boxes.size(), 2u) << "shown when it happened";
  pool.PrepareDialog("0");
  h.ui.actions = {[&] { h.view.Click(modal, "Next"); }};
  EXPECT_EQ(pool.ShowDialog("0", true), kResultNext);

  ASSERT_EQ(h.ui.boxes.size(), 2u);
  EXPECT_EQ(h.ui.boxes[0].title, "Corvane");
  EXPECT_EQ(h.ui.boxes[0].text, "Cannot open a.htm");
  EXPECT_EQ(h.ui.boxes[0].owner, modal);
  EXPECT_EQ(h.ui.boxes[1].title, "Corvane");
  EXPECT_EQ(h.ui.boxes[1].text, "Cannot open b.htm");
  EXPECT_EQ(h.ui.boxes[1].owner, other);
}

TEST(DialogPool, ADisplayedDialogRefusesToClose) {
  PoolHarness h;
  const uintptr_t a = h.Load("0", "A", kButtons);
  const uintptr_t b = h.Load("1", "B", kButtons);
  h.pool.ShowDialog("0", false);
  EXPECT_FALSE(h.view.Of(a).events->CanClose());
  h.pool.ShowDialog("1", false);
  EXPECT_TRUE(h.view.Of(a).events->CanClose());  // hidden by the next display
  EXPECT_FALSE(h.view.Of(b).events->CanClose());
  h.pool.HideCurrentDialog();
  EXPECT_TRUE(h.view.Of(b).events->CanClose());
}

TEST(DialogPool, AWindowBeingShownIsNeverHiddenAsTheOneRestoredLast) {
  PoolHarness h;
  const uintptr_t a = h.Load("0", "A", kButtons);
  h.Load("1", "B", kButtons);
  h.pool.PrepareDialog("0");
  h.ui.actions = {[&] { h.view.Click(a, "Next"); }};
  h.pool.ShowDialog("0", true);
  h.pool.RestoreDialog("0");      // A is the window restored last
  h.pool.ShowDialog("1", false);  // B hides A
  h.view.calls.clear();
  h.pool.ShowDialog("0", false);  // A again, over B
  EXPECT_EQ(h.view.calls, (std::vector<std::string>{"move A 278,281", "show A", "hide B"}));
  EXPECT_TRUE(h.view.Of(a).visible);
}

TEST(DialogPool, SilentRunsLoadAndShowNothing) {
  PoolHarness h(true);
  EXPECT_EQ(h.Load("0", "A", kButtons), 0u);
  EXPECT_EQ(h.pool.FindDialog("0"), nullptr);
  h.pool.PrepareDialog("0");
  EXPECT_EQ(h.pool.ShowDialog("0", true), kResultNext);
  EXPECT_EQ(h.pool.ShowDialog("0", false), 0);
  h.pool.HideCurrentDialog();
  EXPECT_FALSE(h.pool.PushProgress({"text", 1, 2, 0}));
  EXPECT_TRUE(h.view.calls.empty());
  EXPECT_EQ(h.ui.messages, 0);
}

TEST(DialogPool, ProgressStateKeepsItsNumbersForPositionMinusOne) {
  PoolHarness h;
  h.pool.SetProgressState("Copying", 40, 200, 10);
  h.pool.SetProgressState("Registering", -1, 5, 5);
  const ProgressState s = h.pool.Progress();
  EXPECT_EQ(s.text, "Registering");
  EXPECT_EQ(s.position, 40);
  EXPECT_EQ(s.maximum, 200);
  EXPECT_EQ(s.minimum, 10);

  // Written from another thread while this one reads: a reader never sees a torn text.
  std::thread writer([&] {
    for (int i = 0; i < 2000; ++i) h.pool.SetProgressState(i % 2 ? std::string(300, 'a') : std::string(5, 'b'), i, 2000, 0);
  });
  for (int i = 0; i < 2000; ++i) {
    const std::string text = h.pool.Progress().text;
    EXPECT_TRUE(text == "Registering" || text == std::string(300, 'a') || text == std::string(5, 'b'));
  }
  writer.join();
}

TEST(DialogPool, TheTimerPushesProgressOnlyWhileBusy) {
  PoolHarness h;
  h.vars.Define("TITLE", "Demo");
  const uintptr_t w = h.Load("0", "Progress",
                             "object Status: TStaticText\n Tag = 1\n Caption = 'Waiting'\nend\n"
                             "object Info: TStaticText\n Caption = '$TITLE$'\nend\n"
                             "object Bar: TProgressBar\n Tag = 1\nend\n"
                             "object Other: TProgressBar\nend\n"
                             "object Title: TLabel\n Caption = '$TITLE$'\nend\n",
                             {"IF (Bar.Position = 70)  THEN  Title.Visible := False;"});
  h.pool.PrepareDialog("0");
  h.pool.ShowDialog("0", false);
  h.pool.SetProgressState("Copying files", 70, 140, 0);

  h.view.Tick(w);  // not busy: nothing moves
  EXPECT_EQ(h.Prop("0", "Status", "Caption"), "Waiting");
  EXPECT_EQ(h.Prop("0", "Bar", "Position"), "0");

  h.pool.SetBusy(true);
  h.vars.Define("TITLE", "Later");
  h.view.Tick(w);
  EXPECT_EQ(h.Prop("0", "Status", "Caption"), "Copying files");
  EXPECT_EQ(h.Prop("0", "Bar", "Max"), "140");
  EXPECT_EQ(h.Prop("0", "Bar", "Position"), "70");
  EXPECT_EQ(h.Prop("0", "Other", "Position"), "0");
  EXPECT_EQ(h.Prop("0", "Title", "Visible"), "False");  // the rules ran
  // Expanded texts were expanded at preparation; pushing expands again what is left.
  EXPECT_EQ(h.Prop("0", "Info", "Caption"), "Demo");

  // Without a current dialog a push only answers the cancel request.
  h.pool.HideCurrentDialog();
  h.pool.SetProgressState("Done", 140, 140, 0);
  h.view.Tick(w);
  EXPECT_EQ(h.Prop("0", "Status", "Caption"), "Copying files");
}

TEST(DialogPool, APushReattachesTheNavigationOfARestoredDialog) {
  PoolHarness h;
  const uintptr_t w = h.Load("0", "A", kButtons);
  h.pool.PrepareDialog("0");
  h.pool.RestoreDialog("0");
  h.pool.ShowDialog("0", false);
  h.view.box_answers = {6};
  h.view.Click(w, "Cancel");  // detached by the restore
  EXPECT_EQ(h.pool.CheckCancel(), 1);
  EXPECT_FALSE(h.pool.PushProgress(h.pool.Progress()));
  h.view.Click(w, "Cancel");  // a TLabel: attached again
  EXPECT_EQ(h.pool.CheckCancel(), -1);
  EXPECT_TRUE(h.pool.PushProgress(h.pool.Progress()));
}

TEST(DialogPool, ShowingAKeyThatWasNeverLoadedFails) {
  PoolHarness h;
  EXPECT_THROW(h.pool.ShowDialog("9", true), Error);
  EXPECT_THROW(h.pool.PrepareDialog("9"), Error);
}

TEST(DialogPool, DialogsStayInsideTheWorkArea) {
  const Rect work{0, 0, 1024, 738};
  struct Case {
    Rect window;
    Rect placed;
  };
  const Case cases[] = {
      {{100, 100, 468, 206}, {100, 100, 468, 206}},    // inside: unchanged
      {{800, 600, 468, 206}, {556, 532, 468, 206}},    // sticks out right and below
      {{-50, -20, 468, 206}, {0, 0, 468, 206}},        // left and above
      {{500, 100, 1200, 900}, {0, 0, 1200, 900}},      // larger than the area: top-left inside
  };
  for (const Case& c : cases) {
    const Rect r = PlaceInsideWorkArea(c.window, work);
    EXPECT_EQ(r.left, c.placed.left);
    EXPECT_EQ(r.top, c.placed.top);
    EXPECT_EQ(r.width, c.placed.width);
    EXPECT_EQ(r.height, c.placed.height);
  }
  // A second monitor to the left of the first.
  const Rect left_monitor = PlaceInsideWorkArea({-300, 10, 468, 206}, {-1280, 0, 1280, 1024});
  EXPECT_EQ(left_monitor.left, -468);
}

}  // namespace
}  // namespace setup::testing
