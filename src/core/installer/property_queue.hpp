// The installer property queue: (name, value) pairs that the installer run writes into the
// package's Property table before it starts Windows Installer, and then empties. A name
// queued twice is written twice, so the later value wins.
#pragma once
#include <string>
#include <vector>

namespace setup {

struct InstallerProperty {
  std::string name;
  std::string value;
};

class InstallerPropertyQueue {
 public:
  void QueueInstallerProperty(std::string name, std::string value) {
    items_.push_back({std::move(name), std::move(value)});
  }
  const std::vector<InstallerProperty>& Items() const { return items_; }
  void Clear() { items_.clear(); }

 private:
  std::vector<InstallerProperty> items_;
};

}  // namespace setup
