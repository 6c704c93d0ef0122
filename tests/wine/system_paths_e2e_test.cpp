// Setups that start where the user's folders hold characters outside the ANSI code page: the
// prefix's TEMP and TMP name a folder with "Ł" and "中" (neither is in the Western European
// code page), and the package lies in another such folder. A silent and an interactive
// setup each unpack their resource, run a plug-in and install a wixl package; the script
// reads TEMPDIR, SUPPORTDIR and EXEDIR as the folders' short forms, and the support folder
// is gone afterwards.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <regex>

#include "wine_harness.hpp"

namespace setup::wine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kProduct = "{2D7E9A41-5B3C-4D8E-9F10-A2B3C4D5E6F7}";
constexpr const char* kRevision = "{3E8FAB52-6C4D-4E9F-8A21-B3C4D5E6F708}";
constexpr const char* kTitle = "Corvane System Paths";
constexpr const char* kValueKey = "HKCU\\Software\\CorvaneSystemPaths";
constexpr const char* kUninstallKey =
    "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Corvane System Paths";
constexpr const char* kIdentKey = "HKLM\\SOFTWARE\\Brenmoor\\Corvane\\Ident.Cache\\{2D7E9A41-5B3C-4D8E-9F10-A2B3C4D5E6F7}";

// "Ł" and "中" in UTF-8, the form Wine reads host file names and arguments in.
const std::string kOutside = "\xC5\x81\xE4\xB8\xAD";
const std::string kTemp = "C:\\corvane-acc" + kOutside + "temp";

// The package: one registry value, so that an installation leaves a trace the test reads.
void WriteProductSource(const fs::path& wxs) {
  std::ofstream(wxs) << "<?xml version=\"1.0\"?>\n<Wix xmlns=\"http://schemas.microsoft.com/wix/2006/wi\">\n"
                     << "<Product Id=\"" << kProduct << "\" Name=\"" << kTitle
                     << "\" Language=\"1033\" Version=\"1.0.0\" Manufacturer=\"Test Makers\" "
                     << "UpgradeCode=\"{4F90BC63-7D5E-4FA0-9B32-C4D5E6F70819}\">\n"
                     << "<Package InstallerVersion=\"200\" Compressed=\"yes\" InstallScope=\"perMachine\"/>\n"
                     << "<Directory Id=\"TARGETDIR\" Name=\"SourceDir\">"
                     << "<Component Id=\"Main\" Guid=\"{5AA1CD74-8E6F-4AB1-8C43-D5E6F708192A}\">"
                     << "<RegistryValue Root=\"HKCU\" Key=\"Software\\CorvaneSystemPaths\" Name=\"Installed\" "
                        "Type=\"string\" Value=\"[PARAMETER3_1]\" KeyPath=\"yes\"/>"
                     << "</Component></Directory>\n"
                     << "<Feature Id=\"F\" Level=\"1\"><ComponentRef Id=\"Main\"/></Feature>\n</Product>\n</Wix>\n";
}

// The plug-in adds a variable, a line comes from the resource, Apply Changes installs with the
// queued property, and the script writes what it saw beside itself.
std::string Script() {
  std::string s = std::string("plugin: Sample Action\nproduct-code: ") + kProduct + "\nrevision-code: " + kRevision +
                  "\ntitle: " + kTitle + "\npublisher: Test Makers\n";
  s += "statement: Sample Action\n  | \"PLUGGED=made by the plug-in\"\n  | Sample\\orvsample.dll\n";
  s += "statement: Read from Text File\n  | $SUPPORTDIR$note.txt\n  | NOTE\n  | NOTEEOF\n";
  s += "statement: Create Folder\n  | installed from $SILENT$\n";
  s += "statement: Apply Changes\n  | Progress\n  | RESULT\n  | TRUE\n";
  for (const char* name : {"TEMPDIR", "SUPPORTDIR", "EXEDIR", "EXEFILE", "MSIFILE", "SFXPATH", "LOGGED", "PLUGGED",
                           "NOTE", "RESULT", "LASTERROR"})
    s += std::string("statement: Write to Text File\n  | $EXEDIR$results.txt\n  | ") + name + "=$" + name +
         "$\n  | FALSE\n";
  return s;
}

bool PlainAscii(const std::string& text) {
  for (unsigned char c : text)
    if (c >= 0x80 || c == '?') return false;
  return !text.empty();
}

