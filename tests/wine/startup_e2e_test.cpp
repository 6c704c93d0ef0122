// Whole setups run by the real stub under Wine: the start-up state a script sees, the
// support folder, start-up failures, and maintenance runs against a product really
// installed in the prefix.
#include <gtest/gtest.h>

#include <fstream>
#include <map>

#include "wine_harness.hpp"

namespace setup::wine {
namespace {

namespace fs = std::filesystem;

// A Unix exit status keeps only the low eight bits, so 1603 comes back from the Windows program as
// 67 (1603 - 6 * 256).
constexpr int kFailure = 1603 & 0xFF;


// A script that writes NAME=VALUE lines for the given variables into EXEDIR\values.txt.
std::string DumpScript(const std::string& header, const std::vector<std::string>& names) {
  // Statements are appended directly, so the header has to end with a newline.
  std::string script = header;
  // For SILENT this adds a statement that writes the line SILENT=$SILENT$, and the setup replaces
  // the part between dollar signs. The file name follows $EXEDIR$ without a separator because that
  // value already ends in a backslash. The statements share one file, so each must add its line
  // and keep the earlier ones.
  for (const auto& n : names)
    script += "statement: Write to Text File\n  | $EXEDIR$values.txt\n  | " + n + "=$" + n + "$\n  | FALSE\n";
  return script;
}

// Both codes appear again as kProduct and kPackage in InstalledProduct. They must stay equal, or
// the setup no longer matches the installed product.
const char* kHeader =
    "product-code: {0B8E4C3A-1D2F-4E5A-9B6C-7D8E9F0A1B2C}\n"
    "revision-code: {1C9F5D4B-2E3A-4F6B-8C7D-9E0F1A2B3C4D}\n"
    "title: Wine Test Product\npublisher: Test Makers\n";

// Gives each test its own work folder and package description, and compares the support folders
// before and after it. Tests change spec_ step by step, so a setting stays in force for later
// packages of the same test until it is replaced.
class StubRuns : public ::testing::Test {
 protected:
  void SetUp() override {
    // The filter matches no test, so the program only starts and exits. This has to come before
    // the folder list is taken, which looks inside the prefix.
    RunWindowsProgram(WindowsBin() / "win32_tests.exe", {"--gtest_filter=NONE"});  // the prefix exists
    before_ = SupportFolders();
    fs::create_directories(work_.Path() / "res");
    // The line ending is written out because the stream on the host would add a bare newline.
    // InstalledProduct packs this same file into its msi.
    std::ofstream(work_.Path() / "res" / "readme.txt") << "from the resource\r\n";
    spec_.res_dir = work_.Path() / "res";
    spec_.wxs = fs::path(SOURCE_DIR) / "samples/demo/product.wxs";
  }
  // The lists must be equal, so a test that adds or removes support folders itself has to take
  // before_ again.
  void TearDown() override { EXPECT_EQ(SupportFolders(), before_) << "a support folder was left behind"; }

  // Builds the package in folder `name`, runs it with `args`, returns the written values.
  Values Run(const std::string& name, const std::vector<std::string>& names, const std::vector<std::string>& args,
             int expected_exit = 0) {
    // Only the script is replaced here; res_dir and wxs keep what SetUp or the test gave them. Use
    // a new folder name for each call, so that values.txt holds the lines of one run only.
    spec_.script = DumpScript(kHeader, names);
    const fs::path exe = BuildPackage(work_ / name, spec_);
    const RunResult r = RunWindowsProgram(exe, args, 120, SOURCE_DIR);
    // A non-fatal check, since the fatal gtest macros cannot be used in a function that returns a
    // value.
    EXPECT_EQ(r.exit_code, expected_exit) << r.output;
    return ReadValues(work_ / name / "values.txt");
  }

