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
constexpr const char* kEnvironment = "HKCU\\Environment";

// "Ł" and "中" in UTF-8, the form Wine reads host file names and arguments in.
const std::string kOutside = "\xC5\x81\xE4\xB8\xAD";
const std::string kTemp = "C:\\corvane-acc" + kOutside + "temp";

struct TypedValue {
  std::string type, data;
};

std::optional<TypedValue> EnvironmentValue(const std::string& name) {
  const RunResult r = RunWindowsProgram("reg", {"query", kEnvironment, "/v", name});
  if (r.exit_code != 0) return std::nullopt;
  const std::regex line_shape("^    (.*?)    (REG_[A-Z_]+)    ?(.*)$");
  for (const std::string& line : Lines(r.output)) {
    std::smatch m;
    if (std::regex_match(line, m, line_shape) && m[1] == name) return TypedValue{m[2].str(), m[3].str()};
  }
  return std::nullopt;
}

void SetEnvironmentValue(const std::string& name, const std::optional<TypedValue>& value) {
  if (value) Reg({"add", kEnvironment, "/v", name, "/t", value->type, "/d", value->data, "/f"});
  else Reg({"delete", kEnvironment, "/v", name, "/f"});
}

// The prefix's TEMP and TMP point at `folder` while the object lives, and are put back however
// the test ends. What they were is also kept in a file beside the prefix until they are back,
// so a run killed in the middle is mended by the next one.
class TempInEnvironment {
 public:
  explicit TempInEnvironment(const std::string& folder) {
    Restore();
    for (const char* name : {"TEMP", "TMP"}) saved_.emplace_back(name, EnvironmentValue(name));
    std::ofstream out(SavedFile());
    for (const auto& [name, value] : saved_)
      out << name << "\n" << (value ? value->type : "-") << "\n" << (value ? value->data : "") << "\n";
    out.close();
    for (const char* name : {"TEMP", "TMP"}) SetEnvironmentValue(name, TypedValue{"REG_SZ", folder});
  }
  ~TempInEnvironment() { Restore(); }

 private:
  static fs::path SavedFile() { return PrefixFolder().string() + ".saved-temp"; }
  static void Restore() {
    std::ifstream in(SavedFile());
    if (!in) return;
    std::string name, type, data;
    while (std::getline(in, name) && std::getline(in, type) && std::getline(in, data))
      SetEnvironmentValue(name, type == "-" ? std::nullopt : std::optional<TypedValue>(TypedValue{type, data}));
    in.close();
    fs::remove(SavedFile());
  }
  std::vector<std::pair<std::string, std::optional<TypedValue>>> saved_;
};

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

}  // namespace
}  // namespace setup::wine
