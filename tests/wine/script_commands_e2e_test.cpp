// Script commands carried out by the real stub under Wine: the query commands against the
// prefix's machine, "Delete Registry", "Run Program" and "Terminate Program" against real
// processes and windows, and plug-in statements calling the sample plug-in.
//
// Every script writes NAME=VALUE lines into EXEDIR\results.txt, which the test reads back.
// The expected values come from what the test prepared (registry values, files, windows)
// or from what the prefix is known to hold, never from the stub's own code.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <map>
#include <optional>
#include <regex>
#include <sstream>
#include <thread>

#include "wine_harness.hpp"

namespace setup::wine {
namespace {

namespace fs = std::filesystem;

const std::string kPid = std::to_string(getpid());

// ---- Scripts --------------------------------------------------------------------------------

// A script source built statement by statement, with lines that write variables into
// EXEDIR\results.txt.
class Script {
 public:
  Script() {
    text_ = "product-code: {6A1E2B3C-4D5E-4F60-8172-93A4B5C6D7E8}\n"
            "revision-code: {7B2F3C4D-5E6F-4071-8283-A4B5C6D7E8F9}\n"
            "title: Script Commands\n";
  }

  // A directive line before the statements (e.g. "plugin: NAME").
  Script& Directive(const std::string& line) {
    text_.insert(0, line + "\n");
    return *this;
  }

  Script& Add(const std::string& command, const std::vector<std::string>& params = {}) {
    text_ += "statement: " + command + "\n";
    for (const std::string& p : params) text_ += p.empty() ? "  |\n" : "  | " + p + "\n";
    return *this;
  }

  Script& Set(const std::string& name, const std::string& value) { return Add("Set Variable", {name, value}); }

  // Appends "NAME=value of NAME" to the results file.
  Script& Record(const std::string& name) { return RecordText(name, "$" + name + "$"); }
  Script& RecordText(const std::string& name, const std::string& text) {
    return Add("Write to Text File", {"$EXEDIR$results.txt", name + "=" + text, "FALSE"});
  }

  // Records NAME and remembers the value the test expects for it.
  Script& Expect(const std::string& name, const std::string& value) {
    expected_.emplace_back(name, value);
    return Record(name);
  }

  const std::string& Text() const { return text_; }
  const std::vector<std::pair<std::string, std::string>>& Expected() const { return expected_; }

 private:
  std::string text_;
  std::vector<std::pair<std::string, std::string>> expected_;
};

// The value for `name`, or a marker that names it as missing.
std::string At(const Values& values, const std::string& name) {
  auto it = values.find(name);
  return it == values.end() ? "<" + name + " not written>" : it->second;
}

void ExpectWritten(const Script& script, const Values& values) {
  for (const auto& [name, value] : script.Expected()) EXPECT_EQ(At(values, name), value) << name;
}

// Waits up to `seconds` for a host file to exist.
bool WaitForFile(const fs::path& file, int seconds) { return WaitUntil([&] { return fs::exists(file); }, seconds); }


// ---- The prefix's registry through its own reg.exe ------------------------------------------




// A registry key named as reg.exe names it ("HKCU\\Software\\..."), removed with its subkeys
// before use and when the object goes.
class ScratchKey {
 public:
  explicit ScratchKey(std::string root_and_path) : key_(std::move(root_and_path)) { Reg({"delete", key_, "/f"}); }
  ~ScratchKey() { Reg({"delete", key_, "/f"}); }
  const std::string& Key() const { return key_; }
  std::string operator/(const std::string& sub) const { return key_ + "\\" + sub; }

 private:
  std::string key_;
};

// ---- The fixture ----------------------------------------------------------------------------

class ScriptCommands : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(RegKeyExists("HKCU\\Software")) << "the Wine prefix does not answer";
    before_ = SupportFolders();
    // Every package needs an installer package; the demo product's serves runs that install
    // nothing.
    spec_.wxs = fs::path(SOURCE_DIR) / "samples/demo/product.wxs";
  }
  void TearDown() override { EXPECT_EQ(SupportFolders(), before_) << "a support folder was left behind"; }

  // Builds the package in folder `name`, copies `extra` files beside setup.exe, runs it
  // silently and returns what the script wrote.
  Values Run(const std::string& name, const Script& script, const std::vector<fs::path>& extra = {}) {
    spec_.script = script.Text();
    const fs::path exe = BuildPackage(work_ / name, spec_);
    for (const fs::path& file : extra) fs::copy_file(file, work_ / name / file.filename());
    const RunResult r = RunWindowsProgram(exe, {"/s"}, 120, SOURCE_DIR);
    EXPECT_EQ(r.exit_code, 0) << r.output;
    return ReadValues(work_ / name / "results.txt");
  }

  // The prefix's user profile name (C:\users\NAME).
  static std::string ProfileName() { return WineTempFolder().parent_path().filename().string(); }

  static std::string PackageFolder(const fs::path& host) { return WindowsPath(host) + "\\"; }

  WorkFolder work_{"script-commands"};
  PackageSpec spec_;
  std::vector<std::string> before_;
};

// ---- Files, paths, environment and INI files ------------------------------------------------