std::string LowerAscii(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

class SystemPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    RunWindowsProgram(WindowsBin() / "win32_tests.exe", {"--gtest_filter=NONE"});  // the prefix exists
    Clean();
    fs::create_directories(temp_);
    environment_.emplace(kTemp);
    fs::create_directories(work_ / "res");
    fs::copy_file(WindowsBin() / "orvsample.dll", work_ / "res" / "orvsample.dll");
    std::ofstream(work_ / "res" / "note.txt") << "from the resource\r\n";
    WriteProductSource(work_ / "product.wxs");
    spec_.script = Script();
    spec_.res_dir = work_ / "res";
    spec_.wxs = work_ / "product.wxs";
  }
  void TearDown() override {
    environment_.reset();
    Clean();
    fs::remove_all(temp_);
    for (const fs::path& folder : made_) fs::remove_all(folder);
  }
  void Clean() {
    RunWindowsProgram("msiexec", {"/x", kProduct, "/qn"}, 120);
    Reg({"delete", kValueKey, "/f"});
    Reg({"delete", kUninstallKey, "/f"});
    Reg({"delete", kIdentKey, "/f"});
    fs::remove_all(PrefixFolder() / "drive_c/users/Public/Application Data/Brenmoor/Installation Information" /
                   kProduct);
  }

  // The system's short form of a Windows path, asked of the prefix.
  static std::string ShortForm(const std::string& path) {
    const RunResult r = RunWindowsProgram(WindowsBin() / "window_probe.exe", {"short-path", path});
    EXPECT_EQ(r.exit_code, 0) << path << ": " << r.output;
    const std::vector<std::string> lines = Lines(r.output);
    return lines.empty() ? "" : lines.front();
  }

  // Lays the package out in a folder whose name the code page lacks, runs it with `args`
  // and checks what its script saw.
  void RunAndCheck(const std::string& folder_name, const std::vector<std::string>& args, bool silent) {
    const fs::path package = work_ / folder_name;
    const fs::path exe = BuildPackage(package, spec_);
    const std::string exedir = ShortForm(WindowsPath(package)) + "\\";
    const std::string tempdir = ShortForm(kTemp) + "\\";
    for (const std::string& form : {exedir, tempdir}) ASSERT_TRUE(PlainAscii(form)) << form;

    const RunResult r = RunWindowsProgram(exe, args, 240, SOURCE_DIR);
    ASSERT_EQ(r.exit_code, 0) << r.output;
    Values v = ReadValues(package / "results.txt");
    EXPECT_EQ(v["RESULT"], "COMPLETE") << v["LASTERROR"];
    EXPECT_EQ(v["TEMPDIR"], tempdir);
    EXPECT_EQ(v["SUPPORTDIR"].substr(0, tempdir.size()), tempdir) << v["SUPPORTDIR"];
    EXPECT_TRUE(std::regex_match(v["SUPPORTDIR"].substr(tempdir.size()), std::regex("orv[0-9]+\\\\")))
        << v["SUPPORTDIR"];
    EXPECT_EQ(v["MSIFILE"], v["SUPPORTDIR"] + "setup.msi");
    EXPECT_EQ(v["EXEDIR"], exedir);
    EXPECT_EQ(v["EXEFILE"], exedir + "setup.exe");
    EXPECT_EQ(v["PLUGGED"], "made by the plug-in");
    EXPECT_EQ(v["NOTE"], "from the resource");
    EXPECT_EQ(RegValue(kValueKey, "Installed"), std::string("installed from ") + (silent ? "TRUE" : "FALSE"));
    // The support folder is gone, and so are the stub's temporary files.
    for (const auto& entry : fs::directory_iterator(temp_)) {
      const std::string name = entry.path().filename().string();
      EXPECT_FALSE(name.rfind("orv", 0) == 0 || name == "lang.loc") << "left in TEMP: " << name;
    }
    values_ = v;
  }

  WorkFolder work_{"system-paths"};
  const fs::path temp_ = HostPathOnDriveC(kTemp);
  std::optional<TempInEnvironment> environment_;
  std::vector<fs::path> made_;  // folders on drive C: removed after the test
  PackageSpec spec_;
  Values values_;
};

TEST_F(SystemPaths, SilentSetupWithItsLogAndOuterPackageInSuchFolders) {
  const std::string folder = "pkg-" + kOutside;
  const std::string windows_folder = WindowsPath(work_ / folder);
  // The log does not exist yet when the setup starts: its folder comes in its short form and
  // its own name as given.
  RunAndCheck(folder, {"/s", "/l=" + windows_folder + "\\Install.log", "/m=" + windows_folder + "\\setup.exe"}, true);
  const std::string exedir = ShortForm(windows_folder) + "\\";
  EXPECT_EQ(values_["SFXPATH"], LowerAscii(exedir));
  EXPECT_EQ(values_["LOGGED"], LowerAscii(exedir) + "install.log");
  EXPECT_TRUE(fs::exists(work_ / folder / "install.log"));
}

TEST_F(SystemPaths, InteractiveSetup) {
  EnsureDisplay();
  RunAndCheck("interactive-" + kOutside, {}, false);
}

