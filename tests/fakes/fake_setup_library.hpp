// The companion library for native tests. "Archives" are text: one "relative\\path|contents"
// line per file, or, when a test sets `archive`, the same entries whatever the archive file
// holds. Extraction writes the files below the destination with a progress report per entry,
// and fails while `failures` is above 0 (with `reason`) or for a line without "|".
#pragma once
#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/text.hpp"
#include "host_file_system.hpp"
#include "platform/setup_library.hpp"

namespace setup::testing {

class FakeSetupLibrary : public SetupLibrary {
 public:
  // `events`, when given, gets "extract ARCHIVE -> DESTINATION" for each call.
  explicit FakeSetupLibrary(HostFileSystem& files, std::vector<std::string>* events = nullptr)
      : files_(files), events_(events) {}
  FakeSetupLibrary(HostFileSystem& files, std::vector<std::string>& events) : FakeSetupLibrary(files, &events) {}

  int failures = 0;             // how many of the next calls fail
  std::string reason;           // what a failing call gives as its reason
  std::map<std::string, std::string> archive;  // entry name -> contents, instead of the file's lines
  std::vector<std::string> extracted;          // archives, in order
  // Runs after each progress report with the count `published` held before it.
  std::function<void(int)> after_progress;
  std::atomic<int>* published = nullptr;

  static std::string Archive(const std::vector<std::pair<std::string, std::string>>& entries) {
    std::string text;
    for (const auto& [path, contents] : entries) text += path + "|" + contents + "\n";
    return text;
  }

  bool ExtractArchive(const std::string& archive_path, const std::string& destination, std::string& why) override {
    return ExtractArchive(archive_path, destination, why, nullptr);
  }
  bool ExtractArchive(const std::string& archive_path, const std::string& destination, std::string& why,
                      const ExtractProgress& progress) override {
    extracted.push_back(archive_path);
    if (events_) events_->push_back("extract " + archive_path + " -> " + destination);
    if (failures > 0) {
      --failures;
      why = reason;
      return false;
    }
    std::vector<std::pair<std::string, std::string>> entries(archive.begin(), archive.end());
    if (archive.empty()) {
      std::string text;
      if (!files_.ReadFile(archive_path, text)) return false;
      for (const std::string& line : SplitLines(text)) {
        const size_t bar = line.find('|');
        if (bar == std::string::npos) return false;
        entries.emplace_back(line.substr(0, bar), line.substr(bar + 1));
      }
    }
    uint64_t done = 0;
    for (const auto& [name, contents] : entries) {
      const int before = published ? published->load() : 0;
      if (progress && !progress(name, done, entries.size())) return false;
      if (after_progress) after_progress(before);
      files_.MakeFile(destination + name, contents);
      ++done;
    }
    return true;
  }

 private:
  HostFileSystem& files_;
  std::vector<std::string>* events_;
};

}  // namespace setup::testing
