// In-memory registry, shell, session and user interface for native tests: they record
// what the core asked of them.
#pragma once
#include <atomic>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "platform/session.hpp"
#include "platform/registry.hpp"
#include "platform/shell.hpp"
#include "platform/ui.hpp"

namespace setup::testing {

// Key paths and value names compare ignoring letter case and a trailing backslash, as the
// registry does.
class FakeRegistry : public Registry {
 public:
  using Key = std::tuple<RegistryRoot, std::string, std::string>;  // root, key path, value name
  bool WriteString(RegistryRoot root, const std::string& key, const std::string& name,
                   const std::string& value) override;
  bool DeleteValue(RegistryRoot root, const std::string& key, const std::string& name) override;
  bool ReadValue(RegistryRoot root, const std::string& key, const std::string& name, RegistryValue& value) override;
  bool DeleteKeyTree(RegistryRoot root, const std::string& key) override;
  bool DeleteExistingValue(RegistryRoot root, const std::string& key, const std::string& name) override;

  // Test set-up: a key (and its parents) and a typed value.
  void MakeKey(RegistryRoot root, const std::string& key);
  void Put(RegistryRoot root, const std::string& key, const std::string& name, RegistryValue value);
  void PutDword(RegistryRoot root, const std::string& key, const std::string& name, uint32_t dword);
  bool HasKey(RegistryRoot root, const std::string& key) const;
  // The stored value's text, "" when absent.
  std::string Value(RegistryRoot root, const std::string& key, const std::string& name) const;

  std::map<Key, RegistryValue> values;
  std::set<std::pair<RegistryRoot, std::string>> keys;
  bool fail_writes = false;
};

class FakeShell : public Shell {
 public:
  void RequestRestart() override { ++restarts; }
  int restarts = 0;
};

class FakeUi : public Ui {
 public:
  struct Box {
    std::string title;
    std::string text;
    uintptr_t owner = 0;
  };
  void ErrorBox(const std::string& title, const std::string& text, uintptr_t owner) override {
    boxes.push_back({title, text, owner});
  }
  // Answers the folder prompt with the queued answers (false when none is left); `on_browse`
  // runs before each answer.
  bool BrowseForFolder(const std::string& caption, uintptr_t owner, std::string& folder) override {
    browse_captions.push_back(caption);
    if (on_browse) on_browse();
    if (browse_answers.empty()) return false;
    bool answer = browse_answers.front();
    browse_answers.erase(browse_answers.begin());
    if (answer && !browse_folders.empty()) {
      folder = browse_folders.front();
      browse_folders.erase(browse_folders.begin());
    }
    return answer;
  }
  void ProcessOneMessage() override { ++messages; }
  void WakeWaitingLoop() override { ++wakes; }
  std::vector<Box> boxes;
  std::vector<std::string> browse_captions;
  std::vector<bool> browse_answers;
  std::vector<std::string> browse_folders;  // the folder each accepted prompt gives, in order
  std::function<void()> on_browse;
  int messages = 0;
  std::atomic<int> wakes{0};
};

// A worker that counts the waits on it.
class FakeWorker : public Waitable {
 public:
  void Wait() override { ++waits; }
  int waits = 0;
};

// Programs, windows, plug-ins and the environment of a pretend session.
class FakeSession : public Session {
 public:
  struct Launch {
    std::string program, arguments;
    bool hidden = false, wait = false;
  };
  // Called on the worker thread; answers the exit code.
  std::function<int32_t(const Launch&)> run = [](const Launch&) { return 0; };
  int32_t RunProgram(const std::string& program, const std::string& arguments, bool hidden, bool wait) override {
    Launch launch{program, arguments, hidden, wait};
    launches.push_back(launch);
    return run(launch);
  }
  std::vector<TopWindow> TopLevelWindows() override { return windows; }
  void PostClose(uintptr_t window) override { closed.push_back(window); }
  // Plug-ins by library path; a path without an entry cannot be loaded, and one listed in
  // `other_architecture_libraries` is refused as built for another architecture.
  std::map<std::string, std::function<std::unique_ptr<PlugInEntry>()>> plugins;
  std::set<std::string> other_architecture_libraries;
  std::unique_ptr<PlugInEntry> LoadPlugIn(const std::string& path, bool& other_architecture) override {
    loaded.push_back(path);
    other_architecture = other_architecture_libraries.count(path) > 0;
    auto it = plugins.find(path);
    return it == plugins.end() || other_architecture ? nullptr : it->second();
  }
  std::map<std::string, std::string> environment;
  std::string ExpandEnvironment(const std::string& text) override;

  std::vector<Launch> launches;
  std::vector<TopWindow> windows;
  std::vector<uintptr_t> closed;
  std::vector<std::string> loaded;
};

}  // namespace setup::testing
