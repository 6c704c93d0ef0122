// Free space of a volume, as the system reports it to the caller.
#pragma once
#include <cstdint>
#include <string>

namespace setup {

class DiskSpace {
 public:
  virtual ~DiskSpace() = default;
  // Free bytes available to the caller on the volume whose root is given: a drive root
  // ("C:\") or a network share's root ("\\server\share\"). -1 when the system cannot tell.
  virtual int64_t FreeBytes(const std::string& root) = 0;
};

}  // namespace setup
