#include "base/progress_channel.hpp"

namespace setup {

void WorkerProgress::Set(const std::string& text, int32_t position, int32_t maximum, int32_t minimum) {
  std::string copy = text;  // allocated outside the lock
  std::lock_guard<std::mutex> guard(lock_);
  state_.text.swap(copy);
  state_.position = position;
  state_.maximum = maximum;
  state_.minimum = minimum;
}

void WorkerProgress::SetText(const std::string& text) {
  std::string copy = text;
  std::lock_guard<std::mutex> guard(lock_);
  state_.text.swap(copy);
}

ProgressState WorkerProgress::Read() const {
  std::lock_guard<std::mutex> guard(lock_);
  return state_;
}

}  // namespace setup
