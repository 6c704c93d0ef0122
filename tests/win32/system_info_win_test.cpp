// The system information queries against Wine's real registry, file system and shell.
#include <windows.h>

#include <gtest/gtest.h>

#include <regex>

#include "base/path_text.hpp"
#include "file_system_win.hpp"
#include "support/file_utils.hpp"
#include "system_info_win.hpp"

namespace setup {
namespace {

bool SameTextIgnoringCaseOfLong(const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()) == 0; }

void SetMachineString(const char* key_path, const char* name, const char* value) {
  HKEY key;
  ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, key_path, 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value), static_cast<DWORD>(strlen(value) + 1));
  RegCloseKey(key);
}

TEST(Win32SystemInfo, RegisteredUserComesFromTheNtKey) {
  const char* key = "SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion";
  SetMachineString(key, "RegisteredOwner", "Test Owner");
  SetMachineString(key, "RegisteredOrganization", "Test Organisation");
  const RegisteredUser user = SystemInformation().GetRegisteredUser();
  EXPECT_EQ(user.owner, "Test Owner");
  EXPECT_EQ(user.organization, "Test Organisation");
}

// The long form comes from the system information, the short form from the file system.
TEST(Win32SystemInfo, LongAndShortPaths) {
  const std::string root = TempFolderPath() + "Long Folder Name " + std::to_string(GetCurrentProcessId());
  FileSystem& files = SystemFileSystem();
  ASSERT_TRUE(ForceFolders(files, root + "\\Another Long Name"));
  SystemInfo& info = SystemInformation();
  const std::string short_form = files.ShortPath(root + "\\Another Long Name");
  ASSERT_FALSE(short_form.empty());
  EXPECT_NE(short_form, root + "\\Another Long Name");
  EXPECT_TRUE(SameTextIgnoringCaseOfLong(info.GetLongPath(short_form), root + "\\Another Long Name"));
  EXPECT_EQ(info.GetLongPath(root + "\\missing\\below"), info.GetLongPath(root) + "\\\\");
  EXPECT_EQ(files.ShortPath(root + "\\does not exist"), "");
  RemoveDirectoryA((root + "\\Another Long Name").c_str());
  RemoveDirectoryA(root.c_str());
}

TEST(Win32SystemInfo, FoldersAndVersions) {
  SystemInfo& info = SystemInformation();
  const std::string program_files = info.GetSpecialFolder(0x26);
  EXPECT_FALSE(program_files.empty());
  EXPECT_EQ(program_files.back(), '\\');
  EXPECT_EQ(info.GetSpecialFolder(0x7777), "");
  char windows[MAX_PATH] = {};
  GetWindowsDirectoryA(windows, MAX_PATH);
  EXPECT_EQ(SystemFileSystem().WindowsFolder(), IncludeTrailingBackslash(windows));

  EXPECT_TRUE(info.IsNtFamily());
  const OsVersion os = info.GetOsVersion();
  EXPECT_GE(os.major, 5u);
  const FileVersionNumbers kernel = info.GetFileVersionNumbers(SystemFolderPath() + "kernel32.dll");
  EXPECT_GT(kernel.major, 0);
  EXPECT_EQ(kernel.ms >> 16, kernel.major);
  const FileVersionNumbers none = info.GetFileVersionNumbers(TempFolderPath() + "no-such-file.dll");
  EXPECT_EQ(none.ms, 0u);
  EXPECT_EQ(none.major, 0);
  EXPECT_NE(info.GetSystemLanguage().value, 0u);
  EXPECT_FALSE(info.GetSystemLanguage().name.empty());
}

TEST(Win32SystemInfo, MachineFigures) {
  SystemInfo& info = SystemInformation();
  const MemoryFigures total = info.GetMemoryStatus(true), available = info.GetMemoryStatus(false);
  EXPECT_GT(total.physical, 0u);
  EXPECT_LE(available.physical, total.physical);
  const ColorDepth depth = info.GetColorDepth();
  EXPECT_GT(depth.bits, 0);
  EXPECT_EQ(depth.colours, uint64_t{1} << depth.bits);
  EXPECT_TRUE(info.IsUserAdmin());  // Wine runs every program as an administrator
  const std::string cdrom = info.GetFirstCdromDrive();
  if (!cdrom.empty()) EXPECT_EQ(GetDriveTypeA(cdrom.c_str()), static_cast<UINT>(DRIVE_CDROM));
}

// The user's own short date and long time formats, set as the control panel sets them (and
// put back afterwards), shape the date and time; the C library's "%x %X" would not follow them.
TEST(Win32SystemInfo, LocalDateTimeFollowsTheUsersFormats) {
  struct Saved {
    LCTYPE type;
    char value[128] = {};
  } saved[] = {{LOCALE_SSHORTDATE}, {LOCALE_STIMEFORMAT}};
  for (Saved& s : saved) ASSERT_GT(GetLocaleInfoA(LOCALE_USER_DEFAULT, s.type, s.value, sizeof s.value), 0);
  ASSERT_TRUE(SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_SSHORTDATE, "yyyy-MM-dd"));
  ASSERT_TRUE(SetLocaleInfoA(LOCALE_USER_DEFAULT, LOCALE_STIMEFORMAT, "HH.mm.ss"));
  const std::string now = SystemInformation().LocalDateTime();
  for (const Saved& s : saved) SetLocaleInfoA(LOCALE_USER_DEFAULT, s.type, s.value);
  EXPECT_TRUE(std::regex_match(now, std::regex("[0-9]{4}-[0-9]{2}-[0-9]{2} [0-9]{2}\\.[0-9]{2}\\.[0-9]{2}"))) << now;
}

// 8-bit text is read in the system code page (Windows-1252 in the test prefix): 0x99 and 0x80
// are the trade mark and euro signs there.
TEST(Win32SystemInfo, AnsiTextIsReadInTheSystemCodePage) {
  ASSERT_EQ(GetACP(), 1252u);
  EXPECT_EQ(SystemInformation().AnsiToUtf16("Corvane\x99 \x80\xE9"), u"Corvane\u2122 \u20AC\u00E9");
  EXPECT_EQ(SystemInformation().AnsiToUtf16(""), u"");
}

}  // namespace
}  // namespace setup
