// The HTML page of the dialogs: what a Tag 1 viewer shows, what link clicks do and the meta
// refresh.
#include "dialogs/html_content.hpp"

#include <gtest/gtest.h>

#include "dialog_pool_harness.hpp"

namespace setup::testing {
namespace {

using dialogs::DecideLinkClick;
using Action = dialogs::LinkClickDecision::Action;

// The table needs no dialog or viewer: each row gives a link and the decision expected for it.
// What counts is how the file part ends, so "dir.exe\readme.txt" stays with the viewer although
// ".exe" occurs inside it. The scheme is matched without regard to case, as the "MailTo:" row
// shows.
TEST(HtmlContent, DecidesWhatALinkClickDoes) {
  const struct {
    const char* link;
    Action action;
    const char* file;
    const char* parameters;
  } cases[] = {
      {"http://example.invalid/x", Action::ShellOpen, "http://example.invalid/x", ""},
      {"MailTo:someone@example.invalid", Action::ShellOpen, "MailTo:someone@example.invalid", ""},
      {"https://example.invalid/", Action::LeaveToViewer, "", ""},  // https is the viewer's
      {"ftp://example.invalid/", Action::LeaveToViewer, "", ""},
      {"C:\\Tools\\run.exe", Action::StartProgram, "C:\\Tools\\run.exe", ""},  // a drive, not a scheme
      {"tool.exe /q /log=x.txt", Action::StartProgram, "tool.exe", "/q /log=x.txt"},  // the first blank
      {"tool.EXE?mode=1 b", Action::LeaveToViewer, "tool.EXE?mode=1", ""},  // the blank splits first
      {"tool.exe?mode=1", Action::StartProgram, "tool.exe", "mode=1"},              // else the first "?"
      {"file:///C|/x/setup.exe -a", Action::StartProgram, "file:///C|/x/setup.exe", "-a"},
      {"sounds/ding.wav", Action::PlaySound, "sounds/ding.wav", ""},
      {"tool.exe /log=C:\\x.txt", Action::LeaveToViewer, "", ""},  // any ":" from the third character on
      {"page2.htm", Action::LeaveToViewer, "page2.htm", ""},
      {"page2.htm?x", Action::LeaveToViewer, "page2.htm", ""},
      {"dir.exe\\readme.txt", Action::LeaveToViewer, "dir.exe\\readme.txt", ""},
  };
  for (const auto& c : cases) {
    const auto d = DecideLinkClick(c.link);
    EXPECT_EQ(d.action, c.action) << c.link;
    EXPECT_EQ(d.Handled(), c.action != Action::LeaveToViewer) << c.link;
    // A viewer row with an empty file leaves d.file unchecked, as the https and ftp rows do. A
    // viewer row that names a file, such as "page2.htm?x" with "page2.htm", is still compared.
    if (c.action != Action::LeaveToViewer || *c.file) {
      EXPECT_EQ(d.file, c.file) << c.link;
    }
    // Parameters are compared in every row, so "tool.EXE?mode=1 b" must end with none even though
    // it was split at the blank.
    EXPECT_EQ(d.parameters, c.parameters) << c.link;
  }
  // Only the first 255 characters of a local link count.
  const auto long_link = DecideLinkClick("run.exe " + std::string(300, 'p'));
  // "run.exe " with its blank takes 8 of the 255 characters kept, so 247 of the 300 letters remain
  // as parameters.
  EXPECT_EQ(long_link.parameters.size(), 255u - 8u);
}

TEST(HtmlContent, TurnsARefreshUrlIntoASupportFile) {
  const struct {
    const char* url;
    const char* target;
  } cases[] = {
      {"page2.htm", "C:\\S\\page2.htm"},
      {"sub/page.htm", "C:\\S\\sub\\page.htm"},
      {"file:///sub/page.htm", "C:\\S\\sub\\page.htm"},
      {"FILE://x/y.htm", "C:\\S\\x\\y.htm"},
      {"a|b/c.htm", "C:\\S\\a:b\\c.htm"},
      {"file://x.htm", "C:\\S\\x.htm"},
      {"a|b.htm", "C:\\S\\a|b.htm"},  // without a "/" the URL is taken as written
  };
  for (const auto& c : cases) EXPECT_EQ(dialogs::MetaRefreshTarget("C:\\S", c.url), c.target) << c.url;
}

// Records each action as one line of text instead of carrying it out, so a test can compare kind,
// path, parameters and order in one go.
class FakeLinkActions : public LinkActions {
 public:
  void ShellOpen(const std::string& link) override { calls.push_back("open " + link); }
  void PlaySoundFile(const std::string& path) override { calls.push_back("play " + path); }
  void StartProgram(const std::string& path, const std::string& parameters) override {
    calls.push_back("start " + path + " | " + parameters);
  }
  std::vector<std::string> calls;
};

// A runtime whose only content is the HTML page.
struct HtmlHarness {
  // Members are built in the order they are declared. content refers to view and actions, and pool
  // is given view, files, ui and the address of content, so those have to stand before their
  // users.
  HostFileSystem files;
  FakeDialogView view;
  ScriptedUi ui;
  VariableStore vars;
  RunSettings settings;
  FakeLinkActions actions;
  dialogs::HtmlContent content{view, actions};
  dialogs::DialogPool pool{view, files, ui, &content};
  uintptr_t window = 0;

