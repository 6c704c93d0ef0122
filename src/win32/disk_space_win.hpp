// Free space of a drive or network share, asked of the system.
#pragma once
#include "platform/disk_space.hpp"

namespace setup {

class Win32DiskSpace : public DiskSpace {
 public:
  int64_t FreeBytes(const std::string& root) override;
};

}  // namespace setup
