#include "script/worker.hpp"

#include "script/pump_messages.hpp"
#include "script/script_run.hpp"

namespace setup {

Worker::Worker(Ui& ui, std::function<void()> work) {
  thread_ = std::thread([this, &ui, work = std::move(work)] {
    try {
      work();
    } catch (...) {
      // The work reports its outcome in its own record; an escaped exception is a failure.
    }
    {
      std::lock_guard<std::mutex> guard(lock_);
      // Set before the notify and the wake, so a waiter roused by either one finds the work done
      // and does not go back to sleep.
      done_ = true;
    }
    finished_.notify_all();
    ui.WakeWaitingLoop();
  });
}

Worker::~Worker() {
  if (thread_.joinable()) thread_.join();
}

bool Worker::Done() {
  std::lock_guard<std::mutex> guard(lock_);
  return done_;
}

void Worker::Wait() {
  std::unique_lock<std::mutex> guard(lock_);
  finished_.wait(guard, [this] { return done_; });
}

void RunOnWorker(ScriptRun& run, std::function<void()> work, const std::function<void()>& before_pump,
                 const std::function<void()>& after_pump) {
  Ui& ui = *run.Platform().ui;
  Worker worker(ui, std::move(work));
  while (!worker.Done()) {
    if (before_pump) before_pump();
    PumpMessages(ui, run.Silent(), &worker);
    if (after_pump) after_pump();
  }
}

void PublishWorkerProgress(DialogRuntime* dialogs, const WorkerProgress& progress, const std::string& title) {
  if (!dialogs) return;
  const ProgressState p = progress.Read();
  dialogs->SetProgressState(title + p.text, p.position, p.maximum, p.minimum);
}

bool RunWithProgress(ScriptRun& run, WorkerProgress& progress, std::function<void()> work, const std::string& title) {
  DialogRuntime* dialogs = run.options.dialogs;
  RunOnWorker(
      run, std::move(work), [&] { PublishWorkerProgress(dialogs, progress, title); },
      [&] {
        if (dialogs && dialogs->CancelRequested()) progress.RequestCancel();
      });
  return progress.CancelRequested();
}

BusyScope::BusyScope(DialogRuntime* dialogs) : dialogs_(dialogs) {
  if (dialogs_) dialogs_->SetBusy(true);
}

BusyScope::~BusyScope() {
  if (dialogs_) dialogs_->SetBusy(false);
}

}  // namespace setup
