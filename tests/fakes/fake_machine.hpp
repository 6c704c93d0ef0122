// System information and Windows Installer answers for native tests.
#pragma once
#include <map>
#include <stdexcept>
#include <string>

#include "platform/installer_api.hpp"
#include "platform/system_info.hpp"
#include "startup/startup_sequence.hpp"

namespace setup::testing {

class FakeSystemInfo : public SystemInfo {
 public:
  std::map<int, std::string> folders = {{kCsidlDesktop, "C:\\Users\\ann\\Desktop\\"},
                                        {kCsidlCommonDesktop, "C:\\Users\\Public\\Desktop\\"},
                                        {kCsidlPersonal, "C:\\Users\\ann\\Documents\\"},
                                        {kCsidlProgramFiles, "C:\\Program Files\\"},
                                        {kCsidlProgramFilesCommon, "C:\\Program Files\\Common Files"}};
  RegisteredUser user = {"Ann Owner", "Ann Corp"};
  bool admin = true;
  bool admin_query_fails = false;

  SystemLanguage language = {0x04E40409, "English (United States)"};
  ColorDepth depth = {uint64_t{1} << 32, 32};
  std::string cdrom, boot_dir;
  MemoryFigures memory = {uint64_t{4096} << 20, 0, 0};
  std::map<std::string, FileVersionNumbers> versions;  // by path
  ScreenSize screen = {1024, 768};
  bool nt_family = true;
  OsVersion os = {6, 1, 1};
  std::string system_folder = "C:\\WINDOWS\\system32\\";
  std::map<std::string, std::string> long_paths;  // by path; others unchanged

  bool IsNtFamily() override { return nt_family; }
  RegisteredUser GetRegisteredUser() override { return user; }
  std::string GetLongPath(const std::string& p) override { return long_paths.count(p) ? long_paths[p] : p; }
  bool IsUserAdmin() override {
    if (admin_query_fails) throw std::runtime_error("Access is denied");
    return admin;
  }
  SystemLanguage GetSystemLanguage() override { return language; }
  ColorDepth GetColorDepth() override { return depth; }
  std::string GetFirstCdromDrive() override { return cdrom; }
  std::string GetBootDir() override { return boot_dir; }
  MemoryFigures GetMemoryStatus(bool) override { return memory; }
  std::string GetSpecialFolder(int csidl) override { return folders.count(csidl) ? folders[csidl] : ""; }
  FileVersionNumbers GetFileVersionNumbers(const std::string& file) override {
    return versions.count(file) ? versions[file] : FileVersionNumbers{};
  }
  ScreenSize GetScreenSize() override { return screen; }
  OsVersion GetOsVersion() override { return os; }
  std::string GetSystemFolder() override { return system_folder; }
};

class FakeInstaller : public InstallerApi {
 public:
  int state = 2;  // unknown product
  std::string package_code;
  bool info_fails = false;
  bool missing = false;
  int QueryProductState(const std::string&) override {
    if (missing) throw std::runtime_error("no installer");
    return state;
  }
  bool GetProductInfo(const std::string&, const std::string& property, std::string& value) override {
    if (info_fails || property != "PackageCode") return false;
    value = package_code;
    return true;
  }
};

// What start-up establishes for a silent run of C:\pkg\setup.exe with TEMP C:\Temp\ and
// support folder C:\Temp\orv1\ (the package copy at C:\Temp\orv1\setup.msi).
inline StartupState SampleStartupState() {
  StartupState state;
  state.exe_path = "C:\\pkg\\setup.exe";
  state.exe_dir = "C:\\pkg\\";
  state.base = "setup";
  state.temp = "C:\\Temp\\";
  state.support_dir = "C:\\Temp\\orv1\\";
  state.msi_file = "C:\\Temp\\orv1\\setup.msi";
  state.data_dir = "C:\\pkg\\data\\";
  state.command_line = ParseCommandLine("setup.exe /s");
  return state;
}

}  // namespace setup::testing
