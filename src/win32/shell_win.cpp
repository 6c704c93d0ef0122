#include "shell_win.hpp"
#include "system_info_win.hpp"

namespace setup {

namespace {

// Enables the shutdown privilege of the process token when it can be looked up.
void EnableShutdownPrivilege() {
  HANDLE token = nullptr;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES | TOKEN_QUERY, &token)) return;
  TOKEN_PRIVILEGES privileges{};
  if (LookupPrivilegeValueA(nullptr, "SeShutdownPrivilege", &privileges.Privileges[0].Luid)) {
    privileges.PrivilegeCount = 1;
    privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
    AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr);
  }
  CloseHandle(token);
}

}  // namespace

void Win32Shell::RequestRestart() {
  if (SystemInformation().IsNtFamily()) EnableShutdownPrivilege();
  ExitWindowsEx(EWX_REBOOT, 0);
}

}  // namespace setup