  HtmlHarness() {
    // The fake view gets the same file system the pool uses, so a page made through files is the
    // page the viewers read.
    view.html_files = &files;
    pool.InitDialogPool(kSupport, false);
    pool.BeginRun(vars, settings);
    // The window returned here identifies the dialog in later calls to the view. Both viewers have
    // the same class and differ only in Tag, which lets the tests tell the Tag 1 behaviour from
    // the rest.
    window = pool.LoadDialog("0", WriteDialog(files, "D", DialogText("D",
                                                                      "object H1: ThtmlLite\n Tag = 1\nend\n"
                                                                      "object H2: ThtmlLite\n Tag = 2\nend\n",
                                                                      "First")));
  }
  FakeHtmlViewer& Viewer(const char* name) { return view.Viewer(window, name); }
  // Component 0 is the form itself, so this is the dialog's own caption, "First" until a page
  // title replaces it.
  std::string Caption() { return pool.FindDialog("0")->form.GetPropertyText(0, "Caption").text; }
};

TEST(HtmlContent, Tag1ShowsTheIndexPageOrTheHint) {
  HtmlHarness without;
  without.pool.PrepareDialog("0");
  // The viewer logs "text " for markup handed over directly and "file " for a page loaded from
  // disk, so the prefix shows which of the two ways was taken.
  EXPECT_EQ(without.Viewer("H1").loads, (std::vector<std::string>{std::string("text ") + dialogs::kHtmlHint}));
  EXPECT_TRUE(without.Viewer("H2").loads.empty());

  // A second harness keeps the load lists apart; the page has to exist before PrepareDialog, which
  // is when it is looked for.
  HtmlHarness with;
  with.files.MakeFile(std::string(kSupport) + "index.htm", "<title>Welcome</title>Hi");
  with.pool.PrepareDialog("0");
  EXPECT_EQ(with.Viewer("H1").loads, (std::vector<std::string>{std::string("file ") + kSupport + "index.htm"}));
  EXPECT_EQ(with.Viewer("H1").Title(), "Welcome");
  EXPECT_TRUE(with.Viewer("H2").loads.empty());
}

TEST(HtmlContent, LinkClicksOpenPlayAndStartWhileTheHandlerIsAttached) {
  HtmlHarness h;
  h.files.MakeFile(std::string(kSupport) + "index.htm", "<a href=\"bin/tool.exe /q x\">run</a>");
  h.pool.PrepareDialog("0");
  // Every Tag gets the handler; files are relative to the page shown.
  EXPECT_TRUE(h.view.ClickLink(h.window, "H1", "bin/tool.exe /q x"));
  // No ding.wav is created, so the click is passed to the actions without the sound file having to
  // exist.
  EXPECT_TRUE(h.view.ClickLink(h.window, "H1", "ding.wav"));
  // H2 shows no page at all, yet its clicks reach the same handler.
  EXPECT_TRUE(h.view.ClickLink(h.window, "H2", "http://example.invalid/"));
  // False tells the viewer to follow the link itself; neither this click nor the next may appear
  // among the recorded calls.
  EXPECT_FALSE(h.view.ClickLink(h.window, "H1", "https://example.invalid/"));
  EXPECT_FALSE(h.view.ClickLink(h.window, "H1", "page2.htm"));
  // Comparing the whole list also proves the order and that the two refused clicks added nothing.
  // The relative "bin/tool.exe" has become a full path with backslashes, and its parameters are
  // passed on unchanged.
  EXPECT_EQ(h.actions.calls, (std::vector<std::string>{
                                 std::string("start ") + kSupport + "bin\\tool.exe | /q x",
                                 std::string("play ") + kSupport + "ding.wav",
                                 "open http://example.invalid/",
                             }));
  // Restored, the dialog lets the viewer follow its links itself.
  h.pool.RestoreDialog("0");
  // Clearing the log makes the final check speak only for clicks after the restore.
  h.actions.calls.clear();
  EXPECT_FALSE(h.view.ClickLink(h.window, "H1", "http://example.invalid/"));
  EXPECT_FALSE(h.view.ClickLink(h.window, "H1", "tool.exe"));
  EXPECT_TRUE(h.actions.calls.empty());
}

TEST(HtmlContent, MetaRefreshLoadsTheTargetWhenTheViewerStillShowsThePage) {
  HtmlHarness h;
  h.files.MakeFile(std::string(kSupport) + "index.htm", "<title>One</title>");
  h.files.MakeFile(std::string(kSupport) + "sub\\two.htm", "<title>Two</title>");
  h.files.MakeFile(std::string(kSupport) + "other.htm", "<title>Other</title>");
  h.pool.PrepareDialog("0");

  // A missing target asks for nothing.
  h.view.MetaRefresh(h.window, "H1", 2, "missing.htm");
  // A window of 0 means that no timer is pending.
  EXPECT_EQ(h.view.meta_timer_window, 0u);

  // The delay is given in seconds and the timer is set in milliseconds, so 2 becomes 2000.
  h.view.MetaRefresh(h.window, "H1", 2, "sub/two.htm");
  EXPECT_EQ(h.view.calls.back(), "meta-timer D 2000");
  // Earlier updates are dropped so that the list checked below holds just what the refresh causes.
  h.view.updates.clear();
  h.view.FireMetaTimer();
  EXPECT_EQ(h.Viewer("H1").file, std::string(kSupport) + "sub\\two.htm");
  // The refresh does more than load the page: the new title becomes the dialog's caption and the
  // dialog is asked to update once.
  EXPECT_EQ(h.Caption(), "Two");
  EXPECT_EQ(h.view.updates, (std::vector<std::string>{"D"}));

  // The user went to another page before the delay ended: the refresh is dropped.
  h.view.MetaRefresh(h.window, "H1", 1, "index.htm");
  // This loads straight into the viewer, as a followed link would, without passing through the
  // pool. The caption therefore stays "Two", and the timer finds a page other than the one that
  // asked for the refresh.
  h.Viewer("H1").LoadFile(std::string(kSupport) + "other.htm");
  h.view.FireMetaTimer();
  EXPECT_EQ(h.Viewer("H1").file, std::string(kSupport) + "other.htm");
  EXPECT_EQ(h.Caption(), "Two");

  // A restored dialog's viewer asks for no refresh.
  h.pool.RestoreDialog("0");
  h.view.MetaRefresh(h.window, "H1", 1, "index.htm");
  EXPECT_EQ(h.view.meta_timer_window, 0u);
}

}  // namespace
}  // namespace setup::testing
