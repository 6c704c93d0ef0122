// "Run Program" and "Terminate Program".
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "program_run.hpp"

namespace setup {
namespace {

using testing::FakeSession;
using testing::ProgramRun;
using testing::SetVar;
using testing::WaitFor;

TEST(RunProgram, StoresTheExitCodeOfTheLaunch) {
  ProgramRun h;
  // The fake answers 42 when the launch waits and kStillActive, which is 259, when it does not.
  // The stored value thus tells which kind of launch took place.
  h.session.run = [](const FakeSession::Launch& l) { return l.wait ? 42 : kStillActive; };
  h.Go({
      SetVar("APP", "C:\\Apps\\\\tool.exe"),
      {"Run Program", {"$APP$", "TRUE", "/x \"$TITLE$\"", "TRUE", "code"}},
      {"Run Program", {"$APP$", "FALSE", "", "FALSE", "$LATER$"}},
      {"Run Program", {"$APP$", "FALSE", "", "TRUE", ""}},
  });
  ASSERT_EQ(h.result.end, RunEnd::Completed) << h.result.message;
  ASSERT_EQ(h.session.launches.size(), 3u);
  const FakeSession::Launch& first = h.session.launches[0];
  // The doubled backslash in APP is collapsed before the launch.
  EXPECT_EQ(first.program, "C:\\Apps\\tool.exe");
  EXPECT_EQ(first.arguments, "/x \"Demo\"");
  EXPECT_TRUE(first.hidden);
  EXPECT_TRUE(first.wait);
  EXPECT_FALSE(h.session.launches[1].wait);
  EXPECT_EQ(h.Var("CODE"), "42");
  // Being the last entry also shows that the third statement, whose variable name is empty,
  // created nothing.
  EXPECT_EQ(h.variables.Items()[h.variables.Count() - 1].first, "$LATER$");  // a plain name, created as written
  EXPECT_EQ(h.Var("$LATER$"), "259");
  EXPECT_GE(h.ui.wakes.load(), 3);  // each worker wakes the waiting loop as it ends
}

TEST(RunProgram, KeepsTheProgressDisplayFedWhileTheProgramRuns) {
  ProgramRun h;
  h.session.run = [&h](const FakeSession::Launch&) {
    // The fake program does not return until progress has been published, so the display must be
    // fed during the wait and not just after it.
    EXPECT_TRUE(WaitFor([&] { return h.dialogs.published.load() > 0; }));
    return -1;  // could not be started
  };
  h.Go({SetVar("PROGRESSTEXT", "Installing runtime"), SetVar("PROGRESS", "40"),
        {"Run Program", {"C:\\missing.exe", "FALSE", "", "TRUE", "CODE"}}});
  ASSERT_EQ(h.result.end, RunEnd::Completed) << h.result.message;
  EXPECT_EQ(h.dialogs.states.front(), "Installing runtime|40|100|0");
  // A failed start is stored like an exit code and does not end the run.
  EXPECT_EQ(h.Var("CODE"), "-1");
  EXPECT_GT(h.ui.messages, 0);
}

TEST(RunProgram, SilentRunsWaitForTheWorkerWithoutPumping) {
  ProgramRun h;
  h.settings.silent = true;
  h.session.run = [](const FakeSession::Launch&) {
    // Keeps the worker busy long enough that a run which did not wait for it would miss the 7.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return 7;
  };
  h.Go({{"Run Program", {"C:\\a.exe", "FALSE", "", "TRUE", "CODE"}}});
  EXPECT_EQ(h.Var("CODE"), "7");
  EXPECT_EQ(h.ui.messages, 0);
}

TEST(RunProgram, AProgressThatIsNoIntegerFailsBeforeAnythingStarts) {
  ProgramRun h;
  h.Go({SetVar("PROGRESS", "half"), {"Run Program", {"C:\\a.exe", "FALSE", "", "TRUE", "CODE"}}});
  EXPECT_EQ(h.result.end, RunEnd::RuntimeError);
  // Lines count from 1, so the error belongs to the "Run Program" statement and not to the one
  // that set the bad value.
  EXPECT_EQ(h.result.line, 2u);
  EXPECT_TRUE(h.session.launches.empty());
}

// Title and class match as parts of the window's texts, and a filter left empty is ignored, but
// two empty filters match nothing.
TEST(TerminateProgram, PostsToTheFirstMatchingWindowInEachOfTenPasses) {
  struct Case {
    const char* title;
    const char* class_name;
    std::vector<uintptr_t> closed;
  };
  const Case cases[] = {
      {"", "", {}},
      {"", "Notepad", std::vector<uintptr_t>(10, 2)},
      {"Report", "", std::vector<uintptr_t>(10, 2)},
      {"Report", "Edit", std::vector<uintptr_t>(10, 3)},
      {"report", "", {}},  // case-sensitive
      {"", "Calc", {}},
  };
  for (const Case& c : cases) {
    ProgramRun h;
    // The fake windows stay open after a close, so each pass finds the same one again. Class
    // "Notepad" fits windows 2 and 4 and gives ten times 2. Title "Report" with class "Edit"
    // passes over 2 and gives ten times 3.
    h.session.windows = {{1, "Shell_TrayWnd", ""}, {2, "Notepad", "Report.txt - Notepad"},
                           {3, "EditorFrame", "Report draft"}, {4, "Notepad", "Other"}};
    h.Go({{"Terminate Program", {c.title, c.class_name}}});
    ASSERT_EQ(h.result.end, RunEnd::Completed) << h.result.message;
    EXPECT_EQ(h.session.closed, c.closed) << "title '" << c.title << "' class '" << c.class_name << "'";
  }
}

}  // namespace
}  // namespace setup
