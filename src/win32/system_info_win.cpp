#include "system_info_win.hpp"

#include <windows.h>
#include <shlobj.h>

#include <vector>

#include "base/error.hpp"
#include "base/path_text.hpp"
#include "file_system_win.hpp"
#include "support/system_info_rules.hpp"
#include "system_error_win.hpp"
#include "system_library_win.hpp"
#include "system_path_win.hpp"

namespace setup {

namespace {

// A string value of an HKEY_LOCAL_MACHINE key opened for reading; "" when missing.
std::string MachineString(const char* key_path, const char* value) {
  HKEY key;
  if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, key_path, 0, KEY_READ, &key) != ERROR_SUCCESS) return "";
  std::string result;
  DWORD type = 0, size = 0;
  // The first query only learns type and size, so that other types are refused before any data is
  // read.
  if (RegQueryValueExA(key, value, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ) && size > 0) {
    // The added zero ends the text even when the registry holds it without a terminator.
    std::vector<char> data(size + 1, 0);
    if (RegQueryValueExA(key, value, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) == ERROR_SUCCESS)
      result = data.data();
  }
  RegCloseKey(key);
  return result;
}

// A folder named by a string value of an HKEY_LOCAL_MACHINE key, read in its wide form and
// made ANSI as every system path is; "" when missing.
std::string MachineFolder(const wchar_t* key_path, const wchar_t* value) {
  HKEY key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key_path, 0, KEY_READ, &key) != ERROR_SUCCESS) return "";
  std::u16string folder;
  DWORD type = 0, size = 0;
  if (RegQueryValueExW(key, value, nullptr, &type, nullptr, &size) == ERROR_SUCCESS &&
      (type == REG_SZ || type == REG_EXPAND_SZ) && size > 0) {
    // The size is in bytes, the buffer in characters: 20 bytes give 10 characters and one more for
    // the terminating zero.
    std::vector<wchar_t> data(size / sizeof(wchar_t) + 1, 0);
    if (RegQueryValueExW(key, value, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &size) == ERROR_SUCCESS)
      folder = WideText(data.data());
  }
  RegCloseKey(key);
  return folder.empty() ? "" : AnsiPathOf(folder, "special folder");
}

using GetFileVersionInfoSizeFn = DWORD(WINAPI*)(LPCSTR, LPDWORD);
using GetFileVersionInfoFn = BOOL(WINAPI*)(LPCSTR, DWORD, DWORD, LPVOID);
using VerQueryValueFn = BOOL(WINAPI*)(LPCVOID, LPCSTR, LPVOID*, PUINT);

// The version resource of a file; empty when it has none.
std::vector<char> VersionResource(const std::string& file) {
  auto size_of = SystemFunction<GetFileVersionInfoSizeFn>("version.dll", "GetFileVersionInfoSizeA");
  auto read = SystemFunction<GetFileVersionInfoFn>("version.dll", "GetFileVersionInfoA");
  // A system without these functions is treated like a file without a version resource.
  if (!size_of || !read) return {};
  DWORD handle = 0;
  DWORD size = size_of(file.c_str(), &handle);
  if (size == 0) return {};
  std::vector<char> data(size);
  if (!read(file.c_str(), 0, size, data.data())) return {};
  return data;
}

// The pointer given back in value points into resource, so the vector must outlive its use. An
// empty resource or a zero length counts as not found.
bool QueryVersionValue(const std::vector<char>& resource, const char* sub_block, void** value, UINT* length) {
  auto query = SystemFunction<VerQueryValueFn>("version.dll", "VerQueryValueA");
  return query && !resource.empty() && query(resource.data(), sub_block, value, length) && *length > 0;
}

}  // namespace

bool Win32SystemInfo::IsNtFamily() {
  // The high bit of GetVersion is clear on the NT family.
  return (GetVersion() & 0x80000000u) == 0;
}

RegisteredUser Win32SystemInfo::GetRegisteredUser() {
  // The owner's names are under "Windows NT" on the NT family and under "Windows" elsewhere.
  const std::string key = std::string("SOFTWARE\\Microsoft\\") + (IsNtFamily() ? "Windows NT" : "Windows") + "\\CurrentVersion\\";
  return {MachineString(key.c_str(), "RegisteredOwner"), MachineString(key.c_str(), "RegisteredOrganization")};
}