TEST_F(ScriptCommands, FilesPathsEnvironmentAndIniSettings) {
  const fs::path pkg = work_ / "files";
  const std::string exedir = PackageFolder(pkg);
  WriteAll(pkg / "A Rather Long Folder Name" / "Long File Name.text", "content");
  WriteAll(pkg / "settings.ini",
           "[General]\r\nName=Sample Value\r\nEmpty=\r\n\r\n[Other Section]\r\nPath = C:\\Some Where\r\n");
  setenv("ORV_E2E_VALUE", "value from the host", 1);
  const std::string unset_name = "ORV_E2E_UNSET_" + kPid;

  Script s;

  // Environment: a variable of the prefix, one passed in from the host, an unknown one, and
  // a result named as a placeholder.
  s.Set("ENVNAME", "ORV_E2E_VALUE");
  s.Add("Get Environment", {"WINDIR", "ENVWIN"});
  s.Add("Get Environment", {"$ENVNAME$", "$ENVHOST$"});
  s.Add("Get Environment", {unset_name, "ENVUNSET"});
  s.Expect("ENVWIN", "C:\\windows");
  s.Expect("ENVHOST", "value from the host");
  s.Expect("ENVUNSET", "%" + unset_name + "%");

  // File versions: the test library's resource, a file without one, and comparisons that are
  // newer only when strictly newer.
  s.Add("Get File Version", {"$EXEDIR$versioned.dll", "VERSION"});
  s.Add("Get File Version", {"$EXEDIR$settings.ini", "NOVERSION"});
  s.Expect("VERSION", "2.65535.3.40000");
  s.Expect("NOVERSION", "0.0.0.0");
  struct VersionCase {
    const char* name;
    const char* file;
    const char* against_file;  // compared with this file, or
    const char* against_text;  // with this version text
    const char* answer;
  };
  const VersionCase versions[] = {
      {"NEWER_THAN_LAST_BUILD", "versioned.dll", nullptr, "2.65535.3.39999", "TRUE"},
      {"NEWER_THAN_SHORT_TEXT", "versioned.dll", nullptr, "2.65534", "TRUE"},
      {"NEWER_THAN_ITSELF_AS_TEXT", "versioned.dll", nullptr, "2.65535.3.40000", "FALSE"},
      {"NEWER_THAN_NEXT_RELEASE", "versioned.dll", nullptr, "2.65535.4.0", "FALSE"},
      {"NEWER_THAN_NEXT_MAJOR", "versioned.dll", nullptr, "3", "FALSE"},
      {"NEWER_THAN_ITSELF", "versioned.dll", "versioned.dll", nullptr, "FALSE"},
      {"NEWER_THAN_UNVERSIONED", "versioned.dll", "settings.ini", nullptr, "TRUE"},
      {"UNVERSIONED_NEWER", "settings.ini", "versioned.dll", nullptr, "FALSE"},
      {"MISSING_NEWER_THAN_TEXT", "missing.dll", nullptr, "0.0.0.1", "FALSE"},
  };
  for (const VersionCase& c : versions) {
    const bool by_file = c.against_file != nullptr;
    s.Add("Check File Version", {c.name, std::string("$EXEDIR$") + c.file, by_file ? "TRUE" : "FALSE",
                                 by_file ? std::string("$EXEDIR$") + c.against_file : "",
                                 by_file ? "" : c.against_text});
    s.Expect(c.name, c.answer);
  }

  // A fresh temporary file, twice: two different empty files.
  s.Add("Get Temporary File", {"TEMPFILE1"}).Add("Get Temporary File", {"$TEMPFILE2$"});
  s.Record("TEMPFILE1").Record("TEMPFILE2").Record("TEMPDIR");

  // Exists: a file and a folder each asked for as a file and as a folder, and a missing path.
  struct ExistCase {
    const char* name;
    const char* path;
    bool as_file;
    const char* answer;
  };
  const ExistCase exists[] = {
      {"FILE_AS_FILE", "$EXEDIR$settings.ini", true, "TRUE"},
      {"FILE_AS_FOLDER", "$EXEDIR$settings.ini", false, "FALSE"},
      {"FOLDER_AS_FOLDER", "$EXEDIR$A Rather Long Folder Name", false, "TRUE"},
      {"FOLDER_SLASH_AS_FOLDER", "$EXEDIR$", false, "TRUE"},
      {"FOLDER_AS_FILE", "$EXEDIR$A Rather Long Folder Name", true, "FALSE"},
      {"MISSING_AS_FILE", "$EXEDIR$missing.txt", true, "FALSE"},
      {"MISSING_AS_FOLDER", "$EXEDIR$missing", false, "FALSE"},
  };
  for (const ExistCase& c : exists) {
    s.Add("Does File/Folder Exist", {c.name, c.path, c.as_file ? "TRUE" : "FALSE"});
    s.Expect(c.name, c.answer);
  }

  // Short and long forms: the long form restores a short one and the names' own spelling.
  const std::string long_path = exedir + "A Rather Long Folder Name\\Long File Name.text";
  s.Set("SHORTFORM", "$EXEDIR$A Rather Long Folder Name\\Long File Name.text");
  s.Add("Convert Path", {"SHORTFORM", "TRUE"});
  s.Set("LONGFORM", "$SHORTFORM$");
  s.Add("Convert Path", {"LONGFORM", "FALSE"});
  s.Set("RESPELLED", "$EXEDIR$a rather LONG folder name\\long file NAME.text");
  s.Add("Convert Path", {"RESPELLED", "FALSE"});
  s.Set("CONVERTMISSING", "$EXEDIR$No Such Folder Here\\x.txt");
  s.Add("Convert Path", {"CONVERTMISSING", "TRUE"});
  s.Record("SHORTFORM");
  s.Expect("LONGFORM", long_path);
  s.Expect("RESPELLED", long_path);
  s.Expect("CONVERTMISSING", "");

  // Parts of a path; doubled backslashes count once.
  struct PartCase {
    const char* path;
    int code;
    std::string answer;
  };
  const PartCase parts[] = {
      {"D:\\Outer Folder\\Inner\\archive.tar.gz", 0, "archive.tar.gz"},
      {"D:\\Outer Folder\\Inner\\archive.tar.gz", 1, "archive.tar"},
      {"D:\\Outer Folder\\Inner\\archive.tar.gz", 2, "gz"},
      {"D:\\Outer Folder\\Inner\\archive.tar.gz", 3, "D:\\Outer Folder\\Inner\\"},
      {"D:\\Outer Folder\\Inner\\archive.tar.gz", 4, "D:\\Outer Folder\\"},
      {"D:\\Outer Folder\\Inner\\archive.tar.gz", 5, "D:\\"},
      {"C:\\Data\\\\README", 2, ""},
      {"C:\\Data\\\\README", 3, "C:\\Data\\"},
      {"\\\\server\\share\\dir\\file.txt", 5, "\\\\server\\share\\"},
      {"$EXEDIR$settings.ini", 0, "settings.ini"},
      {"$EXEDIR$settings.ini", 3, exedir},
  };
  int part_number = 0;
  for (const PartCase& c : parts) {
    const std::string name = "PART" + std::to_string(++part_number);
    s.Set(name, c.path).Add("Extract Path", {name, std::to_string(c.code)});
    s.Expect(name, c.answer);
  }

  // INI settings: names of sections and keys in any letter case, blanks around "=", missing
  // keys, sections and files.
  struct IniCase {
    const char* name;
    const char* file;
    const char* section;
    const char* key;
    const char* answer;
  };
  const IniCase ini[] = {
      {"INI_NAME", "settings.ini", "General", "Name", "Sample Value"},
      {"INI_OTHER_CASE", "settings.ini", "GENERAL", "name", "Sample Value"},
      {"INI_BLANKS", "settings.ini", "Other Section", "Path", "C:\\Some Where"},
      {"INI_EMPTY", "settings.ini", "General", "Empty", ""},
      {"INI_NO_KEY", "settings.ini", "General", "Missing", ""},
      {"INI_NO_SECTION", "settings.ini", "Missing", "Name", ""},
      {"INI_NO_FILE", "missing.ini", "General", "Name", ""},
  };
  for (const IniCase& c : ini) {
    s.Add("Get INI File Settings", {c.name, std::string("$EXEDIR$") + c.file, c.section, c.key});
    s.Expect(c.name, c.answer);
  }

  const Values v = Run("files", s, {WindowsBin() / "versioned.dll"});
  unsetenv("ORV_E2E_VALUE");
  ExpectWritten(s, v);

  // The short form names the same file by 8.3 names only.
  const std::string short_form = At(v, "SHORTFORM");
  EXPECT_NE(short_form, long_path);
  EXPECT_EQ(short_form.find(' '), std::string::npos) << short_form;
  EXPECT_EQ(std::count(short_form.begin(), short_form.end(), '\\'),
            std::count(long_path.begin(), long_path.end(), '\\'));
  EXPECT_TRUE(std::regex_match(short_form, std::regex(R"(Z:(\\[^\\. ]{1,8}(\.[^\\. ]{1,3})?)+)"))) << short_form;

  // The temporary files are new empty files named orvXXXX.tmp in the prefix's TEMP.
  const std::string temp = "C:\\users\\" + ProfileName() + "\\Temp\\";
  EXPECT_EQ(At(v, "TEMPDIR"), temp);
  EXPECT_NE(At(v, "TEMPFILE1"), At(v, "TEMPFILE2"));
  for (const char* name : {"TEMPFILE1", "TEMPFILE2"}) {
    const std::string path = At(v, name);
    ASSERT_EQ(path.rfind(temp, 0), 0u) << path;
    const std::string file = path.substr(temp.size());
    EXPECT_TRUE(std::regex_match(file, std::regex("orv[0-9A-F]{1,4}\\.tmp", std::regex::icase))) << file;
    const fs::path host = WineTempFolder() / file;
    EXPECT_TRUE(fs::is_regular_file(host)) << host;
    std::error_code ec;
    EXPECT_EQ(fs::file_size(host, ec), 0u) << host;
    fs::remove(host, ec);
  }
}

