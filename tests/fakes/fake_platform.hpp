// In-memory registry, shell and user interface for native tests: they record what the core
// asked of them.
#pragma once
#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "platform/registry.hpp"
#include "platform/shell.hpp"
#include "platform/ui.hpp"

namespace setup::testing {

class FakeRegistry : public Registry {
 public:
  using Key = std::tuple<RegistryRoot, std::string, std::string>;  // root, key path, value name
  bool WriteString(RegistryRoot root, const std::string& key, const std::string& name,
                   const std::string& value) override;
  bool DeleteValue(RegistryRoot root, const std::string& key, const std::string& name) override;
  // The stored value, "" when absent.
  std::string Value(RegistryRoot root, const std::string& key, const std::string& name) const;
  std::map<Key, std::string> values;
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
  };
  void ErrorBox(const std::string& title, const std::string& text) override { boxes.push_back({title, text}); }
  void ProcessOneMessage() override { ++messages; }
  std::vector<Box> boxes;
  int messages = 0;
};

// A worker that counts the waits on it.
class FakeWorker : public Waitable {
 public:
  void Wait() override { ++waits; }
  int waits = 0;
};

}  // namespace setup::testing
