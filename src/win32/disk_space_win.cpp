#include "disk_space_win.hpp"

#include <windows.h>

namespace setup {

int64_t Win32DiskSpace::FreeBytes(const std::string& root) {
  ULARGE_INTEGER available, total, free;
  // No "insert a disk" box for an empty drive: it simply cannot tell.
  const UINT old_mode = SetErrorMode(SEM_FAILCRITICALERRORS);
  const BOOL ok = GetDiskFreeSpaceExA(root.c_str(), &available, &total, &free);
  SetErrorMode(old_mode);
  return ok ? static_cast<int64_t>(available.QuadPart) : -1;
}

}  // namespace setup