// ---- Registry, system settings and folders --------------------------------------------------

TEST_F(ScriptCommands, RegistrySystemSettingsAndFolders) {
  const ScratchKey key("HKCU\\Software\\OrvE2E-Query-" + kPid);
  const std::string sub = "Software\\OrvE2E-Query-" + kPid;
  ASSERT_TRUE(Reg({"add", key.Key(), "/v", "Text", "/d", "hello registry", "/f"}));
  ASSERT_TRUE(Reg({"add", key.Key(), "/ve", "/d", "the default", "/f"}));
  ASSERT_TRUE(Reg({"add", key.Key(), "/v", "AllOnes", "/t", "REG_DWORD", "/d", "0xffffffff", "/f"}));
  ASSERT_TRUE(Reg({"add", key.Key(), "/v", "Largest", "/t", "REG_DWORD", "/d", "0x7fffffff", "/f"}));
  ASSERT_TRUE(Reg({"add", key.Key(), "/v", "Expandable", "/t", "REG_EXPAND_SZ", "/d", "%WINDIR%\\x", "/f"}));
  ASSERT_TRUE(Reg({"add", key.Key(), "/v", "Binary", "/t", "REG_BINARY", "/d", "0102", "/f"}));
  ASSERT_TRUE(Reg({"add", key / "Deeper", "/v", "Inner", "/d", "below", "/f"}));

  const std::string nt_key = "HKLM\\Software\\Microsoft\\Windows NT\\CurrentVersion";
  const std::optional<std::string> nt_version = RegValue(nt_key, "CurrentVersion");
  const std::optional<std::string> service_pack = RegValue(nt_key, "CSDVersion");
  ASSERT_TRUE(nt_version && service_pack);
  ASSERT_FALSE(RegKeyExists("HKLM\\SOFTWARE\\Microsoft\\InetStp")) << "this prefix has a web server key";

  Script s;

  struct RegistryCase {
    const char* name;
    const char* root;
    std::string key, value, answer;
  };
  const RegistryCase reads[] = {
      {"REG_TEXT", "1", sub, "Text", "hello registry"},
      {"REG_DEFAULT", "1", sub, "", "the default"},
      {"REG_ALL_ONES", "1", sub, "AllOnes", "-1"},
      {"REG_LARGEST", "1", sub, "Largest", "2147483647"},
      {"REG_EXPANDABLE", "1", sub, "Expandable", ""},
      {"REG_BINARY", "1", sub, "Binary", ""},
      {"REG_SUBKEY", "1", sub + "\\Deeper\\", "Inner", "below"},
      {"REG_NO_VALUE", "1", sub, "Missing", ""},
      {"REG_NO_KEY", "1", sub + "\\Missing", "Text", ""},
      {"REG_WRONG_ROOT", "2", sub, "Text", ""},
      {"REG_UNKNOWN_ROOT", "9", sub, "Text", ""},
      {"REG_MACHINE", "2", "Software\\Microsoft\\Windows NT\\CurrentVersion", "CurrentVersion", *nt_version},
  };
  for (const RegistryCase& c : reads) {
    s.Add("Read Registry", {c.name, c.root, c.key, c.value});
    s.Expect(c.name, c.answer);
  }

  // Settings whose answers the prefix makes known: Wine runs everything as administrator on
  // an NT-family system; the screen is the X display's; the owner and organisation are the
  // registry's; there is no web server.
  ASSERT_EQ(nt_version->rfind("6.", 0), 0u) << "expected an NT 6 system, the prefix reports " << *nt_version;
  ASSERT_EQ(*service_pack, "Service Pack 1");
  int screen_width = 0, screen_height = 0;
  {
    const std::string info = (work_ / "xdpyinfo.txt").string();
    ASSERT_EQ(std::system(("xdpyinfo -display " + EnsureDisplay() + " > " + info).c_str()), 0);
    std::smatch m;
    const std::string text = ReadAll(info);
    ASSERT_TRUE(std::regex_search(text, m, std::regex(R"(dimensions:\s+(\d+)x(\d+) pixels)"))) << text;
    screen_width = std::stoi(m[1]);
    screen_height = std::stoi(m[2]);
  }
  auto fits = [&](int w, int h) { return screen_width >= w && screen_height >= h ? "TRUE" : "FALSE"; };
  struct SettingCase {
    int code;
    std::string answer;
  };
  const SettingCase settings[] = {
      {0, "TRUE"},             // administrator
      {1, "TRUE"},             // at least 30 MB of memory
      {8, fits(800, 600)},     // screen sizes
      {9, fits(1024, 768)},
      {10, fits(1280, 1024)},
      {12, fits(1920, 1440)},
      {13, "TRUE"},            // at least 8 bits per pixel
      {14, "TRUE"},            // at least 16 bits per pixel
      {17, "FALSE"},           // 9x family
      {18, "TRUE"},            // NT family
      {19, "TRUE"},            // system version 4.0 or later
      {24, "TRUE"},            // 5.0 or later
      {26, "TRUE"},            // 5.2 or later
      {27, "TRUE"},            // service pack 1 or later
      {28, "FALSE"},           // service pack 2 or later
      {35, RegValue(nt_key, "RegisteredOwner").value_or("")},
      {36, RegValue(nt_key, "RegisteredOrganization").value_or("")},
      {53, "FALSE"},           // web server 6 or later
      {57, "FALSE"},           // web server 2 or later
  };
  for (const SettingCase& c : settings) {
    const std::string name = "SETTING" + std::to_string(c.code);
    s.Add("Get System Settings", {name, std::to_string(c.code)});
    s.Expect(name, c.answer);
  }

  // Folders of the prefix, for the current user and for all users.
  const std::string profile = "C:\\users\\" + ProfileName() + "\\";
  struct FolderCase {
    int code;
    bool all_users;
    std::string answer;
  };
  const FolderCase folders[] = {
      {2, false, profile + "Documents\\"},
      {2, true, profile + "Documents\\"},
      {15, false, profile + "AppData\\Roaming\\"},
      {15, true, "C:\\ProgramData\\"},
      {17, false, profile + "Desktop\\"},
      {17, true, "C:\\users\\Public\\Desktop\\"},
      {20, false, "C:\\Program Files\\"},
      {20, true, "C:\\Program Files\\Common Files\\"},
      {23, false, "C:\\windows\\system32\\"},
      {25, true, "C:\\windows\\"},
      // Each code names its own shell folder for the user and another one for all users.
      {3, false, profile + "Favorites\\"},
      {3, true, profile + "Favorites\\"},  // the common favourites are the user's own here
      {4, false, profile + "Music\\"},
      {4, true, "C:\\users\\Public\\Music\\"},
      {12, false, profile + "AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\"},
      {12, true, "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\"},
      {13, false, profile + "AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\StartUp\\"},
      {13, true, "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\StartUp\\"},
      {14, false, profile + "AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs\\"},
      {14, true, "C:\\ProgramData\\Microsoft\\Windows\\Start Menu\\Programs\\"},
      {24, false, profile + "AppData\\Roaming\\Microsoft\\Windows\\Templates\\"},
      {24, true, profile + "AppData\\Roaming\\Microsoft\\Windows\\Templates\\"},
  };
  for (const FolderCase& c : folders) {
    const std::string name = "FOLDER" + std::to_string(c.code) + (c.all_users ? "_ALL" : "_USER");
    s.Add("Get Folder Location", {name, std::to_string(c.code), c.all_users ? "TRUE" : "FALSE"});
    s.Expect(name, c.answer);
    EXPECT_TRUE(fs::is_directory(HostPathOnDriveC(c.answer))) << c.answer << " is not in the prefix";
  }

  // The quick-launch folder lies below the application-data folder the shell last recorded
  // for the current user (the shell records it again whenever a program asks for it).
  s.Add("Get Folder Location", {"QUICKLAUNCH", "26", "FALSE"}).Record("QUICKLAUNCH");

  const Values v = Run("registry", s);
  ExpectWritten(s, v);
  const std::optional<std::string> app_data =
      RegValue("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", "AppData");
  ASSERT_TRUE(app_data);
  EXPECT_EQ(At(v, "QUICKLAUNCH"), *app_data + "\\Microsoft\\Internet Explorer\\Quick Launch\\");
}

// With a web server's key present, its version and content folder are answered from it.
TEST_F(ScriptCommands, WebServerSettingsFollowItsRegistryKey) {
  ASSERT_FALSE(RegKeyExists("HKLM\\SOFTWARE\\Microsoft\\InetStp")) << "this prefix has a web server key";
  const ScratchKey key("HKLM\\SOFTWARE\\Microsoft\\InetStp");
  ASSERT_TRUE(Reg({"add", key.Key(), "/v", "MajorVersion", "/t", "REG_DWORD", "/d", "4", "/f"}));
  ASSERT_TRUE(Reg({"add", key.Key(), "/v", "PathWWWRoot", "/d", "C:\\E2E Web Root", "/f"}));

  Script s;
  // Codes 53 to 57 ask for major versions 6, 5, 4, 3 and 2 or later.
  const std::pair<int, const char*> settings[] = {{53, "FALSE"}, {54, "FALSE"}, {55, "TRUE"}, {57, "TRUE"}};
  for (const auto& [code, answer] : settings) {
    const std::string name = "SETTING" + std::to_string(code);
    s.Add("Get System Settings", {name, std::to_string(code)}).Expect(name, answer);
  }
  s.Add("Get Folder Location", {"WEBROOT", "27", "FALSE"}).Expect("WEBROOT", "C:\\E2E Web Root\\");
  ExpectWritten(s, Run("web", s));
}

// ---- Installed products ---------------------------------------------------------------------

class ScriptCommandsInstalledProduct : public ScriptCommands {
 protected:
  static constexpr const char* kProduct = "{8C3A4D5E-6F70-4182-93A4-B5C6D7E8F901}";

  void SetUp() override {
    ScriptCommands::SetUp();
    WriteAll(work_ / "msi" / "note.txt", "installed by the test\r\n");
    WriteAll(work_ / "msi" / "product.wxs",
             std::string("<?xml version=\"1.0\"?>\n<Wix xmlns=\"http://schemas.microsoft.com/wix/2006/wi\">\n"
                         "<Product Id=\"") +
                 kProduct +
                 "\" Name=\"Query E2E Product\" Language=\"1033\" Version=\"1.0.0\" Manufacturer=\"Test Makers\" "
                 "UpgradeCode=\"{9D4B5E6F-7081-4293-A4B5-C6D7E8F90A12}\">\n"
                 "<Package InstallerVersion=\"200\" Compressed=\"yes\" InstallScope=\"perMachine\"/>\n"
                 "<Media Id=\"1\" Cabinet=\"p.cab\" EmbedCab=\"yes\"/>\n"
                 "<Directory Id=\"TARGETDIR\" Name=\"SourceDir\"><Directory Id=\"ProgramFilesFolder\">"
                 "<Directory Id=\"INSTALLDIR\" Name=\"Query E2E Product\">"
                 "<Component Id=\"Main\" Guid=\"{0E5C6F70-8192-43A4-B5C6-D7E8F90A1B23}\">"
                 "<File Id=\"Note\" Name=\"note.txt\" Source=\"note.txt\"/></Component>"
                 "</Directory></Directory></Directory>\n"
                 "<Feature Id=\"F\" Level=\"1\"><ComponentRef Id=\"Main\"/></Feature>\n</Product>\n</Wix>\n");
    ASSERT_EQ(std::system(("cd '" + (work_ / "msi").string() + "' && wixl -o product.msi product.wxs").c_str()), 0);
    const RunResult install =
        RunWindowsProgram("msiexec", {"/i", WindowsPath(work_ / "msi" / "product.msi"), "/qn"}, 120);
    ASSERT_EQ(install.exit_code, 0) << install.output;
    installed_ = true;
  }
  void TearDown() override {
    if (installed_) {
      EXPECT_EQ(RunWindowsProgram("msiexec", {"/x", kProduct, "/qn"}, 120).exit_code, 0);
    }
    ScriptCommands::TearDown();
  }

  bool installed_ = false;
};

TEST_F(ScriptCommandsInstalledProduct, IsMsiSetupInstalledKnowsTheInstalledProductOnly) {
  Script s;
  s.Set("CODE", kProduct);
  struct InstalledCase {
    const char* name;
    const char* code;
    const char* answer;
  };
  const InstalledCase cases[] = {
      {"INSTALLED", "$CODE$", "TRUE"},
      {"UNKNOWN", "{00000000-1111-4222-8333-444444444444}", "FALSE"},
      {"NOT_A_CODE", "not a product code", "FALSE"},
  };
  for (const InstalledCase& c : cases) s.Add("Is MSI Setup Installed", {c.code, c.name}).Expect(c.name, c.answer);
  ExpectWritten(s, Run("msi", s));
}

// ---- Delete Registry ------------------------------------------------------------------------

TEST_F(ScriptCommands, DeleteRegistryRemovesWholeKeysOrSingleValues) {
  const std::string name = "OrvE2E-Delete-" + kPid;
  const ScratchKey user("HKCU\\Software\\" + name);
  const ScratchKey machine("HKLM\\Software\\" + name);
  ASSERT_TRUE(Reg({"add", user / "Whole", "/v", "Top", "/d", "1", "/f"}));
  ASSERT_TRUE(Reg({"add", user / "Whole\\Sub\\Deep", "/v", "Bottom", "/d", "2", "/f"}));
  ASSERT_TRUE(Reg({"add", user / "Values", "/v", "Gone", "/d", "3", "/f"}));
  ASSERT_TRUE(Reg({"add", user / "Values", "/v", "Kept", "/d", "4", "/f"}));
  ASSERT_TRUE(Reg({"add", user / "Values", "/ve", "/d", "default kept", "/f"}));
  ASSERT_TRUE(Reg({"add", machine / "Whole", "/v", "Top", "/d", "5", "/f"}));

  Script s;
  s.Set("KEYNAME", name);
  s.Add("Delete Registry", {"1", "Software\\$KEYNAME$\\Whole\\", "", "TRUE"});  // with its subkeys
  s.Add("Delete Registry", {"1", "Software\\$KEYNAME$\\Values", "Gone", "FALSE"});
  s.Add("Delete Registry", {"2", "Software\\$KEYNAME$\\Whole", "Top", "TRUE"});  // the name plays no part
  // Nothing to delete, or nothing that can be named: no error.
  s.Add("Delete Registry", {"1", "Software\\$KEYNAME$\\Missing", "", "TRUE"});
  s.Add("Delete Registry", {"1", "Software\\$KEYNAME$\\Missing", "Value", "FALSE"});
  s.Add("Delete Registry", {"1", "Software\\$KEYNAME$\\Values", "Absent", "FALSE"});
  s.Add("Delete Registry", {"not a root", "Software\\$KEYNAME$\\Values", "Kept", "FALSE"});
  s.Add("Delete Registry", {"9", "Software\\$KEYNAME$\\Values", "Kept", "FALSE"});
  s.RecordText("REACHED", "yes");

  const Values v = Run("delete", s);
  EXPECT_EQ(At(v, "REACHED"), "yes");
  EXPECT_FALSE(RegKeyExists(user / "Whole"));
  EXPECT_FALSE(RegKeyExists(user / "Whole\\Sub\\Deep"));
  EXPECT_FALSE(RegKeyExists(machine / "Whole"));
  EXPECT_TRUE(RegKeyExists(machine.Key())) << "only the named key goes";
  EXPECT_EQ(RegValue(user / "Values", "Gone"), std::nullopt);
  EXPECT_EQ(RegValue(user / "Values", "Kept"), "4");
  EXPECT_EQ(RegValue(user / "Values", ""), "default kept");
}

// ---- Run Program and Terminate Program ------------------------------------------------------

TEST_F(ScriptCommands, RunProgramStoresTheExitCodeOrThatItStillRuns) {
  const fs::path pkg = work_ / "run";
  const std::string exedir = PackageFolder(pkg);
  struct RunCase {
    const char* result;
    const char* arguments;
    bool wait;
    const char* record;  // the record file test_app writes
    const char* answer;
  };
  const RunCase runs[] = {
      {"WAITED", "exit 42 500 \"$EXEDIR$record 42.txt\" alpha \"two words\"", true, "record 42.txt", "42"},
      {"NEGATIVE", "exit -5 0 \"$EXEDIR$record negative.txt\"", true, "record negative.txt", "-5"},
      {"", "exit 9 0 \"$EXEDIR$record no result.txt\"", true, "record no result.txt", nullptr},
      {"RUNNING", "exit 7 3000 \"$EXEDIR$record running.txt\"", false, "record running.txt", "259"},
      {"NOT_STARTED", "", true, nullptr, "-1"},
  };
  Script s;
  for (const RunCase& c : runs) {
    const std::string program = c.record ? "$EXEDIR$test_app.exe" : "$EXEDIR$no such program.exe";
    s.Add("Run Program", {program, "TRUE", c.arguments, c.wait ? "TRUE" : "FALSE", c.result});
    if (c.answer) s.Expect(c.result, c.answer);
  }
  ExpectWritten(s, Run("run", s, {WindowsBin() / "test_app.exe"}));

  // Each program started got its arguments as the script wrote them, after expansion.
  const std::string line = ReadAll(pkg / "record 42.txt");
  const std::string arguments = "exit 42 500 \"" + exedir + "record 42.txt\" alpha \"two words\"\r\n";
  ASSERT_GE(line.size(), arguments.size()) << line;
  EXPECT_EQ(line.substr(line.size() - arguments.size()), arguments) << line;
  EXPECT_NE(line.find("test_app.exe"), std::string::npos) << line;
  EXPECT_TRUE(fs::exists(pkg / "record negative.txt"));
  EXPECT_TRUE(fs::exists(pkg / "record no result.txt"));
  EXPECT_TRUE(WaitForFile(pkg / "record running.txt", 10)) << "the program left running never started";
  std::this_thread::sleep_for(std::chrono::seconds(3));  // let it end before its folder goes
}

TEST_F(ScriptCommands, TerminateProgramClosesOnlyTheMatchingWindow) {
  EnsureDisplay();
  const fs::path pkg = work_ / "terminate";
  fs::create_directories(pkg);
  const std::string first_class = "OrvE2EFirst" + kPid, second_class = "OrvE2ESecond" + kPid;
  const std::string first_title = "First E2E Window " + kPid, second_title = "Second E2E Window " + kPid;
  const fs::path first_marker = pkg / "first.txt", second_marker = pkg / "second.txt";
  const fs::path app = WindowsBin() / "test_app.exe";
  RunningProgram first(app, {"window", first_class, first_title, WindowsPath(first_marker)}, 90);
  RunningProgram second(app, {"window", second_class, second_title, WindowsPath(second_marker)}, 90);
  ASSERT_TRUE(WaitForFile(pkg / "first.txt.ready", 30));
  ASSERT_TRUE(WaitForFile(pkg / "second.txt.ready", 30));

  Script s;
  // None of the first three statements may reach the second window: neither text does
  // nothing, matching is case-sensitive, and the class text names the first window only.
  s.Add("Terminate Program", {"", ""});
  s.Add("Terminate Program", {"second e2e window", ""});
  s.Add("Terminate Program", {"", "E2EFirst"});
  // Time for the windows to take their messages before their markers are read.
  s.Add("Run Program", {"$EXEDIR$test_app.exe", "TRUE", "exit 0 1500 \"$EXEDIR$pause.txt\"", "TRUE", ""});
  s.Add("Read from Text File", {"$EXEDIR$first.txt", "FIRSTLINE", "FIRSTEOF"}).Record("FIRSTLINE");
  s.Add("Read from Text File", {"$EXEDIR$second.txt", "SECONDLINE", "SECONDEOF"}).Record("SECONDEOF");
  // The second window by part of its title.
  s.Add("Terminate Program", {"Second E2E", ""});

  const Values v = Run("terminate", s, {WindowsBin() / "test_app.exe"});
  EXPECT_EQ(At(v, "FIRSTLINE"), "cancelmode");
  EXPECT_EQ(At(v, "SECONDEOF"), "TRUE") << "the second window had a message before it was named";

  // Both programs saw a cancel-mode message, then a close message, and ended with 0.
  EXPECT_EQ(first.Wait().exit_code, 0);
  EXPECT_EQ(second.Wait().exit_code, 0);
  // The messages of later passes find the window gone.
  for (const fs::path& marker : {first_marker, second_marker})
    EXPECT_EQ(Lines(ReadAll(marker)), (std::vector<std::string>{"cancelmode", "close"})) << marker;
}

// ---- Plug-in statements ---------------------------------------------------------------------

class ScriptCommandsPlugIn : public ScriptCommands {
 protected:
  void SetUp() override {
    ScriptCommands::SetUp();
    fs::create_directories(work_ / "res");
    fs::copy_file(WindowsBin() / "orvsample.dll", work_ / "res" / "orvsample.dll");
    spec_.res_dir = work_ / "res";
  }
};

TEST_F(ScriptCommandsPlugIn, SamplePlugInChangesAndAddsVariables) {
  Script s;
  s.Directive("plugin: Sample Action").Directive("plugin: RUN PROGRAM");
  s.Set("USERNAME", "Plug-in User");  // the registered owner may be empty in a fresh prefix
  s.Set("EXISTING", "mixed Value");
  s.Set("TRICKY", "a \"quoted\", value with blanks");
  // The stub hands the parameter over unexpanded: expanded, SPLIT would add an item.
  s.Set("SPLIT", "x,LEAK=yes").Set("LEAK", "no");
  s.Add("Sample Action",
        {"\"GREETING=hello %USERNAME%\",!upper=GREETING,\"NEWVAR=made by plug-in\",existing=%EXISTING%+1,"
         "KEEP=$SPLIT$,!steps=3,!delay=20",
         "Sample\\orvsample.dll"});
  s.Expect("GREETING", "HELLO PLUG-IN USER");
  s.Expect("NEWVAR", "made by plug-in");
  s.Expect("EXISTING", "mixed Value+1");  // the name as the store spells it
  s.Expect("TRICKY", "a \"quoted\", value with blanks");
  s.Expect("LEAK", "no");
  s.Expect("PLUGINSTATUS", "DONE");
  s.Expect("TITLE", "Script Commands");  // untouched variables come back as they were
  // A failing call changes nothing.
  s.Add("Sample Action", {"NEWVAR=changed,PLUGINSTATUS=changed,!fail", "Sample\\orvsample.dll"});
  s.Set("NEWVAR_AFTER_FAILURE", "$NEWVAR$").Expect("NEWVAR_AFTER_FAILURE", "made by plug-in");
  s.Set("STATUS_AFTER_FAILURE", "$PLUGINSTATUS$").Expect("STATUS_AFTER_FAILURE", "DONE");
  // A library that is not there: the statement is skipped and the script goes on.
  s.Add("Sample Action", {"NEWVAR=changed", "Sample\\absent.dll"});
  s.Set("NEWVAR_AFTER_MISSING", "$NEWVAR$").Expect("NEWVAR_AFTER_MISSING", "made by plug-in");
  // A plug-in command named like a built-in command (in another letter case) goes to the
  // plug-in.
  s.Add("Run Program", {"\"SHADOW=the plug-in ran\"", "Sample\\orvsample.dll"});
  s.Expect("SHADOW", "the plug-in ran");

  const Values v = Run("plugin", s);
  ExpectWritten(s, v);
}

// A plug-in built for the other architecture (the x86 sample under the x64 stub, or the
// reverse) cannot be loaded: the statement fails with a text that names the architecture the
// stub expected, the run ends with the installation-failure code, and nothing after it runs.
TEST_F(ScriptCommandsPlugIn, APlugInOfTheOtherArchitectureFailsItsStatement) {
  EnsureDisplay();
  fs::copy_file(OtherWindowsBin() / "orvsample.dll", work_ / "res" / "orvsample.dll",
                fs::copy_options::overwrite_existing);
  Script s;
  s.Directive("plugin: Sample Action");
  s.RecordText("BEFORE", "ran");
  s.Add("Sample Action", {"NEWVAR=made", "Sample\\orvsample.dll"});
  s.RecordText("AFTER", "ran");
  spec_.script = s.Text();
  const std::string expected = WineArch() == "x64" ? "64-bit (x64)" : "32-bit (x86)";

  // Silent: no window, the failure code.
  const fs::path silent = BuildPackage(work_ / "silent", spec_);
  EXPECT_EQ(RunWindowsProgram(silent, {"/s"}, 120, SOURCE_DIR).exit_code, 1603 & 0xFF);
  Values v = ReadValues(work_ / "silent" / "results.txt");
  EXPECT_EQ(At(v, "BEFORE"), "ran");
  EXPECT_EQ(v.count("AFTER"), 0u);

  // Shown: the runtime error names the library and the architecture the stub expected.
  const fs::path shown = BuildPackage(work_ / "shown", spec_);
  RunningProgram setup(shown, {}, 120);
  const RunResult box = RunWindowsProgram(WindowsBin() / "window_probe.exe", {"press-ok", "60"}, 70);
  EXPECT_EQ(box.exit_code, 0);
  EXPECT_NE(box.output.find("orvsample.dll is built for another processor architecture"), std::string::npos)
      << box.output;
  EXPECT_NE(box.output.find("This setup runs as a " + expected + " program"), std::string::npos) << box.output;
  EXPECT_EQ(setup.Wait().exit_code, 1603 & 0xFF);
  v = ReadValues(work_ / "shown" / "results.txt");
  EXPECT_EQ(At(v, "BEFORE"), "ran");
  EXPECT_EQ(v.count("AFTER"), 0u);
}

}  // namespace
}  // namespace setup::wine
