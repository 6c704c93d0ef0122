// System information and Windows Installer answers for native tests.
#pragma once
#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/installer_api.hpp"
#include "platform/system_info.hpp"
#include "startup/startup_sequence.hpp"

namespace setup::testing {

// Each query answers straight from a public field, so a test changes the field and the next call
// sees it. Only the path, folder and version lookups and the code page conversion do more than
// return a field.
class FakeSystemInfo : public SystemInfo {
 public:
  // The Common Files entry has no trailing backslash while the others do, so a caller that joins
  // paths has to cope with both forms.
  std::map<int, std::string> folders = {{kCsidlDesktop, "C:\\Users\\ann\\Desktop\\"},
                                        {kCsidlCommonDesktop, "C:\\Users\\Public\\Desktop\\"},
                                        {kCsidlPersonal, "C:\\Users\\ann\\Documents\\"},
                                        {kCsidlProgramFiles, "C:\\Program Files\\"},
                                        {kCsidlProgramFilesCommon, "C:\\Program Files\\Common Files"}};
  RegisteredUser user = {"Ann Owner", "Ann Corp"};
  bool admin = true;
  bool admin_query_fails = false;

  SystemLanguage language = {0x04E40409, "English (United States)"};
  // The shift is done in 64 bits because 2 to the power 32 does not fit a 32-bit integer.
  ColorDepth depth = {uint64_t{1} << 32, 32};
  std::string cdrom, boot_dir;
  // 4096 shifted left by 20 is 4294967296, one more than a 32-bit unsigned value can hold, so the
  // figure also exercises callers that narrow it.
  MemoryFigures memory = {uint64_t{4096} << 20, 0, 0};
  std::map<std::string, FileVersionNumbers> versions;  // by path
  ScreenSize screen = {1024, 768};
  bool nt_family = true;
  OsVersion os = {6, 1, 1};
  std::string system_folder = "C:\\WINDOWS\\system32\\";
  std::map<std::string, std::string> long_paths;  // by path; others unchanged

  bool IsNtFamily() override { return nt_family; }
  RegisteredUser GetRegisteredUser() override { return user; }
  // The count test comes first because operator[] alone would insert an empty path for an unknown
  // one. Paths must match the map key exactly, letter case included.
  std::string GetLongPath(const std::string& p) override { return long_paths.count(p) ? long_paths[p] : p; }
  bool IsUserAdmin() override {
    // The failure flag wins over `admin`, whatever that holds.
    if (admin_query_fails) throw std::runtime_error("Access is denied");
    return admin;
  }
  SystemLanguage GetSystemLanguage() override { return language; }
  ColorDepth GetColorDepth() override { return depth; }
  std::string GetFirstCdromDrive() override { return cdrom; }
  std::string GetBootDir() override { return boot_dir; }
  MemoryFigures GetMemoryStatus(bool) override { return memory; }
  // A folder that is not listed gives an empty string, so erasing an entry plays a system without
  // that folder.
  std::string GetSpecialFolder(int csidl) override { return folders.count(csidl) ? folders[csidl] : ""; }
  FileVersionNumbers GetFileVersionNumbers(const std::string& file) override {
    return versions.count(file) ? versions[file] : FileVersionNumbers{};
  }
  ScreenSize GetScreenSize() override { return screen; }
  OsVersion GetOsVersion() override { return os; }
  std::string GetSystemFolder() override { return system_folder; }

  // The Western European code page (Windows-1252): its bytes 0x80 to 0x9F are not the
  // characters of the same number.
  std::u16string AnsiToUtf16(const std::string& text) override {
    // Entry i belongs to byte 0x80 + i, so the order must not change. The bytes 0x81, 0x8D, 0x8F,
    // 0x90 and 0x9D keep their own value.
    static const char16_t k80To9F[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                         0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                         0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                         0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};
    std::u16string wide;
    // The unsigned loop variable matters: as a signed char, 0x85 would be negative and miss the
    // range test. Here 0x85 takes entry 5, 0x2026, while 0xE9 lies outside the table and becomes
    // 0x00E9.
    for (unsigned char c : text) wide += c >= 0x80 && c <= 0x9F ? k80To9F[c - 0x80] : static_cast<char16_t>(c);
    return wide;
  }
  std::string date_time = "31.12.2024 23:59:58";
  std::string LocalDateTime() override { return date_time; }
};

// Windows Installer for native tests: packages are Property tables in memory (a package
// that is not listed cannot be opened), installations and removals are recorded, and a
// test can play installer messages to the handler from inside the installation.
class FakeInstaller : public InstallerApi {
 public:
  int state = 2;  // unknown product
  std::string package_code;
  bool info_fails = false;
  // Makes QueryProductState, OpenDatabaseTransacted and InstallProduct throw; the other methods do
  // not look at it.
  bool missing = false;
  int QueryProductState(const std::string&) override {
    if (missing) throw std::runtime_error("no installer");
    return state;
  }
  bool GetProductInfo(const std::string&, const std::string& property, std::string& value) override {
    // On failure `value` is left as the caller passed it.
    if (info_fails || property != "PackageCode") return false;
    value = package_code;
    return true;
  }

