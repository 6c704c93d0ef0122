// The installer run against a fake msi.dll: the property queue written into the
// package, the derived folders and their quoting, the command lines, the property file and
// log header, and the thread's outcomes.
#include <gtest/gtest.h>

#include <stdexcept>

#include "base/comma_text.hpp"
#include "fake_machine.hpp"
#include "host_file_system.hpp"
#include "installer/installer_run.hpp"
#include "installer/property_queue.hpp"

namespace setup {
namespace {

using testing::FakeInstaller;
using testing::HostFileSystem;

// The tests use this path both as a file in the host file system and as the key of the fake
// installer's package tables, so the two must agree.
const std::string kPackage = "C:\\Temp\\orv1\\setup.msi";

// A later value wins over an earlier one in the queue and over a row already in the package. Rows
// the queue does not name, here ProductName, stay.
TEST(PropertyQueue, WritesEveryPairLaterValuesWin) {
  FakeInstaller installer;
  installer.packages[kPackage] = {{"ProductName", "P"}, {"EXISTING", "old"}};
  InstallerPropertyQueue queue;
  queue.QueueInstallerProperty("PARAMETER3_1", "first");
  queue.QueueInstallerProperty("EXISTING", "new");
  queue.QueueInstallerProperty("PARAMETER3_1", "second");
  queue.QueueInstallerProperty("MSINTEMP", "C:\\Temp\\");
  std::string error;
  ASSERT_TRUE(ApplyQueuedProperties(installer, queue, kPackage, error)) << error;
  // Applying uses the queue up, so the same pairs are not written a second time.
  EXPECT_TRUE(queue.Empty());
  const auto& table = installer.packages[kPackage];
  EXPECT_EQ(table.at("PARAMETER3_1"), "second");
  EXPECT_EQ(table.at("EXISTING"), "new");
  EXPECT_EQ(table.at("MSINTEMP"), "C:\\Temp\\");
  EXPECT_EQ(table.at("ProductName"), "P");
}

// The package is not registered with the fake, so success with no recorded call shows that an
// empty queue returns before anything is opened.
TEST(PropertyQueue, AnEmptyQueueLeavesThePackageAlone) {
  FakeInstaller installer;
  InstallerPropertyQueue queue;
  std::string error;
  EXPECT_TRUE(ApplyQueuedProperties(installer, queue, kPackage, error));
  EXPECT_TRUE(installer.calls.empty());
}

// Covers the two stages that can fail, opening and saving. Each has its own wording, and the open
// failure also carries the system's number and text.
TEST(PropertyQueue, APackageThatCannotBeOpenedOrCommittedFails) {
  FakeInstaller installer;
  installer.error_texts[110] = "The system cannot open the device or file specified.";
  InstallerPropertyQueue queue;
  queue.QueueInstallerProperty("MSINTEMP", "C:\\Temp\\");
  std::string error;
  EXPECT_FALSE(ApplyQueuedProperties(installer, queue, kPackage, error));
  EXPECT_NE(error.find("cannot be opened"), std::string::npos) << error;
  EXPECT_NE(error.find("error 110: The system cannot open"), std::string::npos) << error;
  // A failed attempt empties the queue as well. Nothing is kept for a retry, which is why the pair
  // is queued again below.
  EXPECT_TRUE(queue.Empty());

  installer.packages[kPackage] = {};
  installer.commit_result = 1627;
  queue.QueueInstallerProperty("MSINTEMP", "C:\\Temp\\");
  EXPECT_FALSE(ApplyQueuedProperties(installer, queue, kPackage, error));
  EXPECT_NE(error.find("cannot be saved"), std::string::npos) << error;
  // Written rows count only once the commit succeeds, so a failed save leaves the table as it was.
  EXPECT_TRUE(installer.packages[kPackage].empty());
}

// ---- Folders, command lines, files ------------------------------------------------------

TEST(InstallerRun, CommandLinesAndQuoting) {
  HostFileSystem files;
  files.MakeFile(kPackage, "x");
  // The short form comes without its closing backslash; the folders in the expected lines have it
  // again.
  files.SetShortPath("C:\\Temp\\orv1\\", "C:\\Temp\\orv1");
  // Short names kept: the line as a whole.
  files.SetShortPath("C:\\Setup Files\\data\\", "C:\\SETUPF~1\\data");
  InstallerPaths paths = DeriveInstallerPaths(files, kPackage, "C:\\Setup Files\\data\\");
  EXPECT_TRUE(files.Exists("C:\\Setup Files\\data\\"));  // created
  // Both modes share everything from ARPSYSTEMCOMPONENT on and differ only in the leading
  // properties. An empty ALLUSERS has to be written as a pair of quotes on a command line.
  EXPECT_EQ(InstallCommandLine(true, false, paths),
            "ADDLOCAL=ALL ALLUSERS=1 ARPSYSTEMCOMPONENT=1 ARPNOREMOVE=1 ARPNOMODIFY=1 ARPNOREPAIR=1 "
            "SRCDIR=C:\\SETUPF~1\\data\\ SOURCELIST=C:\\SETUPF~1\\data\\;C:\\Temp\\orv1\\ "
            "MEDIAPACKAGEPATH=\\SETUPF~1\\ REBOOT=R ");
  EXPECT_EQ(InstallCommandLine(false, true, paths),
            "REINSTALL=ALL REINSTALLMODE=vomus ALLUSERS=\"\" ARPSYSTEMCOMPONENT=1 ARPNOREMOVE=1 ARPNOMODIFY=1 "
            "ARPNOREPAIR=1 SRCDIR=C:\\SETUPF~1\\data\\ SOURCELIST=C:\\SETUPF~1\\data\\;C:\\Temp\\orv1\\ "
            "MEDIAPACKAGEPATH=\\SETUPF~1\\ REBOOT=R ");

  // No short-name support: the long path with its space, quoted, and the list quoted whole.
  files.SetShortPath("C:\\Setup Files\\data\\", "");
  // The paths are a snapshot of the file system, so they are derived again after the short name is
  // taken away.
  paths = DeriveInstallerPaths(files, kPackage, "C:\\Setup Files\\data\\");
  EXPECT_TRUE(paths.data_quoted);
  EXPECT_EQ(InstallCommandLine(true, false, paths),
            "ADDLOCAL=ALL ALLUSERS=1 ARPSYSTEMCOMPONENT=1 ARPNOREMOVE=1 ARPNOMODIFY=1 ARPNOREPAIR=1 "
            "SRCDIR=\"C:\\Setup Files\\data\\\" SOURCELIST=\"C:\\Setup Files\\data\\;C:\\Temp\\orv1\\\" "
            "MEDIAPACKAGEPATH=\"\\Setup Files\\\" REBOOT=R ");
  // Removal sets properties one by one and not through a command line, so an empty ALLUSERS is a
  // truly empty value here. The folder values keep the quotes they have on the command line.
  const std::vector<InstallerProperty> removal = RemovalProperties(false, paths);
  const std::vector<std::pair<std::string, std::string>> expected = {
      {"ALLUSERS", ""},
      {"REMOVE", "ALL"},
      {"SRCDIR", "\"C:\\Setup Files\\data\\\""},
      {"SOURCELIST", "\"C:\\Setup Files\\data\\;C:\\Temp\\orv1\\\""},
      {"MEDIAPACKAGEPATH", "\"\\Setup Files\\\""},
      {"REBOOT", "R"}};
  // The loop below indexes both lists, so a difference in length must end the test first.
  ASSERT_EQ(removal.size(), expected.size());
  for (size_t i = 0; i < removal.size(); ++i) {
    EXPECT_EQ(removal[i].name, expected[i].first);
    EXPECT_EQ(removal[i].value, expected[i].second);
  }
  EXPECT_EQ(RemovalProperties(true, paths)[0].value, "1");

  // A package folder without a short form is quoted in the source list only.
  files.SetShortPath("C:\\Temp\\orv1\\", "");
  files.SetShortPath("C:\\Setup Files\\data\\", "C:\\SETUPF~1\\data");
  paths = DeriveInstallerPaths(files, kPackage, "C:\\Setup Files\\data\\");
  EXPECT_TRUE(paths.package_quoted);
  EXPECT_FALSE(paths.data_quoted);
  EXPECT_EQ(paths.source_list, "\"C:\\SETUPF~1\\data\\;C:\\Temp\\orv1\\\"");
}

// The list alternates names and values. ALLUSERS may stand at any pair, but name and value must
// match in case, and an empty list means false.
TEST(InstallerRun, AllUsersTestIsExact) {
  EXPECT_TRUE(AllUsersTest({"A", "1", "ALLUSERS", "TRUE"}));
  EXPECT_FALSE(AllUsersTest({"ALLUSERS", "True"}));
  EXPECT_FALSE(AllUsersTest({"ALLUSERS", "-1"}));
  EXPECT_FALSE(AllUsersTest({"allusers", "TRUE"}));
  EXPECT_FALSE(AllUsersTest({}));
}

TEST(InstallerRun, PropertyFileAndLogHeader) {
  InstallerPaths paths;
  paths.data_folder = "C:\\D\\data\\";
  paths.media_folder = "\\D\\";
  paths.package_folder = "C:\\Temp\\orv1\\";
  const std::string text = InstallerPropertyFileText(paths, {"SKIP", "TRUE", "FALSE"},
                                                     {"PARAMETER2_1", "C:\\\\x\\\\y", "MSINTEMP", "\\\\srv\\\\t\\\\"},
                                                     {"A", "1", "targetdir", "C:\\\\P\\\\", "TARGETDIR", "no"});
  EXPECT_EQ(text,
            "SourceDir\r\nC:\\D\\data\\\r\nMEDIAPACKAGEPATH\r\n\\D\\\r\nACTION1\r\nSKIP\r\nACTION2\r\nTRUE\r\n"
            "ACTION3\r\nFALSE\r\nPARAMETER2_1\r\nC:\\x\\y\r\nMSINTEMP\r\n\\\\srv\\t\\\r\ntargetdir\r\nC:\\P\\\r\n");

  InstallerRunDescription d;
  d.variables = "A,1";
  // An empty list keeps its heading and leaves a blank line under it, so the header has the same
  // sections in every run.
  d.previous_parameters = "";
  d.actions = "SKIP,TRUE";
  d.package_path = kPackage;
  d.product_code = "{P}";
  // The time is handed in and not read from a clock, which keeps the header predictable.
  d.log_time = "01/02/2024 10:11:12";
  const std::string header = InstallerLogHeader(d, paths);
  EXPECT_EQ(header,
            "=== Corvane: Applying Changes @01/02/2024 10:11:12 ===\r\n\r\n"
            "*** Variables ***\r\nA,1\r\n\r\n*** Properties ***\r\n\r\n\r\n*** Actions ***\r\nSKIP,TRUE\r\n\r\n"
            "*** MSI Database ***\r\nC:\\Temp\\orv1\\setup.msi\r\n\r\n*** GUID ***\r\n{P}\r\n\r\n"
            "*** Data Directory ***\r\nC:\\D\\data\\\r\n\r\n*** Media Directory ***\r\n\\D\\\r\n\r\n"
            "*** MSI Directory ***\r\nC:\\Temp\\orv1\\\r\n\r\n\r\n");
}

// On NT the header is UTF-16 little-endian, its 8-bit text read in the system code page: the
// title's trade mark sign (0x99) and a folder's euro sign (0x80) of the Western European code
// page are U+2122 and U+20AC there, not U+0099 and U+0080. On 9x the bytes stay as they are.
TEST(InstallerRun, TheLogHeaderIsWidenedThroughTheSystemCodePage) {
  testing::FakeSystemInfo system;
  EXPECT_EQ(EncodeLogHeader("A=", true, system), std::string("A\0=\0", 4));
  // The expected text holds zero bytes, so its length must be given or it would end at the first
  // one. The 15 input bytes become 15 units of two bytes, 30 in all, low byte first: 0x99 gives 22
  // 21 and 0x80 gives AC 20. No byte order mark is added.
  EXPECT_EQ(EncodeLogHeader("Corvane\x99 C:\\x\x80\xE9", true, system),
            std::string("C\0o\0r\0v\0a\0n\0e\0\x22\x21 \0C\0:\0\\\0x\0\xAC\x20\xE9\0", 30));
  EXPECT_EQ(EncodeLogHeader("Corvane\x99", false, system), "Corvane\x99");
}

// ---- The thread's body ------------------------------------------------------------------

class ThreadBody : public ::testing::Test {
 protected:
  void SetUp() override {
    files.MakeFile(kPackage, "x");
    installer.packages[kPackage] = {{"ProductName", "P"}};
    installer.error_texts[1603] = "Fatal error during installation.";
    description.package_path = kPackage;
    description.variables = ToCommaText({"TITLE", "My Product", "SILENT", "TRUE", "ALLUSERS", "TRUE", "TARGETDIR",
                                         "C:\\P\\"});
    description.actions = "SKIP,TRUE";
    description.product_code = "{PRODUCT}";
    description.data_folder = "C:\\pkg\\data\\";
    description.temp_folder = "C:\\Temp\\";
    queue.QueueInstallerProperty("MSINTEMP", "C:\\Temp\\");
  }
  InstallerOutcome Run() {
    ExecuteInstallerRun(installer, files, system, queue, description, state);
    return OutcomeOf(state);
  }
  // A run on an installer of its own (a case of a table), with the fixture's package and
  // error texts: its outcome and error text.
  std::pair<InstallerOutcome, std::string> RunOn(FakeInstaller& other) {
    other.packages[kPackage] = {};
    other.error_texts.insert(installer.error_texts.begin(), installer.error_texts.end());
    InstallerRunState s{progress};
    InstallerPropertyQueue q;
    ExecuteInstallerRun(other, files, system, q, description, s);
    return {OutcomeOf(s), s.error_text};
  }

