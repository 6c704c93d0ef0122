// The start-up windows for native tests of the start-up sequence. They and the companion
// library (FakeSetupLibrary) append what they were asked to one shared list of events, so a
// test sees the order.
#pragma once
#include <string>
#include <vector>

#include "platform/file_system.hpp"
#include "fake_setup_library.hpp"
#include "platform/startup_ui.hpp"

namespace setup::testing {

using Events = std::vector<std::string>;

class FakeStartupUi : public StartupUi {
 public:
  explicit FakeStartupUi(Events& events) : events_(events) {}
  void ShowStartupWindows(const std::string& splash) override { events_.push_back("show " + splash); }
  void SetProgress(int maximum, int position) override {
    events_.push_back("progress " + std::to_string(maximum) + " " + std::to_string(position));
  }
  void StepProgress() override { events_.push_back("step"); }
  void CloseStartupWindows() override { events_.push_back("close"); }
  void ErrorBox(const std::string& text, bool owned) override {
    events_.push_back(std::string(owned ? "owned box " : "box ") + text);
  }

 private:
  Events& events_;
};

}  // namespace setup::testing
