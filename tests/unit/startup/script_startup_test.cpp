// The start-up state of a script run, seen through what the script writes out.
#include "startup/script_startup.hpp"

#include <gtest/gtest.h>

#include "base/text.hpp"
#include "fake_machine.hpp"
#include "fake_platform.hpp"
#include "host_file_system.hpp"
#include "script_source.hpp"

namespace setup {
namespace {

// Information folder of an installation for all users; kUserInfo is its counterpart below the
// user's profile. Both end in a backslash, so a file name can be appended directly.
const char* kInfo = "C:\\Users\\Public\\Application Data\\Brenmoor\\Installation Information\\{PRODUCT}\\{REV}\\";
const char* kUserInfo = "C:\\Users\\ann\\Application Data\\Brenmoor\\Installation Information\\{PRODUCT}\\{REV}\\";

// Each test adjusts the fakes or the start-up state, calls Run, and compares the returned lines
// and sometimes the recorded end. The fakes are members, so files, registry values and message
// boxes last from one Run to the next within a test.
class StartupState_ : public ::testing::Test {
 protected:
  // The package file has to exist before a run; without it the run ends as PackageMissing.
  void SetUp() override {
    files.MakeFile("C:\\Temp\\orv1\\setup.msi", "package");
    state = testing::SampleStartupState();
  }

  // Runs a script that writes the named variables, one per line, and returns those lines.
  StringList Run(const std::vector<std::string>& names, int data_location = 0) {
    // The component names match those in the setup.dat texts used further down, so saved states
    // can be matched to this project.
    std::string source = "product-code: {PRODUCT}\nrevision-code: {REV}\ntitle: Demo\npublisher: Pub\n"
                         "component: 100 QELN-PREDEF-COMPONENT\ncomponent: 20 Docs\ncomponent: 3 Extras\n"
                         "data-location: " + std::to_string(data_location) + "\n";
    // One statement for each name: TITLE gives the text "TITLE=$TITLE$", which the run expands and
    // writes as "TITLE=Demo".
    for (const auto& name : names)
      source += "statement: Write to Text File\n  | C:\\out.txt\n  | " + name + "=$" + name + "$\n  | FALSE\n";
    SetupProject project;
    ParseSetupProject(tools::CompileScriptSource(source, tools::NewGuid), project);
    end = RunSetupScript(project, state, {&files, &registry, &shell, &ui, &system, &installer}).end;
    // Stays empty when the script wrote no file, so a run that fails before its first statement
    // returns no lines.
    std::string text;
    files.ReadFile("C:\\out.txt", text);
    // Removed so that a second Run in the same test doesn't see the lines of the first.
    files.RemoveFile("C:\\out.txt");
    return SplitLines(text);
  }

