// The one channel between a long-running job and the thread that shows its progress: the
// job's last report (text, position and range) under one lock, and the cancel request as an
// atomic flag. The plug-in calls, the media workers, the installer run and the dialogs'
// own progress state each keep one.
#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <utility>

namespace setup {

struct ProgressState {
  std::string text;
  int32_t position = 0;
  int32_t maximum = 100;
  int32_t minimum = 0;
};

// Any thread may call every method. A reader never sees a text being replaced, and the text
// and numbers it reads were reported together. The cancel request is written by the side
// that shows the progress and read by the job.
class WorkerProgress {
 public:
  WorkerProgress() = default;
  explicit WorkerProgress(ProgressState start) : state_(std::move(start)) {}
  WorkerProgress(const WorkerProgress&) = delete;
  WorkerProgress& operator=(const WorkerProgress&) = delete;

  // The job's report, stored as given (a position of -1 too). The text is taken by value, so
  // that a report built for the call moves in and the old text is freed outside the lock.
  void Set(std::string text, int32_t position, int32_t maximum = 100, int32_t minimum = 0);
  // Changes only the text; position and range keep their values.
  void SetText(std::string text);
  ProgressState Read() const;

  void RequestCancel() { cancel_.store(true); }
  void ClearCancel() { cancel_.store(false); }
  bool CancelRequested() const { return cancel_.load(); }

 private:
  mutable std::mutex lock_;
  ProgressState state_;
  std::atomic<bool> cancel_{false};
};

}  // namespace setup
