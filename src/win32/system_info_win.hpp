// The system information queries on Win32.
#pragma once
#include "platform/system_info.hpp"

namespace setup {

// Has no data members, so an object carries no state of its own from one call to the next; callers
// reach it as a SystemInfo through SystemInformation(). Marking each method override makes a
// signature that drifts from the base a compile error instead of a separate new method.
class Win32SystemInfo : public SystemInfo {
 public:
  bool IsNtFamily() override;
  RegisteredUser GetRegisteredUser() override;
  std::string GetLongPath(const std::string& path) override;
  bool IsUserAdmin() override;
  SystemLanguage GetSystemLanguage() override;
  ColorDepth GetColorDepth() override;
  std::string GetFirstCdromDrive() override;
  std::string GetBootDir() override;
  MemoryFigures GetMemoryStatus(bool total) override;
  std::string GetSpecialFolder(int csidl) override;
  FileVersionNumbers GetFileVersionNumbers(const std::string& file) override;
  ScreenSize GetScreenSize() override;
  OsVersion GetOsVersion() override;
  std::string GetSystemFolder() override;
  std::u16string AnsiToUtf16(const std::string& text) override;
  std::string LocalDateTime() override;
};

// The process-wide Win32 system information.
SystemInfo& SystemInformation();

}  // namespace setup