  WorkFolder work_{"runs"};
  PackageSpec spec_;
  std::vector<std::string> before_;
};

TEST_F(StubRuns, PredefinedVariables) {
  const Values v = Run("predef", {"EXEDIR", "EXEFILE", "SILENT", "CMDLINE", "TITLE", "COMPANY", "PRODUCTCODE",
                                  "REVISIONCODE", "ROOTDIR", "TEMPDIR", "SUPPORTDIR", "MSIFILE", "DATADIR", "TARGETDIR",
                                  "STARTMENU", "ALLUSERS", "WIZARD", "PROGRESS", "MAINTENANCE", "NEEDSUPGRADE",
                                  "UNINSTALLLINK", "LOGGED", "SFXPATH", "SFXFILE"},
                       {"/s"});
  // Folder variables end in a backslash, so the expected path gets one too.
  const std::string exedir = WindowsPath(work_ / "predef") + "\\";
  EXPECT_EQ(v.at("EXEDIR"), exedir);
  EXPECT_EQ(v.at("ROOTDIR"), exedir);
  EXPECT_EQ(v.at("EXEFILE"), exedir + "setup.exe");
  EXPECT_EQ(v.at("SILENT"), "TRUE");
  EXPECT_EQ(v.at("CMDLINE"), "/s");
  EXPECT_EQ(v.at("TITLE"), "Wine Test Product");
  EXPECT_EQ(v.at("STARTMENU"), "Wine Test Product");
  EXPECT_EQ(v.at("COMPANY"), "Test Makers");
  EXPECT_EQ(v.at("PRODUCTCODE"), "{0B8E4C3A-1D2F-4E5A-9B6C-7D8E9F0A1B2C}");
  EXPECT_EQ(v.at("REVISIONCODE"), "{1C9F5D4B-2E3A-4F6B-8C7D-9E0F1A2B3C4D}");
  EXPECT_EQ(v.at("DATADIR"), exedir + "data\\");
  EXPECT_EQ(v.at("TARGETDIR"), "C:\\Program Files\\Wine Test Product\\");
  EXPECT_EQ(v.at("ALLUSERS"), "TRUE");
  EXPECT_EQ(v.at("WIZARD"), "NEXT");
  EXPECT_EQ(v.at("PROGRESS"), "0");
  EXPECT_EQ(v.at("MAINTENANCE"), "FALSE");
  EXPECT_EQ(v.at("NEEDSUPGRADE"), "FALSE");
  EXPECT_EQ(v.at("LOGGED"), "");
  EXPECT_EQ(v.at("SFXPATH"), "");
  const std::string& support = v.at("SUPPORTDIR");
  // Searching backwards from position 0 can match only at the start, so this is a "starts with"
  // test that leaves the folder number open.
  EXPECT_EQ(support.rfind(v.at("TEMPDIR") + "orv", 0), 0u) << support;
  EXPECT_EQ(support.back(), '\\');
  EXPECT_EQ(v.at("MSIFILE"), support + "setup.msi");
  // Only the tail is compared, as the folder in front depends on the prefix. The product code and
  // then the revision code name the last two folders.
  EXPECT_NE(v.at("UNINSTALLLINK").find("\\Brenmoor\\Installation Information\\{0B8E4C3A-1D2F-4E5A-9B6C-7D8E9F0A1B2C}"
                                       "\\{1C9F5D4B-2E3A-4F6B-8C7D-9E0F1A2B3C4D}\\setup.exe"),
            std::string::npos)
      << v.at("UNINSTALLLINK");
}

TEST_F(StubRuns, CommandLineSwitchesAndOverrides) {
  // Switches are accepted with a dash or a slash and in either case. An unknown one such as /x
  // must not stop the run, since Run expects exit code 0.
  const Values v = Run("cmdline", {"LOGGED", "SFXPATH", "SFXFILE", "TARGETDIR", "NEWNAME", "SILENT"},
                       {"-S", "/l=C:\\Logs\\Setup.LOG", "/m=C:\\Outer\\Pack.EXE", "targetdir=D:\\Chosen\\",
                        "NewName=Mixed Case", "/x=ignored"});
  // Switch values arrive in lower case, while the NAME=value overrides below keep the case of the
  // value and only raise the name: NewName is read as NEWNAME.
  EXPECT_EQ(v.at("LOGGED"), "c:\\logs\\setup.log");
  // The /m path is split after its last backslash into a folder and a file name.
  EXPECT_EQ(v.at("SFXPATH"), "c:\\outer\\");
  EXPECT_EQ(v.at("SFXFILE"), "pack.exe");
  EXPECT_EQ(v.at("TARGETDIR"), "D:\\Chosen\\");
  EXPECT_EQ(v.at("NEWNAME"), "Mixed Case");
  EXPECT_EQ(v.at("SILENT"), "TRUE");
}

TEST_F(StubRuns, SupportFolderIsFilledFromTheResourceNumberedAndRemoved) {
  // Two folders of earlier runs stand in the way: this run takes the next number.
  const fs::path temp = WineTempFolder();
  // Finds the first free number. With no folders present n is 1, orv1 and orv2 are created, and
  // the run must take orv3.
  int n = 1;
  while (fs::exists(temp / ("orv" + std::to_string(n)))) ++n;
  fs::create_directories(temp / ("orv" + std::to_string(n)));
  fs::create_directories(temp / ("orv" + std::to_string(n + 1)));
  // If the assertion on the run ends the test early, TearDown compares with this list, which
  // includes the two folders just made.
  before_ = SupportFolders();
  spec_.script = std::string(kHeader) +
                 "statement: Read from Text File\n  | $SUPPORTDIR$readme.txt\n  | LINE\n  | EOF\n"
                 "statement: Write to Text File\n  | $EXEDIR$values.txt\n  | LINE=$LINE$\n  | FALSE\n"
                 "statement: Write to Text File\n  | $EXEDIR$values.txt\n  | SUPPORTDIR=$SUPPORTDIR$\n  | FALSE\n";
  const fs::path exe = BuildPackage(work_ / "support", spec_);
  ASSERT_EQ(RunWindowsProgram(exe, {"/s"}).exit_code, 0);
  const Values v = ReadValues(work_ / "support" / "values.txt");
  EXPECT_EQ(v.at("LINE"), "from the resource");
  // The backslashes on both sides keep orv3 from matching orv30.
  EXPECT_NE(v.at("SUPPORTDIR").find("\\orv" + std::to_string(n + 2) + "\\"), std::string::npos) << v.at("SUPPORTDIR");
  // This call removes a folder only when it is empty and throws otherwise, so it also shows that
  // the run put nothing into the occupied folders.
  fs::remove(temp / ("orv" + std::to_string(n)));
  fs::remove(temp / ("orv" + std::to_string(n + 1)));
  before_ = SupportFolders();
}

TEST_F(StubRuns, StartupFailuresEndWith1603) {
  spec_.script = std::string(kHeader) + "statement: End\n";
  spec_.wxs.clear();
  const fs::path no_package = BuildPackage(work_ / "no-msi", spec_);
  EXPECT_EQ(RunWindowsProgram(no_package, {"/s"}).exit_code, kFailure);

  // The package source is restored so that the flipped byte is the only thing wrong with the
  // second setup.
  spec_.wxs = fs::path(SOURCE_DIR) / "samples/demo/product.wxs";
  const fs::path damaged = BuildPackage(work_ / "damaged", spec_);
  // setup.res lies beside the executable and can be altered after the build. XOR with a nonzero
  // value changes the byte whatever it was, and the length stays the same.
  std::string archive = ReadAll(work_ / "damaged" / "setup.res");
  archive[archive.size() / 2] ^= 0x55;  // one flipped byte fails a checksum
  WriteAll(work_ / "damaged" / "setup.res", archive);
  EXPECT_EQ(RunWindowsProgram(damaged, {"/s"}).exit_code, kFailure);

  spec_.script = std::string(kHeader) + "statement: If\n  | 1\n  | 0\n  | 1\n  | FALSE\n";
  EXPECT_EQ(RunWindowsProgram(BuildPackage(work_ / "fault", spec_), {"/s"}).exit_code, kFailure)
      << "a block without its End fails validation";
}

// A product really installed in the prefix from a wixl-built package whose package code is
// the revision code of the setup under test.
class InstalledProduct : public StubRuns {
 protected:
  static constexpr const char* kProduct = "{0B8E4C3A-1D2F-4E5A-9B6C-7D8E9F0A1B2C}";
  static constexpr const char* kPackage = "{1C9F5D4B-2E3A-4F6B-8C7D-9E0F1A2B3C4D}";

