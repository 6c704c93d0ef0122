// Queries about the target machine. Each is a thin wrapper over Windows calls; scripts
// compare the answers with fixed expectations, so the Windows implementation follows exact
// keys, values and conversions (see src/win32/system_info_win.cpp).
#pragma once
#include <cstdint>
#include <string>

#include "base/error.hpp"

namespace setup {

struct RegisteredUser {
  std::string owner;
  std::string organization;
};

struct SystemLanguage {
  uint32_t value = 0;  // language identifier (low 16 bits) and code page (high 16 bits)
  std::string name;
};

struct ColorDepth {
  uint64_t colours = 0;
  int bits = 0;
};

struct MemoryFigures {
  uint64_t physical = 0;
  uint64_t page_file = 0;
  uint64_t virtual_memory = 0;
};

struct FileVersionNumbers {
  uint16_t major = 0, minor = 0, release = 0, build = 0;
  uint32_t ms = 0, ls = 0;  // the two 32-bit version words
};

struct ScreenSize {
  int width = 0, height = 0;
};

struct OsVersion {
  uint32_t major = 0, minor = 0;
  int service_pack = 0;
};

class SystemInfo {
 public:
  virtual ~SystemInfo() = default;
  // True on the NT family of Windows, false on 95, 98 and Me: the one answer to that question.
  virtual bool IsNtFamily() = 0;
  virtual RegisteredUser GetRegisteredUser() = 0;
  // The long form of a path (see LongPathOf); its short form is FileSystem::ShortPath.
  virtual std::string GetLongPath(const std::string& path) = 0;
  // Throws Error with the system's text when the token query fails.
  virtual bool IsUserAdmin() = 0;
  virtual SystemLanguage GetSystemLanguage() = 0;
  virtual ColorDepth GetColorDepth() = 0;
  virtual std::string GetFirstCdromDrive() = 0;
  virtual std::string GetBootDir() = 0;
  virtual MemoryFigures GetMemoryStatus(bool total) = 0;
  // A special folder with trailing backslash in its ANSI form (support/system_path.hpp); ""
  // when the system has none. Throws UnusablePathError when the folder has no ANSI form.
  virtual std::string GetSpecialFolder(int csidl) = 0;
  virtual FileVersionNumbers GetFileVersionNumbers(const std::string& file) = 0;
  virtual ScreenSize GetScreenSize() = 0;
  // Throws ArgumentError when a "Service Pack " text does not end in a digit.
  virtual OsVersion GetOsVersion() = 0;
  // The Windows system folder, with trailing backslash (the Windows folder is
  // FileSystem::WindowsFolder).
  virtual std::string GetSystemFolder() = 0;
  // 8-bit text read in the system's ANSI code page, as UTF-16.
  virtual std::u16string AnsiToUtf16(const std::string& text) = 0;
  // The current local date and time as the user's locale writes them: its short date, a
  // space and its long time.
  virtual std::string LocalDateTime() = 0;
};

// Special folder numbers the system reads itself.
constexpr int kCsidlDesktop = 0x0000;
constexpr int kCsidlPersonal = 0x0005;
constexpr int kCsidlCommonDesktop = 0x0019;
constexpr int kCsidlProgramFiles = 0x0026;
constexpr int kCsidlProgramFilesCommon = 0x002B;

}  // namespace setup