std::string Win32SystemInfo::GetLongPath(const std::string& path) { return LongPathOf(SystemFileSystem(), path); }

bool Win32SystemInfo::IsUserAdmin() {
  if (!IsNtFamily()) return true;
  HANDLE token = nullptr;
  if (!OpenThreadToken(GetCurrentThread(), TOKEN_QUERY, TRUE, &token)) {
    if (GetLastError() != ERROR_NO_TOKEN) return false;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
  }
  SID_IDENTIFIER_AUTHORITY nt_authority = SECURITY_NT_AUTHORITY;
  PSID administrators = nullptr;
  if (!AllocateAndInitializeSid(&nt_authority, 2, SECURITY_BUILTIN_DOMAIN_RID, DOMAIN_ALIAS_RID_ADMINS, 0, 0, 0, 0,
                                0, 0, &administrators)) {
    CloseHandle(token);
    return false;
  }
  DWORD size = 0;
  GetTokenInformation(token, TokenGroups, nullptr, 0, &size);
  std::vector<char> buffer(size ? size : 1);
  const bool ok = GetTokenInformation(token, TokenGroups, buffer.data(), size, &size) != 0;
  const DWORD error = GetLastError();
  bool member = false;
  if (ok) {
    auto* groups = reinterpret_cast<TOKEN_GROUPS*>(buffer.data());
    for (DWORD i = 0; i < groups->GroupCount && !member; ++i) member = EqualSid(groups->Groups[i].Sid, administrators);
  }
  FreeSid(administrators);
  CloseHandle(token);
  if (!ok) throw Error(SystemErrorText(error));
  return member;
}

SystemLanguage Win32SystemInfo::GetSystemLanguage() {
  SystemLanguage language;
  // The system's language is taken from the translation entry of a program that comes with
  // Windows.
  const std::vector<char> resource = VersionResource(SystemFolderPath() + "winver.exe");
  void* value = nullptr;
  UINT length = 0;
  if (QueryVersionValue(resource, "\\VarFileInfo\\Translation", &value, &length) && length >= 4)
    language.value = *static_cast<const uint32_t*>(value);
  char name[MAX_PATH] = {};
  DWORD n = VerLanguageNameA(language.value, name, MAX_PATH);
  // When the buffer is too small, VerLanguageName returns the size it needs, not the length
  // written; the name is then left empty.
  language.name.assign(name, n < MAX_PATH ? n : 0);
  return language;
}

ColorDepth Win32SystemInfo::GetColorDepth() {
  ColorDepth depth;
  HDC dc = CreateDCA("DISPLAY", nullptr, nullptr, nullptr);
  // Without a display context the default figures are returned.
  if (!dc) return depth;
  depth.bits = GetDeviceCaps(dc, BITSPIXEL);
  DeleteDC(dc);
  // Shifting a 64-bit number by 64 or more is undefined, so such depths give 0. 16 bits give
  // 65536, and 32 bits give 4294967296, which needs the 64-bit type.
  depth.colours = depth.bits >= 64 ? 0 : (uint64_t{1} << depth.bits);
  return depth;
}

std::string Win32SystemInfo::GetFirstCdromDrive() {
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    // The drive is asked for as "D:" but returned as "D:\".
    const char root[] = {letter, ':', 0};
    if (GetDriveTypeA(root) == DRIVE_CDROM) return std::string(1, letter) + ":\\";
  }
  return "";
}

std::string Win32SystemInfo::GetBootDir() {
  return MachineString("SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Setup", "BootDir");
}

MemoryFigures Win32SystemInfo::GetMemoryStatus(bool total) {
  MEMORYSTATUS status{};
  status.dwLength = sizeof status;
  GlobalMemoryStatus(&status);
  // Both results list physical memory, page file and address space in that order, in bytes.
  if (total) return {status.dwTotalPhys, status.dwTotalPageFile, status.dwTotalVirtual};
  return {status.dwAvailPhys, status.dwAvailPageFile, status.dwAvailVirtual};
}