  // The base SetUp must run first, as it writes the res/readme.txt that the installer source
  // names. A failed assertion here skips the test body, but TearDown still runs.
  void SetUp() override {
    StubRuns::SetUp();
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before wixl reads it.
    std::ofstream(work_ / "installed.wxs")
        << "<?xml version=\"1.0\"?>\n<Wix xmlns=\"http://schemas.microsoft.com/wix/2006/wi\">\n"
           "<Product Id=\"" << kProduct << "\" Name=\"Wine Test Product\" Language=\"1033\" Version=\"1.0.0\" "
           "Manufacturer=\"Test Makers\" UpgradeCode=\"{2D0A6E5C-3F4B-4071-9D8E-0F1A2B3C4D5E}\">\n"
           "<Package Id=\"" << kPackage << "\" InstallerVersion=\"200\" Compressed=\"yes\" InstallScope=\"perMachine\"/>\n"
           "<Media Id=\"1\" Cabinet=\"p.cab\" EmbedCab=\"yes\"/>\n"
           "<Directory Id=\"TARGETDIR\" Name=\"SourceDir\"><Directory Id=\"ProgramFilesFolder\">"
           "<Directory Id=\"INSTALLDIR\" Name=\"Wine Test Product\">"
           "<Component Id=\"Main\" Guid=\"{3E1B7F6D-4A5C-4182-8E9F-1A2B3C4D5E6F}\">"
           "<File Id=\"ReadMe\" Name=\"readme.txt\" Source=\"res/readme.txt\"/></Component>"
           "</Directory></Directory></Directory>\n"
           "<Feature Id=\"F\" Level=\"1\"><ComponentRef Id=\"Main\"/></Feature>\n</Product>\n</Wix>\n";
    // wixl draws a fresh package code; msibuild writes the one this test needs.
    ASSERT_EQ(std::system(("cd " + work_.Path().string() + " && wixl -o installed.msi installed.wxs && " +
                           "msibuild installed.msi -s 'Wine Test Product' 'Test Makers' 'Intel;1033' '" + kPackage + "'")
                              .c_str()),
              0);
    const RunResult install = RunWindowsProgram("msiexec", {"/i", WindowsPath(work_ / "installed.msi"), "/qn"}, 120);
    ASSERT_EQ(install.exit_code, 0) << install.output;
  }
  // Without the uninstall the product would stay in the prefix, and tests such as
  // PredefinedVariables, which expect MAINTENANCE to be FALSE for the same product code, would
  // fail. The exit code is not checked, so this also runs after a failed install.
  void TearDown() override {
    RunWindowsProgram("msiexec", {"/x", kProduct, "/qn"}, 120);
    StubRuns::TearDown();
  }
};

TEST_F(InstalledProduct, SamePackageIsMaintenanceOtherPackageNeedsUpgrade) {
  Values v = Run("same", {"MAINTENANCE", "NEEDSUPGRADE"}, {"/s"});
  EXPECT_EQ(v.at("MAINTENANCE"), "TRUE");
  EXPECT_EQ(v.at("NEEDSUPGRADE"), "FALSE");

  // Same product code, different revision code: the installed product is found, but it came from
  // another package. Run always uses kHeader, so this package is built by hand.
  spec_.script = DumpScript(std::string("product-code: ") + kProduct +
                                "\nrevision-code: {99999999-2E3A-4F6B-8C7D-9E0F1A2B3C4D}\ntitle: Wine Test Product\n",
                            {"MAINTENANCE", "NEEDSUPGRADE"});
  const fs::path other = BuildPackage(work_ / "other", spec_);
  ASSERT_EQ(RunWindowsProgram(other, {"/s"}).exit_code, 0);
  v = ReadValues(work_ / "other" / "values.txt");
  EXPECT_EQ(v.at("MAINTENANCE"), "FALSE");
  EXPECT_EQ(v.at("NEEDSUPGRADE"), "TRUE");
}

TEST_F(InstalledProduct, MaintenanceRunReadsTheEarlierChoicesAndClearsTheResumeValue) {
  // The folders follow the layout checked for UNINSTALLLINK. The product was installed by msiexec
  // directly, so the test supplies the saved choices itself.
  const fs::path info = PrefixFolder() / "drive_c/users/Public/Application Data/Brenmoor" /
                        "Installation Information" / kProduct / kPackage;
  fs::create_directories(info);
  // Binary mode writes the line endings exactly as given. The checks below expect the folder from
  // the fifth line and the menu name from the seventh.
  std::ofstream(info / "setup.dat", std::ios::binary)
      << "QELN-PREDEF-COMPONENT\r\n$\r\nTRUE\r\n$\r\nD:\\Earlier\\\r\nTRUE\r\nEarlier Menu\r\nD:\\DATA\\\r\n";
  const char* run_key = "HKEY_CURRENT_USER\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  const char* machine_run_key = "HKEY_LOCAL_MACHINE\\Software\\Microsoft\\Windows\\CurrentVersion\\Run";
  // The value name is the first eight digits of the product code. It is planted under both the
  // user and the machine key, because the run has to clear both.
  for (const char* key : {run_key, machine_run_key})
    ASSERT_EQ(RunWindowsProgram("reg", {"add", key, "/v", "0B8E4C3A", "/d", "C:\\setup.exe", "/f"}).exit_code, 0);

  Values v = Run("maintenance", {"MAINTENANCE", "TARGETDIR", "STARTMENU"}, {"/s"});
  EXPECT_EQ(v.at("MAINTENANCE"), "TRUE");
  EXPECT_EQ(v.at("TARGETDIR"), "D:\\Earlier\\");
  EXPECT_EQ(v.at("STARTMENU"), "Earlier Menu");
  // A query for a missing value ends with a nonzero code, so nonzero here means the value is gone.
  for (const char* key : {run_key, machine_run_key})
    EXPECT_NE(RunWindowsProgram("reg", {"query", key, "/v", "0B8E4C3A"}).exit_code, 0) << key;

  // A folder given on the command line must win over the saved D:\Earlier\.
  v = Run("override", {"TARGETDIR"}, {"/s", "TARGETDIR=E:\\Chosen\\"});
  EXPECT_EQ(v.at("TARGETDIR"), "E:\\Chosen\\");
  // This tree lies in the prefix, outside the work folder, and would otherwise offer its saved
  // choices to later runs.
  fs::remove_all(PrefixFolder() / "drive_c/users/Public/Application Data/Brenmoor");
}

}  // namespace
}  // namespace setup::wine
