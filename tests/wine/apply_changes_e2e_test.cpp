// "Apply Changes" carried out by the real stub and the real msi.dll of the Wine prefix, on
// packages built by wixl: a first installation whose folder and registry value come from the
// script through the property queue, a maintenance run and a repair started from the
// Installation Information folder, the removal from that folder, a failing custom action and
// a package that asks for a restart.
//
// The scripts write NAME=VALUE lines into C:\corvane-msi-results\results.txt (a fixed place:
// the removal takes the setup's own folder away), which the test reads back.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>

#include "wine_harness.hpp"

namespace setup::wine {
namespace {

namespace fs = std::filesystem;

constexpr const char* kProduct = "{4F2A9C1E-7B3D-4E58-9A6C-0D1E2F3A4B5C}";
constexpr const char* kRevision = "{5A3B0D2F-8C4E-4F69-8B7D-1E2F3A4B5C6D}";
constexpr const char* kTitle = "Corvane Msi Test";
constexpr const char* kTargetDir = "C:\\corvane msi test\\Chosen Folder\\";
constexpr const char* kUninstallKey = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Corvane Msi Test";
constexpr const char* kIdentKey = "HKLM\\SOFTWARE\\Brenmoor\\Corvane\\Ident.Cache\\{4F2A9C1E-7B3D-4E58-9A6C-0D1E2F3A4B5C}";
constexpr const char* kValueKey = "HKCU\\Software\\CorvaneMsiTest";
// A title and a TEMP folder with characters of the Western European code page whose numbers
// there (0x99, 0x80) are not their Unicode numbers; UTF-8 on the host.
const std::string kLogTitle = "Corvane\xE2\x84\xA2 Log";
const std::string kLogTemp = "C:\\corvane-log\xE2\x82\xACtemp";




// The product's package: one file in the folder the script chose (a type-51 action sets
// INSTALLDIR from the queued PARAMETER4_1), a registry value with the queued PARAMETER5_1 and
// MSINTEMP. When the script's choice is "FAILNOW" an error action fails the installation,
// when it is "WANTREBOOT" the package schedules a restart. wixl writes neither action type right, so msibuild adds them, and the package
// code (the revision code of the setup, which makes later runs maintenance runs).
void BuildMsi(const fs::path& folder) {
  fs::create_directories(folder);
  std::ofstream(folder / "payload.txt") << "installed by the stub\r\n";
  std::ofstream(folder / "product.wxs")
      << "<?xml version=\"1.0\"?>\n<Wix xmlns=\"http://schemas.microsoft.com/wix/2006/wi\">\n"
      << "<Product Id=\"" << kProduct << "\" Name=\"" << kTitle << "\" Language=\"1033\" Version=\"1.0.0\" "
      << "Manufacturer=\"Test Makers\" UpgradeCode=\"{6B4C1E3A-9D5F-4A7B-8C8E-2F3A4B5C6D7E}\">\n"
      << "<Package InstallerVersion=\"200\" Compressed=\"yes\" InstallScope=\"perMachine\"/>\n"
      << "<Media Id=\"1\" Cabinet=\"p.cab\" EmbedCab=\"yes\"/>\n"
      << "<Directory Id=\"TARGETDIR\" Name=\"SourceDir\"><Directory Id=\"ProgramFilesFolder\">"
      << "<Directory Id=\"INSTALLDIR\" Name=\"Corvane Msi Test\">"
      << "<Component Id=\"Main\" Guid=\"{7C5D2F4B-0E6A-4B8C-9D9F-3A4B5C6D7E8F}\">"
      << "<File Id=\"Payload\" Name=\"payload.txt\" Source=\"payload.txt\" KeyPath=\"yes\"/>"
      << "<RegistryValue Root=\"HKCU\" Key=\"Software\\CorvaneMsiTest\" Name=\"Choice\" Type=\"string\" "
         "Value=\"[PARAMETER5_1]\"/>"
      << "<RegistryValue Root=\"HKCU\" Key=\"Software\\CorvaneMsiTest\" Name=\"Temp\" Type=\"string\" "
         "Value=\"[MSINTEMP]\"/>"
      << "</Component></Directory></Directory></Directory>\n"
      << "<Feature Id=\"F\" Level=\"1\"><ComponentRef Id=\"Main\"/></Feature>\n</Product>\n</Wix>\n";
  std::ofstream(folder / "build.sh") << R"SH(set -e
wixl -o product.msi product.wxs
q() { msibuild product.msi -q "$1"; }
q "INSERT INTO \`CustomAction\` (\`Action\`, \`Type\`, \`Source\`, \`Target\`) VALUES ('SetInstallDir', 51, 'INSTALLDIR', '[PARAMETER4_1]')"
q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Condition\`, \`Sequence\`) VALUES ('SetInstallDir', 'PARAMETER4_1', 990)"
q "INSERT INTO \`CustomAction\` (\`Action\`, \`Type\`, \`Source\`, \`Target\`) VALUES ('FailOnPurpose', 19, '', 'The test package fails on purpose')"
q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Condition\`, \`Sequence\`) VALUES ('FailOnPurpose', 'PARAMETER5_1 = \"FAILNOW\" AND NOT REMOVE', 4001)"
q "INSERT INTO \`InstallExecuteSequence\` (\`Action\`, \`Condition\`, \`Sequence\`) VALUES ('ScheduleReboot', 'PARAMETER5_1 = \"WANTREBOOT\" AND NOT REMOVE', 6601)"
)SH" << "msibuild product.msi -s '" << kTitle << "' 'Test Makers' 'Intel;1033' '" << kRevision << "'\n";
  const std::string commands = "cd '" + folder.string() + "' && sh build.sh";
  ASSERT_EQ(std::system(commands.c_str()), 0) << commands;
}

// The setup script: TARGETDIR chosen on a first run (a maintenance run takes the kept one),
// two "Create Folder" statements that queue the folder and the choice, then Apply Changes
// (a removal when REMOVE is TRUE) and the results.
std::string Script(const std::string& choice = "chosen with maintenance $MAINTENANCE$ repair $REPAIR$") {
  return std::string("product-code: ") + kProduct + "\nrevision-code: " + kRevision + "\ntitle: " + kTitle +
         "\npublisher: Test Makers\ncontact: Test Support\n" +
         "statement: If\n  | MAINTENANCE\n  | 0\n  | FALSE\n"
         "statement: Set Variable\n  | TARGETDIR\n  | " + kTargetDir + "\n"
         "statement: End\n"
         "statement: Create Folder\n  | $TARGETDIR$\n"
         "statement: Create Folder\n  | " + choice + "\n"
         "statement: If\n  | REMOVE\n  | 0\n  | TRUE\n"
         "statement: Apply Changes\n  | Progress\n  | RESULT\n  | FALSE\n"
         "statement: Else\n"
         "statement: Apply Changes\n  | Progress\n  | RESULT\n  | TRUE\n"
         "statement: End\n"
         "statement: Write to Text File\n  | C:\\corvane-msi-results\\results.txt\n"
         "  | RESULT=$RESULT$$NEWLINE$LASTERROR=$LASTERROR$$NEWLINE$REBOOTCOMPUTER=$REBOOTCOMPUTER$"
         "$NEWLINE$MAINTENANCE=$MAINTENANCE$\n  | FALSE\n";
}

class ApplyChangesE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    RunWindowsProgram(WindowsBin() / "win32_tests.exe", {"--gtest_filter=NONE"});  // the prefix exists
    Clean();
    BuildMsi(work_ / "msi");
    spec_.msi = work_ / "msi" / "product.msi";
    spec_.script = Script();
    fs::create_directories(work_ / "data");
    spec_.data_dir = work_ / "data";
  }
  void TearDown() override {
    RunWindowsProgram("msiexec", {"/x", kProduct, "/qn"}, 120);
    Clean();
  }
  void Clean() {
    fs::remove_all(Drive() / "corvane msi test");
    fs::remove_all(Drive() / "corvane-msi-results");
    fs::remove_all(ProductInfo());
    Reg({"delete", kUninstallKey, "/f"});
    Reg({"delete", kIdentKey, "/f"});
    Reg({"delete", kValueKey, "/f"});
    Reg({"delete", "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + kLogTitle, "/f"});
    Reg({"delete", "HKLM\\System\\CurrentControlSet\\Control\\Session Manager", "/v", "PendingFileRenameOperations", "/f"});
  }
  static fs::path Drive() { return PrefixFolder() / "drive_c"; }
  static fs::path ProductInfo() {
    return Drive() / "users/Public/Application Data/Brenmoor/Installation Information" / kProduct;
  }
  static fs::path Info() { return ProductInfo() / kRevision; }
  static fs::path Installed() { return Drive() / "corvane msi test/Chosen Folder/payload.txt"; }

  // Runs `exe` silently with `args`; returns what its script wrote.
  Values RunSetup(const fs::path& exe, std::vector<std::string> args, int expected_exit) {
    fs::remove(Drive() / "corvane-msi-results/results.txt");
    fs::create_directories(Drive() / "corvane-msi-results");  // Write to Text File makes no folders
    args.insert(args.begin(), "/s");
    const RunResult r = RunWindowsProgram(exe, args, 240, SOURCE_DIR);
    EXPECT_EQ(r.exit_code, expected_exit & 0xFF) << r.output;
    return ReadValues(Drive() / "corvane-msi-results/results.txt");
  }

  WorkFolder work_{"apply-changes"};
  PackageSpec spec_;
};

TEST_F(ApplyChangesE2E, InstallChangeRepairRemove) {
  const fs::path setup = BuildPackage(work_ / "pkg", spec_);
  std::ofstream(work_ / "pkg" / "setup.bmp") << "BM";

  // 1. First installation: the folder and the registry value the script decided.
  Values v = RunSetup(setup, {}, 0);
  EXPECT_EQ(v["RESULT"], "COMPLETE") << v["LASTERROR"];
  EXPECT_EQ(v["MAINTENANCE"], "FALSE");
  EXPECT_EQ(ReadAll(Installed()), "installed by the stub\r\n");
  EXPECT_EQ(RegValue(kValueKey, "Choice"), "chosen with maintenance FALSE repair FALSE");
  const std::optional<std::string> temp = RegValue(kValueKey, "Temp");
  ASSERT_TRUE(temp.has_value());
  EXPECT_EQ(temp->back(), '\\') << *temp;  // MSINTEMP: the system temporary folder
  // The Installation Information folder and the registration.
  EXPECT_EQ(FilesBelow(Info()), (std::vector<std::string>{"orv.dll", "setup.bmp", "setup.dat", "setup.exe",
                                                          "setup.msi", "setup.par", "setup.res"}));
  const std::string info = "C:\\users\\Public\\Application Data\\Brenmoor\\Installation Information\\" +
                           std::string(kProduct) + "\\" + kRevision + "\\";
  EXPECT_EQ(RegValue(kUninstallKey, "DisplayName"), kTitle);
  EXPECT_EQ(RegValue(kUninstallKey, "UninstallString"), "\"" + info + "setup.exe\" REMOVE=TRUE MODIFY=FALSE");
  EXPECT_EQ(RegValue(kUninstallKey, "Publisher"), "Test Makers");
  EXPECT_EQ(RegValue(kUninstallKey, "Contact"), "Test Support");
  EXPECT_EQ(RegValue(kIdentKey, ""), info);
  const std::string par = ReadAll(Info() / "setup.par");
  EXPECT_NE(par.find("PARAMETER4_1\r\nC:\\corvane msi test\\Chosen Folder\\\r\n"), std::string::npos) << par;
  EXPECT_NE(par.find("MSINTEMP\r\n"), std::string::npos) << par;
  EXPECT_NE(ReadAll(Info() / "setup.dat").find("$\r\nC:\\corvane msi test\\Chosen Folder\\\r\nTRUE\r\n"),
            std::string::npos);

  // 2. A maintenance run from the Installation Information folder needs the sources: a
  // silent run cannot ask for them, so it is cancelled (exit code 1602) and installs nothing.
  v = RunSetup(Info() / "setup.exe", {}, 1602);
  EXPECT_EQ(v["RESULT"], "CANCEL");
  EXPECT_EQ(v["LASTERROR"], "Original setup sources required to complete operation, sources not found");
  EXPECT_EQ(RegValue(kValueKey, "Choice"), "chosen with maintenance FALSE repair FALSE");
  // With the sources beside it (the source marker in its data folder, where a user would
  // have pointed the folder prompt) it changes the value the package wrote.
  fs::create_directories(Info() / "data");
  std::ofstream(Info() / "data" / kProduct) << "";
  v = RunSetup(Info() / "setup.exe", {}, 0);
  EXPECT_EQ(v["RESULT"], "COMPLETE") << v["LASTERROR"];
  EXPECT_EQ(v["MAINTENANCE"], "TRUE");
  EXPECT_EQ(RegValue(kValueKey, "Choice"), "chosen with maintenance TRUE repair FALSE");

  // 3. A repair: the removed file comes back.
  fs::remove(Installed());
  v = RunSetup(Info() / "setup.exe", {"REPAIR=TRUE"}, 0);
  EXPECT_EQ(v["RESULT"], "COMPLETE") << v["LASTERROR"];
  EXPECT_TRUE(fs::exists(Installed()));
  EXPECT_EQ(RegValue(kValueKey, "Choice"), "chosen with maintenance TRUE repair TRUE");

  // 4. The removal started from the Installation Information folder itself, as the
  // uninstall string does.
  v = RunSetup(Info() / "setup.exe", {"REMOVE=TRUE", "MODIFY=FALSE"}, 0);
  EXPECT_FALSE(fs::exists(Installed()));
  EXPECT_FALSE(RegValue(kValueKey, "Choice").has_value());
  EXPECT_FALSE(RegValue(kUninstallKey, "DisplayName").has_value());
  EXPECT_FALSE(RegValue(kIdentKey, "").has_value());
  EXPECT_FALSE(fs::exists(Info()));
  // The running setup and orv.dll cannot be deleted: the folder is moved to "~0" and they
  // and the folder are scheduled for deletion at restart.
  EXPECT_EQ(FilesBelow(ProductInfo()), (std::vector<std::string>{"~0/orv.dll", "~0/setup.exe"}));
  const std::optional<std::string> pending =
      RegValue("HKLM\\System\\CurrentControlSet\\Control\\Session Manager", "PendingFileRenameOperations");
  ASSERT_TRUE(pending.has_value());
  const std::string moved = "C:\\users\\Public\\Application Data\\Brenmoor\\Installation Information\\" +
                            std::string(kProduct) + "\\~0";
  EXPECT_NE(pending->find(moved + "\\setup.exe\\0\\0"), std::string::npos) << *pending;
  EXPECT_NE(pending->find(moved + "\\orv.dll\\0\\0"), std::string::npos) << *pending;
  EXPECT_NE(pending->find(moved + "\\0"), std::string::npos) << *pending;
}

// The UTF-16 little-endian text of `bytes` as UTF-8 (the header has no surrogate pairs).
std::string Utf8FromUtf16(const std::string& bytes) {
  std::string text;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const unsigned c = static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8;
    if (c < 0x80) {
      text += static_cast<char>(c);
    } else if (c < 0x800) {
      text += static_cast<char>(0xC0 | c >> 6);
      text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      text += static_cast<char>(0xE0 | c >> 12);
      text += static_cast<char>(0x80 | (c >> 6 & 0x3F));
      text += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return text;
}

// The installer log's header on an NT system is UTF-16 little-endian read through the system
// code page: the title's trade mark sign and the TEMP folder's euro sign come out as those
// characters. Wine's installer writes its own first lines (8-bit text) over the start of the
// file, the banner; the variables after it are read back.
TEST_F(ApplyChangesE2E, TheLogHeaderIsUtf16ThroughTheSystemCodePage) {
  fs::create_directories(HostPathOnDriveC(kLogTemp));
  std::optional<TempInEnvironment> temp(kLogTemp);
  const fs::path log = work_ / "install.log";
  Values v = RunSetup(BuildPackage(work_ / "pkg", spec_), {"/l=" + WindowsPath(log), "TITLE=" + kLogTitle}, 0);
  temp.reset();
  fs::remove_all(HostPathOnDriveC(kLogTemp));
  EXPECT_EQ(v["RESULT"], "COMPLETE") << v["LASTERROR"];

  // The header's characters lie at even offsets from the start, also after Wine's lines.
  const std::string header = Utf8FromUtf16(ReadAll(log));
  EXPECT_NE(header.find("TITLE,\"" + kLogTitle + "\","), std::string::npos) << header;
  EXPECT_NE(header.find("TEMPDIR," + kLogTemp + "\\,"), std::string::npos) << header;
}

TEST_F(ApplyChangesE2E, AFailingCustomActionIsAnError) {
  spec_.script = Script("FAILNOW");
  Values v = RunSetup(BuildPackage(work_ / "pkg", spec_), {}, 1603);
  EXPECT_EQ(v["RESULT"], "ERROR");
  EXPECT_FALSE(v["LASTERROR"].empty());
  EXPECT_FALSE(fs::exists(Installed()));
  EXPECT_FALSE(fs::exists(Info()));
  EXPECT_FALSE(RegValue(kUninstallKey, "DisplayName").has_value());
}

TEST_F(ApplyChangesE2E, APackageThatAsksForARestart) {
  spec_.script = Script("WANTREBOOT");
  Values v = RunSetup(BuildPackage(work_ / "pkg", spec_), {}, 3010);
  EXPECT_EQ(v["RESULT"], "REBOOT");
  EXPECT_EQ(v["REBOOTCOMPUTER"], "TRUE");
  EXPECT_TRUE(fs::exists(Installed()));
  EXPECT_TRUE(fs::exists(Info() / "setup.exe"));
  EXPECT_EQ(RegValue(kUninstallKey, "DisplayName"), kTitle);
}

}  // namespace
}  // namespace setup::wine
