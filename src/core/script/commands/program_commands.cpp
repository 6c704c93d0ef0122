// "Run Program" and "Terminate Program": programs outside the stub.
#include <atomic>
#include <string>

#include "base/int_text.hpp"
#include "script/commands/command_families.hpp"
#include "script/script_run.hpp"
#include "script/worker.hpp"

namespace setup {

// Starts the program on a worker and keeps the user interface alive until the worker is
// done: with wait set, until the program has ended. The exit code is the program's, 259
// while it still runs, -1 when it could not be started.
void RunProgram(ScriptRun& run) {
  const std::string program = run.variables.ExpandPath(run.Param(1));
  const bool hidden = IsTrueText(run.Param(2));
  const std::string arguments = run.variables.ExpandPath(run.Param(3));
  const bool wait = IsTrueText(run.Param(4));
  const std::string result_name = run.Param(5);

  // A PROGRESS that is no integer fails the statement before anything is started.
  int32_t position = TextToInt(run.variables.GetOr("PROGRESS"));
  Session& session = *run.Platform().session;
  std::atomic<int32_t> exit_code{-1};
  RunOnWorker(
      run, [&] { exit_code = session.RunProgram(program, arguments, hidden, wait); },
      [&] {
        if (!run.options.dialogs) return;
        position = TryTextToInt(run.variables.GetOr("PROGRESS")).value_or(position);
        run.PublishProgress(run.variables.GetOr("PROGRESSTEXT"), position);
      },
      nullptr);

  if (!result_name.empty()) run.variables.SetResult(result_name, std::to_string(exit_code.load()));
}

// Ten passes; each posts a cancel-mode and a close message to the first top-level window
// whose class and title contain the given texts (an empty text matches every window).
void TerminateProgram(ScriptRun& run) {
  const std::string title = run.variables.ExpandPath(run.Param(1));
  const std::string class_name = run.variables.ExpandPath(run.Param(2));
  if (title.empty() && class_name.empty()) return;
  Session& session = *run.Platform().session;
  for (int pass = 0; pass < 10; ++pass) {
    for (const TopWindow& window : session.TopLevelWindows()) {
      if (window.class_name.find(class_name) == std::string::npos) continue;
      if (window.title.find(title) == std::string::npos) continue;
      session.PostClose(window.handle);
      break;
    }
  }
}

}  // namespace setup