std::string Win32SystemInfo::GetSpecialFolder(int csidl) {
  LPITEMIDLIST items = nullptr;
  // The shell is asked first. Only the two program folders have a registry value to fall back on;
  // other folders give "" when the shell cannot name a path.
  if (SUCCEEDED(SHGetSpecialFolderLocation(GetDesktopWindow(), csidl, &items)) && items) {
    wchar_t path[MAX_PATH] = {};
    const bool ok = SHGetPathFromIDListW(items, path) != 0;
    // The item list belongs to the caller, so it is freed before either outcome is acted on.
    CoTaskMemFree(items);
    if (ok) return IncludeTrailingBackslash(AnsiPathOf(WideText(path), "special folder"));
  }
  const wchar_t* value = csidl == kCsidlProgramFiles         ? L"ProgramFilesDir"
                         : csidl == kCsidlProgramFilesCommon ? L"CommonFilesDir"
                                                             : nullptr;
  if (!value) return "";
  return IncludeTrailingBackslash(MachineFolder(L"SOFTWARE\\Microsoft\\Windows\\CurrentVersion", value));
}

FileVersionNumbers Win32SystemInfo::GetFileVersionNumbers(const std::string& file) {
  const std::vector<char> resource = VersionResource(file);
  void* value = nullptr;
  UINT length = 0;
  // The sub-block "\" is the fixed part of the resource. The length is checked before the
  // structure is read, and a file without it gives the default numbers.
  if (!QueryVersionValue(resource, "\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO)) return {};
  const auto* info = static_cast<const VS_FIXEDFILEINFO*>(value);
  // Each half packs two 16-bit numbers: 5.1.2600.0 is 0x00050001 and 0x0A280000.
  return SplitFileVersion(info->dwFileVersionMS, info->dwFileVersionLS);
}

ScreenSize Win32SystemInfo::GetScreenSize() { return {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}; }

OsVersion Win32SystemInfo::GetOsVersion() {
  OSVERSIONINFOA info{};
  // GetVersionEx reads this size to learn which structure it was given, so it must be set before
  // the call.
  info.dwOSVersionInfoSize = sizeof info;  // the 148-byte structure
  GetVersionExA(&info);
  OsVersion v;
  v.major = info.dwMajorVersion;
  v.minor = AdjustedMinorVersion(IsNtFamily(), info.dwMajorVersion, info.dwMinorVersion, info.dwBuildNumber);
  v.service_pack = ServicePackFromCsd(info.szCSDVersion);
  return v;
}

std::string Win32SystemInfo::GetSystemFolder() { return SystemFolderPath(); }

std::u16string Win32SystemInfo::AnsiToUtf16(const std::string& text) {
  // MultiByteToWideChar rejects a length of 0, so empty text is answered here.
  if (text.empty()) return u"";
  const int length = static_cast<int>(text.size());
  // The first call counts the characters and the second converts them. With an explicit length no
  // terminator is added or needed, and zeros inside the text are kept.
  const int chars = MultiByteToWideChar(CP_ACP, 0, text.data(), length, nullptr, 0);
  if (chars <= 0) return u"";
  std::vector<wchar_t> wide(static_cast<size_t>(chars));
  MultiByteToWideChar(CP_ACP, 0, text.data(), length, wide.data(), chars);
  return WideText(wide.data(), static_cast<size_t>(chars));
}

std::string Win32SystemInfo::LocalDateTime() {
  // The buffers start zeroed, so a part that cannot be formatted is left empty and the space
  // between the two remains.
  char date[128] = {}, time[128] = {};
  // Null in place of a time means the current local one, and null in place of a picture means the
  // user's regional format.
  GetDateFormatA(LOCALE_USER_DEFAULT, DATE_SHORTDATE, nullptr, nullptr, date, sizeof date);
  GetTimeFormatA(LOCALE_USER_DEFAULT, 0, nullptr, nullptr, time, sizeof time);
  return std::string(date) + " " + time;
}

SystemInfo& SystemInformation() {
  // Built at the first call and shared by all callers afterwards, so the returned reference stays
  // valid while the program runs.
  static Win32SystemInfo info;
  return info;
}

}  // namespace setup