  testing::HostFileSystem files;
  testing::FakeSystemInfo system;
  testing::FakeInstaller installer;
  testing::FakeRegistry registry;
  testing::FakeShell shell;
  testing::FakeUi ui;
  StartupState state;
  // Starts as a failure, so a test that expects Completed can't pass without a run.
  RunEnd end = RunEnd::RuntimeError;
};

TEST_F(StartupState_, FirstInstallationForAnAdministrator) {
  EXPECT_EQ(Run({"TARGETDIR", "ALLUSERS", "DATADIR", "UNINSTALLLINK", "USERNAME", "USERCOMPANY", "NEEDSUPGRADE",
                 "MAINTENANCE", "MSIFILE", "SUPPORTDIR", "TEMPDIR", "SILENT", "STARTMENU", "COMPANY"}),
            (StringList{"TARGETDIR=C:\\Program Files\\Demo\\", "ALLUSERS=TRUE", "DATADIR=C:\\pkg\\data\\",
                        std::string("UNINSTALLLINK=") + kInfo + "setup.exe", "USERNAME=Ann Owner",
                        "USERCOMPANY=Ann Corp", "NEEDSUPGRADE=FALSE", "MAINTENANCE=FALSE",
                        "MSIFILE=C:\\Temp\\orv1\\setup.msi", "SUPPORTDIR=C:\\Temp\\orv1\\", "TEMPDIR=C:\\Temp\\",
                        "SILENT=TRUE", "STARTMENU=Demo", "COMPANY=Pub"}));
  EXPECT_EQ(end, RunEnd::Completed);
}

// Without the rights, both the target and the information folder move below the profile, and
// ALLUSERS turns FALSE.
TEST_F(StartupState_, UserWithoutAdministratorRightsInstallsBelowTheProfile) {
  system.admin = false;
  EXPECT_EQ(Run({"TARGETDIR", "ALLUSERS", "UNINSTALLLINK"}),
            (StringList{"TARGETDIR=C:\\Users\\ann\\Demo\\", "ALLUSERS=FALSE",
                        std::string("UNINSTALLLINK=") + kUserInfo + "setup.exe"}));
}

TEST_F(StartupState_, OnThe9xFamilyNobodyIsAnAdministratorAndInformationLivesInCommonFiles) {
  system.nt_family = false;
  system.admin_query_fails = true;  // never asked there
  EXPECT_EQ(Run({"TARGETDIR", "ALLUSERS", "UNINSTALLLINK"}),
            (StringList{"TARGETDIR=C:\\Program Files\\Demo\\", "ALLUSERS=FALSE",
                        "UNINSTALLLINK=C:\\Program Files\\Common Files\\Brenmoor\\Installation Information\\"
                        "{PRODUCT}\\{REV}\\setup.exe"}));
  // Completed shows that the failing administrator query did no harm here; on the NT family the
  // same failure ends the run.
  EXPECT_EQ(end, RunEnd::Completed);
}

TEST_F(StartupState_, DataLocationTwoKeepsDataInTheInformationFolder) {
  EXPECT_EQ(Run({"DATADIR"}, 2), StringList{std::string("DATADIR=") + kInfo});
  // Location 1 gives the same folder as the default 0, beside the package.
  EXPECT_EQ(Run({"DATADIR"}, 1), StringList{"DATADIR=C:\\pkg\\data\\"});
}

TEST_F(StartupState_, InstalledProductStates) {
  installer.state = kInstallStateDefault;
  // Differs from the project's {REV} only in letter case and still counts as the same package.
  installer.package_code = "{rev}";
  EXPECT_EQ(Run({"NEEDSUPGRADE", "MAINTENANCE"}), (StringList{"NEEDSUPGRADE=FALSE", "MAINTENANCE=TRUE"}));
  // The second Run sees this change because the installer is asked again at each start.
  installer.package_code = "{OLDER}";
  EXPECT_EQ(Run({"NEEDSUPGRADE", "MAINTENANCE"}), (StringList{"NEEDSUPGRADE=TRUE", "MAINTENANCE=FALSE"}));
}

TEST_F(StartupState_, MaintenanceRunTakesTheEarlierChoicesAndTheCommandLineStillWins) {
  installer.state = kInstallStateDefault;
  installer.package_code = "{REV}";
  // Three component names, their states in the same order, then the saved values: target folder,
  // all-users flag and start menu name.
  const std::string dat = "QELN-PREDEF-COMPONENT\r\nDocs\r\nExtras\r\n$\r\nTRUE\r\nTRUE\r\nFALSE\r\n$\r\n"
                          "D:\\Earlier\\\r\nFALSE\r\nEarlier Menu\r\nD:\\DATA~1\\\r\n";
  files.MakeFile(std::string(kInfo) + "setup.dat", "QELN-PREDEF-COMPONENT\r\n$\r\nTRUE\r\n$\r\nX:\\AllUsers\\\r\n");
  files.MakeFile(std::string(kUserInfo) + "setup.dat", dat);  // the per-user folder wins
  files.MakeFile(std::string(kUserInfo) + "setup.par", "PARAMETER3_1\r\nvalue\r\n");
  EXPECT_EQ(Run({"TARGETDIR", "ALLUSERS", "STARTMENU", "MAINTENANCE"}),
            (StringList{"TARGETDIR=D:\\Earlier\\", "ALLUSERS=FALSE", "STARTMENU=Earlier Menu", "MAINTENANCE=TRUE"}));

  // The saved files are still in place, so both sources compete. The command line is applied last:
  // it replaces the saved TARGETDIR, matching the name in lower case, and creates NEWNAME, while
  // STARTMENU keeps its saved value.
  state.command_line = ParseCommandLine("setup.exe /s targetdir=E:\\Chosen\\ REMOVE=TRUE NEWNAME=x");
  EXPECT_EQ(Run({"TARGETDIR", "REMOVE", "NEWNAME", "STARTMENU"}),
            (StringList{"TARGETDIR=E:\\Chosen\\", "REMOVE=TRUE", "NEWNAME=x", "STARTMENU=Earlier Menu"}));
}

TEST_F(StartupState_, PendingResumeValuesAreRemovedUnderBothKeys) {
  // The value name is the product code without its opening brace, so {PRODUCT} is stored as
  // "PRODUCT}".
  registry.WriteString(RegistryRoot::CurrentUser, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\", "PRODUCT}",
                       "C:\\setup.exe");
  registry.WriteString(RegistryRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\", "PRODUCT}",
                       "C:\\setup.exe");
  registry.WriteString(RegistryRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\", "Other",
                       "keep");
  Run({"TITLE"});
  // Of the three values only "Other" may be left; start-up must remove its own entry under both
  // roots and nothing else.
  EXPECT_EQ(registry.values.size(), 1u);
  EXPECT_EQ(registry.Value(RegistryRoot::LocalMachine, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run\\", "Other"),
            "keep");
}

TEST_F(StartupState_, FailingStartupQueryIsARuntimeErrorBeforeTheFirstStatement) {
  system.admin_query_fails = true;
  EXPECT_TRUE(Run({"TITLE"}).empty());
  EXPECT_EQ(end, RunEnd::RuntimeError);
  EXPECT_TRUE(ui.boxes.empty());  // silent

  // Without /s the run isn't silent, so the same failure now also shows a box.
  state.command_line = ParseCommandLine("setup.exe");
  EXPECT_TRUE(Run({"TITLE"}).empty());
  EXPECT_EQ(end, RunEnd::RuntimeError);
  ASSERT_EQ(ui.boxes.size(), 1u);
  EXPECT_EQ(ui.boxes[0].text.rfind("Runtime error in setup script:\r\rLine 0: ", 0), 0u) << ui.boxes[0].text;

  files.RemoveFile("C:\\Temp\\orv1\\setup.msi");
  // The query works again, so the missing package is the only cause left for the run to stop.
  system.admin_query_fails = false;
  Run({"TITLE"});
  EXPECT_EQ(end, RunEnd::PackageMissing);
}

}  // namespace
}  // namespace setup
