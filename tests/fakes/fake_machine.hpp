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

  RegisteredUser GetRegisteredUser() override { return user; }
  std::string GetLongPath(const std::string& p) override { return p; }
  std::string GetShortPath(const std::string& p) override { return p; }
  bool IsUserAdmin() override {
    if (admin_query_fails) throw std::runtime_error("Access is denied");
    return admin;
  }
  SystemLanguage GetSystemLanguage() override { return {}; }
  ColorDepth GetColorDepth() override { return {}; }
  std::string GetFirstCdromDrive() override { return ""; }
  std::string GetBootDir() override { return ""; }
  MemoryFigures GetMemoryStatus(bool) override { return {}; }
  std::string GetSpecialFolder(int csidl) override { return folders.count(csidl) ? folders[csidl] : ""; }
  FileVersionNumbers GetFileVersionNumbers(const std::string&) override { return {}; }
  ScreenSize GetScreenSize() override { return {}; }
  OsVersion GetOsVersion() override { return {}; }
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
  state.package_path = "C:\\Temp\\orv1\\setup.msi";
  state.data_dir = "C:\\pkg\\data\\";
  state.command_line = ParseCommandLine("setup.exe /s");
  return state;
}

}  // namespace setup::testing
