/*
 * Guards the last progress report with one mutex: the setters swap text into the state, and Read
 * finishes copying all of it before its guard unlocks.
 */
#include "base/progress_channel.hpp"

namespace setup {

void WorkerProgress::Set(std::string text, int32_t position, int32_t maximum, int32_t minimum) {
  std::lock_guard<std::mutex> guard(lock_);
  state_.text.swap(text);
  state_.position = position;
  state_.maximum = maximum;
  state_.minimum = minimum;
}

void WorkerProgress::SetText(std::string text) {
  std::lock_guard<std::mutex> guard(lock_);
  state_.text.swap(text);
}

ProgressState WorkerProgress::Read() const {
  std::lock_guard<std::mutex> guard(lock_);
  return state_;
}

}  // namespace setup
