// The dialog runtime as the statement loop sees it, for native tests and the benchmark: it
// answers the cancel question, may claim a non-modal dialog, and records what it was given.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "script/script_run.hpp"

namespace setup::testing {

class FakeDialogRuntime : public DialogRuntime {
 public:
  bool CancelRequested() override {
    ++cancel_checks;
    return cancel.load();
  }
  bool HasNonModalDialog() override { return non_modal; }
  uintptr_t NonModalWindow() override { return window; }
  // Counts every push; records "text|position|maximum|minimum" when it differs from the last
  // state recorded (a loop waiting for a worker pushes the same state over and over).
  void SetProgressState(const std::string& text, int32_t position, int32_t maximum, int32_t minimum) override {
    ++pushes;
    const std::string state = text + "|" + std::to_string(position) + "|" + std::to_string(maximum) + "|" +
                              std::to_string(minimum);
    if (!states.empty() && states.back() == state) return;
    states.push_back(state);
    published = static_cast<int>(states.size());
  }
  void SetBusy(bool b) override { busy.push_back(b); }
  void FreeDialogPool() override { ++freed; }

  std::atomic<bool> cancel{false};  // the answer to CancelRequested: true once the user confirmed Cancel
  bool non_modal = false;
  uintptr_t window = 0;        // the non-modal dialog's window, owner of the run's boxes
  std::atomic<size_t> cancel_checks{0};  // the loop asks before every statement and while a worker runs
  size_t pushes = 0;           // progress states pushed, repeats included
  std::vector<std::string> states;
  std::atomic<int> published{0};  // states.size(), readable from a worker thread
  std::vector<bool> busy;
  int freed = 0;
};

}  // namespace setup::testing
