// The start-up windows and the companion library for native tests of the start-up sequence:
// both append what they were asked to one shared list of events, so a test sees the order.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "platform/file_system.hpp"
#include "platform/setup_library.hpp"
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

// Extracts by writing the entries of `archive` into the destination, or fails with `reason`.
class FakeSetupLibrary : public SetupLibrary {
 public:
  FakeSetupLibrary(FileSystem& files, Events& events) : files_(files), events_(events) {}
  bool ExtractArchive(const std::string& archive_path, const std::string& destination, std::string& why) override {
    events_.push_back("extract " + archive_path + " -> " + destination);
    if (!succeed) {
      why = reason;
      return false;
    }
    for (const auto& [name, contents] : archive)
      if (!files_.WriteFile(destination + name, contents)) return false;
    return true;
  }
  std::map<std::string, std::string> archive;  // entry name -> contents
  bool succeed = true;
  std::string reason;

 private:
  FileSystem& files_;
  Events& events_;
};

}  // namespace setup::testing