  // Property tables by package path.
  std::map<std::string, std::map<std::string, std::string>> packages;
  unsigned commit_result = 0;
  unsigned OpenDatabaseTransacted(const std::string& path, MsiHandle& database) override {
    // Logged before the checks, so attempts that throw or fail appear in `calls` too.
    calls.push_back("OpenDatabase " + path);
    if (missing) throw std::runtime_error("no installer");
    if (!packages.count(path)) return 110;  // ERROR_OPEN_FAILED
    database = NewHandle();
    // The handle gets its own copy of the table. Edits through views stay in that copy until
    // CommitDatabase, so closing without a commit discards them.
    databases[database] = {path, packages[path]};
    return 0;
  }
  unsigned OpenView(MsiHandle database, const std::string& query, MsiHandle& view) override {
    if (!databases.count(database)) return 6;  // ERROR_INVALID_HANDLE
    view = NewHandle();
    views[view] = {database, query};
    return 0;
  }
  // The SQL is not parsed: only its first word, in capitals, picks the operation. The parameter
  // order differs, INSERT taking name then value and UPDATE taking value then name.
  unsigned ExecuteView(MsiHandle view, const std::vector<std::string>& p) override {
    auto it = views.find(view);
    if (it == views.end() || p.size() != 2) return 6;
    auto& table = databases[it->second.first].second;
    const std::string& query = it->second.second;
    if (query.rfind("INSERT", 0) == 0) {
      if (table.count(p[0])) return 1627;  // ERROR_FUNCTION_FAILED: the row exists
      table[p[0]] = p[1];
      return 0;
    }
    if (query.rfind("UPDATE", 0) == 0) {
      // An UPDATE that matches no row still succeeds and adds nothing, as in SQL.
      if (table.count(p[1])) table[p[1]] = p[0];
      return 0;
    }
    return 1627;
  }
  // Only checks the handle; the view is forgotten in CloseHandle.
  unsigned CloseView(MsiHandle view) override { return views.count(view) ? 0 : 6; }
  unsigned CommitDatabase(MsiHandle database) override {
    calls.push_back("Commit");
    // A forced failure returns before the copy back, so `packages` keeps the old table.
    if (commit_result != 0) return commit_result;
    auto it = databases.find(database);
    if (it == databases.end()) return 6;
    packages[it->second.first] = it->second.second;
    return 0;
  }
  unsigned CloseHandle(MsiHandle handle) override {
    // Databases and views draw their handles from one counter, so a number is in at most one of
    // the maps and erasing from both is harmless. Unknown handles also give 0.
    views.erase(handle);
    databases.erase(handle);
    return 0;
  }

  InstallerMessageSink* sink = nullptr;
  uint32_t filter = 0;
  uint32_t ui_level = 0;
  void SetInternalUI(uint32_t level) override { ui_level = level; }
  void SetExternalUI(InstallerMessageSink* s, uint32_t f) override {
    sink = s;
    filter = f;
    calls.push_back(s ? "SetExternalUI" : "ClearExternalUI");
  }
  std::string log_path;
  uint32_t log_mode = 0, log_attributes = 0;
  unsigned EnableLog(uint32_t mode, const std::string& path, uint32_t attributes) override {
    log_mode = mode;
    log_path = path;
    log_attributes = attributes;
    return 0;
  }

  // Installations: the package and command line of each; `during_install` runs inside (on the
  // installer thread) with the handler, and its result (or `install_result`) is returned.
  std::vector<std::pair<std::string, std::string>> installs;
  unsigned install_result = 0;
  std::function<unsigned(InstallerMessageSink&)> during_install;
  std::vector<int> answers;  // what the handler answered to Play
  // Call it only while a sink is set, normally from `during_install`. The message reaches the
  // handler whatever `filter` says.
  int Play(uint32_t type, const std::string& text) {
    const int answer = sink->OnInstallerMessage(type, text.c_str());
    answers.push_back(answer);
    return answer;
  }
  unsigned InstallProduct(const std::string& package, const std::string& command_line) override {
    if (missing) throw std::runtime_error("no installer");
    // Recorded before the callback runs, so `during_install` already finds its own installation at
    // the end of the list.
    installs.emplace_back(package, command_line);
    if (during_install) return during_install(*sink);
    return install_result;
  }

  // Removals: the package, the properties set and the actions done.
  std::vector<std::string> opened_packages;
  std::vector<std::pair<std::string, std::string>> removal_properties;
  std::vector<std::string> actions;
  unsigned action_result = 0;
  bool reboot_at_end = false;
  unsigned OpenPackage(const std::string& package, MsiHandle& handle) override {
    opened_packages.push_back(package);
    handle = NewHandle();
    return 0;
  }
  std::map<std::string, unsigned> property_results;  // by name; others are set
  unsigned SetProperty(MsiHandle, const std::string& name, const std::string& value) override {
    // Recorded even when `property_results` makes the call fail.
    removal_properties.emplace_back(name, value);
    return property_results.count(name) ? property_results[name] : 0;
  }
  unsigned DoAction(MsiHandle, const std::string& action) override {
    actions.push_back(action);
    // Shares the callback with InstallProduct, so a sink must be set here as well; `action_result`
    // counts only when there is no callback.
    if (during_install) return during_install(*sink);
    return action_result;
  }
  bool GetMode(MsiHandle, int mode) override { return reboot_at_end && mode == 6; }

  std::map<unsigned, std::string> error_texts;
  std::string SystemErrorText(unsigned code) override {
    auto it = error_texts.find(code);
    return it == error_texts.end() ? "" : it->second;
  }

  // Holds only database openings, commits and changes of the external handler, in call order;
  // installations and removals have their own lists.
  std::vector<std::string> calls;

 private:
  // Incrementing first makes 1 the first handle, so 0 is not given out as a valid one.
  MsiHandle NewHandle() { return ++last_handle_; }
  MsiHandle last_handle_ = 0;
  // Handle to package path and working copy of its Property table.
  std::map<MsiHandle, std::pair<std::string, std::map<std::string, std::string>>> databases;
  // Handle to the database it was opened on and its query text.
  std::map<MsiHandle, std::pair<MsiHandle, std::string>> views;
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