// A log file in a folder that is not there and whose name the code page lacks has no ANSI
// form: start-up ends with a message that names it and why, before anything was unpacked;
// a silent run ends the same way without the message.
TEST_F(SystemPaths, ALogPathWithoutAnAnsiFormEndsStartUpWithItsName) {
  EnsureDisplay();
  const fs::path exe = BuildPackage(work_ / "nolog", spec_);
  const std::string log = "/l=C:\\corvane-missing" + kOutside + "\\setup.log";
  RunningProgram setup(exe, {log}, 90);
  const RunResult box = RunWindowsProgram(WindowsBin() / "window_probe.exe", {"press-ok", "60"}, 70);
  EXPECT_EQ(box.exit_code, 0);
  EXPECT_NE(box.output.find("Cannot use the log file \"C:\\corvane-missing<U+0141><U+4E2D>\\setup.log\": its name "
                            "holds characters outside the system's code page (1252), and the system gives no short "
                            "name for it: "),
            std::string::npos)
      << box.output;
  EXPECT_EQ(setup.Wait().exit_code, 1603 & 0xFF);

  EXPECT_EQ(RunWindowsProgram(exe, {"/s", log}, 90).exit_code, 1603 & 0xFF);
  for (const auto& entry : fs::directory_iterator(temp_)) ADD_FAILURE() << "left in TEMP: " << entry.path();
  EXPECT_FALSE(fs::exists(work_ / "nolog" / "results.txt"));
}

// The user's documents, application-data and desktop folders, and the all-users desktop
// whose parent holds the Installation Information folder, in folders named with "Ł" and
// "中": "Get Folder Location" and UNINSTALLLINK give their short forms.
TEST_F(SystemPaths, SpecialFoldersAndTheInstallationInformationRoot) {
  const std::string shell = "\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\";
  const std::string user_folders = "HKCU" + shell + "User Shell Folders", user_cache = "HKCU" + shell + "Shell Folders";
  const std::string machine_folders = "HKLM" + shell + "User Shell Folders";
  const std::string machine_cache = "HKLM" + shell + "Shell Folders";
  const std::string user_root = "C:\\corvane-profile " + kOutside, public_root = "C:\\corvane-public " + kOutside;
  // The shell records each folder it answers under "Shell Folders" too: both are put back.
  const std::pair<const char*, const char*> folders[] = {{"Personal", "My Documents"}, {"AppData", "AppData"}, {"Desktop", "Desktop"}};
  std::vector<ValueName> touched = {{machine_folders, "Common Desktop"}, {machine_cache, "Common Desktop"}};
  for (const auto& [name, sub] : folders) touched.insert(touched.end(), {{user_folders, name}, {user_cache, name}});
  const SavedValues saved("shell-folders", touched);
  made_ = {HostPathOnDriveC(user_root), HostPathOnDriveC(public_root)};
  for (const auto& [name, sub] : folders) {
    fs::create_directories(HostPathOnDriveC(user_root + "\\" + sub));
    SetValue(user_folders, name, TypedValue{"REG_EXPAND_SZ", user_root + "\\" + sub});
  }
  fs::create_directories(HostPathOnDriveC(public_root + "\\Desktop"));
  SetValue(machine_folders, "Common Desktop", TypedValue{"REG_EXPAND_SZ", public_root + "\\Desktop"});

  spec_.script = std::string("product-code: ") + kProduct + "\nrevision-code: " + kRevision + "\ntitle: " + kTitle + "\n";
  const std::pair<const char*, int> queries[] = {{"DOCUMENTS", 2}, {"APPDATA", 15}, {"DESKTOP", 17}};
  for (const auto& [name, code] : queries)
    spec_.script += std::string("statement: Get Folder Location\n  | ") + name + "\n  | " + std::to_string(code) + "\n  | FALSE\n";
  for (const char* name : {"DOCUMENTS", "APPDATA", "DESKTOP", "UNINSTALLLINK", "TARGETDIR"})
    spec_.script += std::string("statement: Write to Text File\n  | $EXEDIR$results.txt\n  | ") + name + "=$" + name + "$\n  | FALSE\n";
  const fs::path exe = BuildPackage(work_ / "folders", spec_);
  const RunResult r = RunWindowsProgram(exe, {"/s"}, 120, SOURCE_DIR);
  ASSERT_EQ(r.exit_code, 0) << r.output;
  Values v = ReadValues(work_ / "folders" / "results.txt");

  for (const auto& [name, sub] : {std::pair<const char*, const char*>{"DOCUMENTS", "My Documents"}, {"APPDATA", "AppData"}, {"DESKTOP", "Desktop"}}) {
    const std::string expected = ShortForm(user_root + "\\" + sub) + "\\";
    EXPECT_TRUE(PlainAscii(expected)) << expected;
    EXPECT_EQ(v[name], expected) << name;
  }
  const std::string info = ShortForm(public_root) + "\\Application Data\\Brenmoor\\Installation Information\\" +
                           kProduct + "\\" + kRevision + "\\";
  EXPECT_TRUE(PlainAscii(info)) << info;
  EXPECT_EQ(v["UNINSTALLLINK"], info + "setup.exe");
}

}  // namespace
}  // namespace setup::wine
