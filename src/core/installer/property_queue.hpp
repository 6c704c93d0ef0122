// The installer property queue: (name, value) pairs that the installer run writes into the
// package's Property table before it starts Windows Installer, and then empties. A name
// queued twice is written twice, so the later value wins.
#pragma once
#include <string>
#include <vector>

#include "platform/installer_api.hpp"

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
  bool Empty() const { return items_.empty(); }
  void Clear() { items_.clear(); }

 private:
  std::vector<InstallerProperty> items_;
};

// The two statements that write one pair: the insert fails when the row exists, and the
// update then sets its value.
inline constexpr const char* kInsertPropertyQuery = "INSERT INTO `Property` (`Property`, `Value`) VALUES (?, ?)";
inline constexpr const char* kUpdatePropertyQuery = "UPDATE `Property` SET `Value` = ? WHERE `Property` = ?";

// Writes the queued pairs into the package's Property table in queue order (for each pair the
// insert with (name, value), then the update with (value, name)), commits, and empties the
// queue. An empty queue leaves the package alone. False with `error` when the package cannot
// be opened, a pair can be neither inserted nor updated, or the commit fails: the package
// then lacks the script's decisions (the queue is emptied all the same).
bool ApplyQueuedProperties(InstallerApi& installer, InstallerPropertyQueue& queue, const std::string& package,
                           std::string& error);

// `what` followed by the installer's code and the system's text for it: "WHAT (error N: TEXT)".
std::string DescribedInstallerError(InstallerApi& installer, const std::string& what, unsigned code);

}  // namespace setup
