// The host (POSIX) output target: UTF-8 names below a destination folder.
#pragma once
#include "extract.hpp"

namespace orv {

class HostTarget : public OutputTarget {
 public:
  explicit HostTarget(std::string destination);
  void MakeFolder(const std::u16string& relative) override;
  std::unique_ptr<OutFile> CreateFile(const std::u16string& relative, const Entry& entry) override;
  void FinishFolder(const std::u16string& relative, const Entry& entry) override;
  bool Progress(const std::u16string& relative, uint64_t done, uint64_t total) override;
  // Called with the UTF-8 name; return false to cancel.
  std::function<bool(const std::string&, uint64_t, uint64_t)> on_progress;

 private:
  std::string Full(const std::u16string& relative) const;
  std::string dest_;
};

}  // namespace orv
