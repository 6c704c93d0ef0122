// Long operations of a script (a program, a plug-in call) run on a worker thread while the
// executor's thread keeps the user interface alive and feeds the progress display.
#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "base/progress_channel.hpp"
#include "platform/ui.hpp"

namespace setup {

class DialogRuntime;
class ScriptRun;

// A thread started at once. When its work has returned (an exception counts as returned) it
// sets done and wakes the waiting message loop. The object waits for the thread when it goes.
class Worker : public Waitable {
 public:
  Worker(Ui& ui, std::function<void()> work);
  ~Worker() override;
  Worker(const Worker&) = delete;
  Worker& operator=(const Worker&) = delete;

  bool Done();
  void Wait() override;

 private:
  std::mutex lock_;
  std::condition_variable finished_;
  bool done_ = false;
  std::thread thread_;
};

// Runs `work` on a worker. Until it is done, the calling thread repeats: `before_pump`,
// PumpMessages (one window message, or in a silent run the wait for the worker),
// `after_pump`. An exception from either callback waits for the worker before it leaves.
void RunOnWorker(ScriptRun& run, std::function<void()> work, const std::function<void()>& before_pump,
                 const std::function<void()>& after_pump);

// Runs `work` on a worker that reports into `progress`. Until it is done, the calling thread
// repeats: the worker's last report goes to the dialogs' progress state (its text after
// `title`), PumpMessages, and a Cancel the user confirmed is handed to the worker as
// progress's cancel request. True when the cancel request is set at the end.
bool RunWithProgress(ScriptRun& run, WorkerProgress& progress, std::function<void()> work,
                     const std::string& title = "");
// One step of that loop: the worker's last report to the dialogs (none: nothing).
void PublishWorkerProgress(DialogRuntime* dialogs, const WorkerProgress& progress, const std::string& title = "");

// Sets the dialogs' busy flag for its lifetime (no dialogs: nothing), however the work ends.
class BusyScope {
 public:
  explicit BusyScope(DialogRuntime* dialogs);
  ~BusyScope();
  BusyScope(const BusyScope&) = delete;
  BusyScope& operator=(const BusyScope&) = delete;

 private:
  DialogRuntime* dialogs_;
};

}  // namespace setup