  HostFileSystem files;
  FakeInstaller installer;
  testing::FakeSystemInfo system;
  InstallerPropertyQueue queue;
  InstallerRunDescription description;
  InstallerProgress progress;
  // Built from progress, which must therefore be declared before it: members are initialised in
  // the order of their declaration.
  InstallerRunState state{progress};
};

TEST_F(ThreadBody, FirstInstallationSucceeds) {
  std::string property_file;
  installer.during_install = [&](InstallerMessageSink& sink) {
    files.ReadFile("C:\\Temp\\{PRODUCT}", property_file);
    sink.OnInstallerMessage(installer_message::Progress, "1: 0 2: 200 3: 0 ");
    return 0u;
  };
  EXPECT_EQ(Run(), InstallerOutcome::Succeeded);
  ASSERT_EQ(installer.installs.size(), 1u);
  EXPECT_EQ(installer.installs[0].first, kPackage);
  EXPECT_EQ(installer.installs[0].second.rfind("ADDLOCAL=ALL ALLUSERS=1 ", 0), 0u) << installer.installs[0].second;
  EXPECT_EQ(installer.packages[kPackage]["MSINTEMP"], "C:\\Temp\\");
  EXPECT_EQ(installer.ui_level, 0x102u);
  EXPECT_EQ(installer.filter, 0u);  // removed again after the run
  EXPECT_EQ(installer.calls.back(), "ClearExternalUI");
  EXPECT_TRUE(state.silent);
  EXPECT_EQ(state.caption, "My Product");
  EXPECT_NE(property_file.find("ACTION2\r\nTRUE\r\n"), std::string::npos) << property_file;
  EXPECT_FALSE(files.Exists("C:\\Temp\\{PRODUCT}"));  // deleted after the run
  EXPECT_EQ(state.channel.Read().maximum, 200);
  EXPECT_TRUE(installer.log_path.empty());  // no log path: logging stays off
}

TEST_F(ThreadBody, AnInstalledProductIsReinstalled) {
  installer.state = kInstallStateDefault;
  EXPECT_EQ(Run(), InstallerOutcome::Succeeded);
  EXPECT_EQ(installer.installs.at(0).second.rfind("REINSTALL=ALL REINSTALLMODE=vomus ALLUSERS=1 ", 0), 0u);
}

TEST_F(ThreadBody, ResultCodes) {
  struct Case {
    unsigned code;
    InstallerOutcome outcome;
    std::string text;
  };
  using O = InstallerOutcome;
  for (const Case& c : std::vector<Case>{{0, O::Succeeded, ""},
                                         {3010, O::RestartNeeded, ""},
                                         {1641, O::RestartNeeded, ""},
                                         {1603, O::Failed, "Fatal error during installation."},
                                         {1234, O::Failed, "General setup failure"}}) {
    FakeInstaller fresh;
    fresh.install_result = c.code;
    EXPECT_EQ(RunOn(fresh), (std::pair<InstallerOutcome, std::string>{c.outcome, c.text})) << c.code;
  }
}

TEST_F(ThreadBody, TheLastInstallerErrorStandsInForAMissingSystemText) {
  installer.during_install = [](InstallerMessageSink& sink) {
    sink.OnInstallerMessage(installer_message::Error, "The custom action failed.");
    return 1234u;
  };
  EXPECT_EQ(Run(), InstallerOutcome::Failed);
  EXPECT_EQ(state.error_text, "The custom action failed");
}

TEST_F(ThreadBody, CancelWinsOverError) {
  installer.during_install = [&](InstallerMessageSink& sink) {
    state.channel.RequestCancel();
    EXPECT_EQ(sink.OnInstallerMessage(installer_message::Progress, "1: 2 2: 1 "), kIdCancel);
    return 1602u;
  };
  installer.error_texts[1602] = "User cancelled installation.";
  EXPECT_EQ(Run(), InstallerOutcome::Cancelled);
  EXPECT_EQ(state.error_text, "User cancelled installation.");
}

// The user confirms the cancel question while the installer finishes: the installation (or
// removal) has happened, and the outcome must say so, not "cancelled".
TEST_F(ThreadBody, ACancelConfirmedAfterTheInstallerSucceededComesTooLate) {
  for (const bool install : {true, false}) {
    SCOPED_TRACE(install ? "installation" : "removal");
    FakeInstaller fresh;
    fresh.packages[kPackage] = {};
    fresh.install_result = kErrorSuccessRebootRequired;
    description.install = install;
    InstallerRunState s{progress};
    InstallerPropertyQueue q;
    ExecuteInstallerRun(fresh, files, system, q, description, s);
    s.channel.RequestCancel();
    EXPECT_EQ(OutcomeOf(s), install ? InstallerOutcome::RestartNeeded : InstallerOutcome::Succeeded);
  }
}

TEST_F(ThreadBody, ACancelBeforeTheStartSkipsTheInstaller) {
  state.channel.RequestCancel();
  EXPECT_EQ(Run(), InstallerOutcome::Cancelled);
  EXPECT_TRUE(installer.installs.empty());
}

TEST_F(ThreadBody, APackageThatCannotBeOpenedFailsWithoutInstalling) {
  installer.packages.clear();
  EXPECT_EQ(Run(), InstallerOutcome::Failed);
  EXPECT_TRUE(installer.installs.empty());
  EXPECT_NE(state.error_text.find("cannot be opened"), std::string::npos) << state.error_text;
}

TEST_F(ThreadBody, AnUnexpectedErrorBecomesOutcomeMinusOneWithItsText) {
  installer.missing = true;
  EXPECT_EQ(Run(), InstallerOutcome::Failed);
  EXPECT_EQ(state.error_text, "no installer");
  EXPECT_FALSE(files.Exists("C:\\Temp\\{PRODUCT}"));
}

TEST_F(ThreadBody, RemovalSetsPropertiesOnTheOpenedPackage) {
  description.install = false;
  installer.reboot_at_end = true;
  EXPECT_EQ(Run(), InstallerOutcome::RestartNeeded);
  EXPECT_TRUE(installer.installs.empty());  // no command line
  EXPECT_EQ(installer.opened_packages, std::vector<std::string>{kPackage});
  EXPECT_EQ(installer.actions, std::vector<std::string>{"INSTALL"});
  ASSERT_EQ(installer.removal_properties.size(), 6u);
  EXPECT_EQ(installer.removal_properties[0], (std::pair<std::string, std::string>{"ALLUSERS", "1"}));
  EXPECT_EQ(installer.removal_properties[1], (std::pair<std::string, std::string>{"REMOVE", "ALL"}));
  EXPECT_EQ(installer.removal_properties[5], (std::pair<std::string, std::string>{"REBOOT", "R"}));

  FakeInstaller failing;
  failing.action_result = 1603;
  EXPECT_EQ(RunOn(failing), (std::pair<InstallerOutcome, std::string>{InstallerOutcome::Failed, "Fatal error during installation."}));
}

// A property the package refuses does not stop the removal: the others are set, the removal
// runs, and the error text names the refused one, also after an error of its own.
TEST_F(ThreadBody, ARemovalGoesOnPastARefusedProperty) {
  description.install = false;
  installer.error_texts[1627] = "Function failed during execution.";
  const std::string refused =
      "The property SRCDIR could not be set for the removal (error 1627: Function failed during execution.).";
  struct Case {
    unsigned action_result;
    InstallerOutcome outcome;
    std::string text;
  };
  for (const Case& c : std::vector<Case>{{0, InstallerOutcome::Succeeded, refused},
                                         {1603, InstallerOutcome::Failed, "Fatal error during installation. " + refused}}) {
    FakeInstaller fresh;
    fresh.property_results["SRCDIR"] = 1627;
    fresh.action_result = c.action_result;
    EXPECT_EQ(RunOn(fresh), (std::pair<InstallerOutcome, std::string>{c.outcome, c.text})) << c.action_result;
    ASSERT_EQ(fresh.removal_properties.size(), 6u);
    EXPECT_EQ(fresh.removal_properties[5].first, "REBOOT");
    EXPECT_EQ(fresh.actions, std::vector<std::string>{"INSTALL"});
  }
}

TEST_F(ThreadBody, TheLogHeaderIsWrittenBeforeLoggingStarts) {
  description.log_path = "C:\\Logs\\sub\\install.log";
  description.nt_family = false;
  description.log_time = "T";
  EXPECT_EQ(Run(), InstallerOutcome::Succeeded);
  EXPECT_EQ(installer.log_path, description.log_path);
  EXPECT_EQ(installer.log_mode, 0x7FDFu);
  EXPECT_EQ(installer.log_attributes, 3u);
  std::string log;
  ASSERT_TRUE(files.ReadFile(description.log_path, log));
  EXPECT_EQ(log.rfind("=== Corvane: Applying Changes @T ===\r\n", 0), 0u) << log;
}

}  // namespace
}  // namespace setup
