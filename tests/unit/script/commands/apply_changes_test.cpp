// "Apply Changes" run by the executor against the fakes: the installer's inputs, the result
// variable, LASTERROR, the maintenance files and registry keys, the removal's "~N" folder,
// the source check and the exit codes.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "base/path_text.hpp"
#include "installer/installer_messages.hpp"
#include "script_fixture.hpp"
#include "support/install_info.hpp"
#include "support/message_table.hpp"

namespace setup::testing {
namespace {

// Runs short scripts through the executor and then reads the fakes back: files, registry,
// installer calls and message boxes are the evidence, next to the script variables. The fixture
// holds one harness set up for a silent first installation, and a test changes its options, files
// or installer state before calling Run, since the run reads them. State stays in the harness
// between runs, which lets a removal follow an installation. Tests that need a clean start or a
// hand-edited project build their own harness or call RunScript directly. The two codes below
// recur in the expected folder paths, the cache key and the source marker's name.
const std::string kCode = "{12345678-AAAA-BBBB-CCCC-DDDDEEEEFFFF}";
const std::string kRevision = "{87654321-AAAA-BBBB-CCCC-DDDDEEEEFFFF}";
// The fake installer looks packages up by this path. A harness of its own has to register it, even
// with an empty table, or the run ends in ERROR as in APackageThatCannotBeOpenedFailsTheRun.
const std::string kPackage = "C:\\Temp\\orv1\\setup.msi";
// InstallInfoRoot of the fake system: the desktop folders' parents + "Application Data\".
const std::string kMachineFolder =
    "C:\\Users\\Public\\Application Data\\Brenmoor\\Installation Information\\" + kCode + "\\" + kRevision + "\\";
// The per-user counterpart, expected when ALLUSERS is FALSE, which is also what a run without an
// override uses.
const std::string kUserFolder =
    "C:\\Users\\ann\\Application Data\\Brenmoor\\Installation Information\\" + kCode + "\\" + kRevision + "\\";
// The last part of this key is the product's title. That is why an empty title, or one with a
// backslash, matters to the tests below: the path would then mean the shared Uninstall key itself
// or a key nested deeper.
const std::string kUninstall = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Demo";
const std::string kIdent = "SOFTWARE\\Brenmoor\\Corvane\\Ident.Cache\\" + kCode;

// The second parameter names the result variable and may be empty, in which case no outcome is
// stored. The third is "TRUE" to install or change and "FALSE" to remove.
Stmt Apply(std::string result, std::string install) {
  return {"Apply Changes", {"Progress", std::move(result), std::move(install)}};
}

class ApplyChanges : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetMessages();
    // The run writes its queue into this same table, so a test can read the added rows back after
    // Run.
    h.installer.packages[kPackage] = {{"ProductName", "Demo"}};
    h.installer.error_texts[1603] = "Fatal error during installation.";
    // Each file's content is its own name, so a copy in the maintenance folder can be told apart
    // from the others by its text alone.
    for (const char* name : {"setup.exe", "setup.msi", "setup.res", "orv.dll"})
      h.files.MakeFile(std::string("C:\\Source\\") + name, name);
    // Silent is the default here. Tests that expect prompts or progress in a dialog turn it off
    // before they run.
    h.settings.silent = true;
  }
  // Keeps the outcome for ExitCode() as well as returning it. The fakes are not reset, so a second
  // call sees the files and keys the first one left.
  RunResult Run(const std::vector<Stmt>& script) {
    result = h.Run(script);
    return result;
  }
  // Combines how the run ended with the outcome of its last Apply Changes, so it means something
  // only after result has been set by a run.
  int ExitCode() const { return ExitCodeOf({result.end, result.last_apply}); }
  // The return value of ReadFile is not looked at, so tests that care whether a file is there ask
  // Exists instead.
  std::string File(const std::string& path) {
    std::string text;
    h.files.ReadFile(path, text);
    return text;
  }

  Harness h;
  RunResult result;
};

TEST_F(ApplyChanges, FirstInstallationKeepsMaintenanceDataAndRegisters) {
  h.options.startup.overrides.push_back({"ALLUSERS", "TRUE"});
  Run({{"Create Folder", {"$TARGETDIR$sub"}}, {"Create Folder", {"$TARGETDIR$other"}}, Apply("RESULT", "TRUE")});
  ASSERT_EQ(result.end, RunEnd::Completed) << result.message;
  EXPECT_EQ(h.Var("RESULT"), "COMPLETE");
  EXPECT_EQ(ExitCode(), 0);
  ASSERT_EQ(h.installer.installs.size(), 1u);
  // rfind with position 0 can match only at the start, which makes this a "starts with" test. The
  // blank at the end of the prefix keeps ALLUSERS=1 from matching a longer value.
  EXPECT_EQ(h.installer.installs[0].second.rfind("ADDLOCAL=ALL ALLUSERS=1 ", 0), 0u) << h.installer.installs[0].second;
  // The queue in the package: the statements' parameters and MSINTEMP.
  auto& table = h.installer.packages[kPackage];
  // The first number follows the statement's place in the script and the second is 1 for its
  // single parameter. Statement 1 has "$TARGETDIR$sub", which is stored expanded, so $TARGETDIR$
  // ending in a backslash gives "...\Demo\sub".
  EXPECT_EQ(table["PARAMETER1_1"], "C:\\Program Files\\Demo\\sub");
  EXPECT_EQ(table["PARAMETER2_1"], "C:\\Program Files\\Demo\\other");
  EXPECT_EQ(table["MSINTEMP"], "C:\\Temp\\");
  // The Installation Information folder (all users) with the copies and the two files.
  for (const char* name : {"setup.exe", "setup.msi", "setup.res", "orv.dll"})
    EXPECT_EQ(File(kMachineFolder + name), name);
  // SetUp creates no setup.bmp in the source folder; an absent file is passed over without failing
  // the installation.
  EXPECT_FALSE(h.files.Exists(kMachineFolder + "setup.bmp"));
  // The whole text is compared, so the order of the lines, the "$" separators and the CRLF ends
  // are part of the format. The source folder is stored in upper case although the files were
  // created under "C:\Source".
  EXPECT_EQ(File(kMachineFolder + "setup.dat"),
            "QELN-PREDEF-COMPONENT\r\n$\r\nTRUE\r\n$\r\nC:\\Program Files\\Demo\\\r\nTRUE\r\n" +
                h.Var("STARTMENU") + "\r\nC:\\SOURCE\\DATA\\\r\n");
  // Names and values alternate, one per line, and are the same three pairs that were put into the
  // package above.
  EXPECT_EQ(File(kMachineFolder + "setup.par"),
            "PARAMETER1_1\r\nC:\\Program Files\\Demo\\sub\r\nPARAMETER2_1\r\nC:\\Program Files\\Demo\\other\r\n"
            "MSINTEMP\r\nC:\\Temp\\\r\n");
  // The registration under HKLM.
  const RegistryRoot m = RegistryRoot::LocalMachine;
  EXPECT_EQ(h.registry.Value(m, kUninstall, "DisplayName"), "Demo");
  EXPECT_EQ(h.registry.Value(m, kUninstall, "DisplayIcon"), kMachineFolder + "setup.exe");
  EXPECT_EQ(h.registry.Value(m, kUninstall, "ModifyPath"), kMachineFolder + "setup.exe");
  // The path contains blanks, so it is quoted here to keep it apart from the arguments that
  // follow. ModifyPath has no arguments and is stored bare.
  EXPECT_EQ(h.registry.Value(m, kUninstall, "UninstallString"),
            "\"" + kMachineFolder + "setup.exe\" REMOVE=TRUE MODIFY=FALSE");
  EXPECT_EQ(h.registry.Value(m, kUninstall, "Publisher"), "Demo Corp");
  EXPECT_TRUE(h.registry.HasKey(m, kUninstall));
  // The empty value name stands for the key's default value, which points to the maintenance
  // folder.
  EXPECT_EQ(h.registry.Value(m, kIdent, ""), kMachineFolder);
  EXPECT_FALSE(h.registry.HasKey(RegistryRoot::CurrentUser, kUninstall));
}

TEST_F(ApplyChanges, PerUserInstallationRegistersUnderHkcu) {
  h.options.startup.overrides.push_back({"ALLUSERS", "FALSE"});
  Run({Apply("RESULT", "TRUE")});
  EXPECT_EQ(h.Var("RESULT"), "COMPLETE");
  // ALLUSERS is passed as an empty property rather than left out, which is how Windows Installer
  // is told to install per user.
  EXPECT_EQ(h.installer.installs.at(0).second.rfind("ADDLOCAL=ALL ALLUSERS=\"\" ", 0), 0u);
  EXPECT_TRUE(h.registry.HasKey(RegistryRoot::CurrentUser, kUninstall));
  EXPECT_FALSE(h.registry.HasKey(RegistryRoot::LocalMachine, kUninstall));
  EXPECT_TRUE(h.files.Exists(kUserFolder + "setup.dat"));

  // The 9x family registers under HKLM whatever ALLUSERS says.
  Harness nine;
  nine.system.nt_family = false;
  nine.installer.packages[kPackage] = {};
  nine.settings.silent = true;
  nine.options.startup.overrides.push_back({"ALLUSERS", "FALSE"});
  nine.Run({Apply("RESULT", "TRUE")});
  EXPECT_TRUE(nine.registry.HasKey(RegistryRoot::LocalMachine, kUninstall));
}

// Each pass has its own harness, so the installer calls and message boxes counted at the end
// belong to that pass alone.
TEST_F(ApplyChanges, DataLocationTwoCopiesTheOfflineMediaFirstAndAFailureEndsTheRun) {
  for (bool available : {true, false}) {
    Harness run;
    run.installer.packages[kPackage] = {};
    FakeMedia media;
    media.available = available;
    run.options.media = &media;
    run.installer.state = kInstallStateDefault;
    run.options.startup.maintenance = true;  // no source marker: mode 2 asks for no sources
    run.project = MakeProject({Apply("RESULT", "TRUE")});
    // The mode is set after MakeProject because that call replaces the whole project; the edited
    // project then goes straight to RunScript.
    run.project.DataLocationMode = 2;
    const RunResult r = RunScript(run.project, run.options);
    // The media is asked for exactly once in both passes, so a refusal is not tried again.
    EXPECT_EQ(media.asked, std::vector<std::string>{"OFFLINE\\"});
    if (available) {
      EXPECT_EQ(r.end, RunEnd::Completed) << r.message;
      EXPECT_EQ(run.Var("RESULT"), "COMPLETE");
      EXPECT_TRUE(run.ui.boxes.empty());
    } else {
      // The failure has its own way of ending the run and comes before the installer is called, so
      // nothing has been installed when the box appears.
      EXPECT_EQ(r.end, RunEnd::MediaUnavailable);
      EXPECT_TRUE(run.installer.installs.empty());
      ASSERT_EQ(run.ui.boxes.size(), 1u);
      EXPECT_EQ(run.ui.boxes[0].title, "Corvane");
      EXPECT_EQ(run.ui.boxes[0].text, "Media unavailable: OFFLINE\\");
    }
  }
}

TEST_F(ApplyChanges, AChangeToAnInstalledProductReinstalls) {
  h.installer.state = kInstallStateDefault;
  h.options.startup.maintenance = true;
  // The marker is a file named after the product code in the source's data folder. Without it this
  // maintenance run would be cancelled, as the next test shows.
  h.files.MakeFile("C:\\Source\\data\\" + kCode);  // the source marker
  Run({Apply("RESULT", "TRUE")});
  EXPECT_EQ(h.Var("RESULT"), "COMPLETE");
  // An installed product gets REINSTALL in place of the ADDLOCAL=ALL that a first installation
  // starts with.
  EXPECT_EQ(h.installer.installs.at(0).second.rfind("REINSTALL=ALL REINSTALLMODE=vomus ", 0), 0u);
}

// With no marker and nobody to ask, the statement gives up before calling the installer or opening
// a browse prompt. The outcome counts as a cancel, hence 1602, the installer's code for a user
// exit.
TEST_F(ApplyChanges, SilentMaintenanceWithoutSourcesIsCancelled) {
  h.options.startup.maintenance = true;
  Run({Apply("RESULT", "TRUE")});
  EXPECT_EQ(h.Var("RESULT"), "CANCEL");
  EXPECT_EQ(h.Var("LASTERROR"), "Original setup sources required to complete operation, sources not found");
  EXPECT_TRUE(h.installer.installs.empty());
  EXPECT_TRUE(h.ui.browse_captions.empty());
  EXPECT_EQ(ExitCode(), 1602);
}

TEST_F(ApplyChanges, TheUserLocatesTheSources) {
  h.settings.silent = false;
  h.options.startup.maintenance = true;
  h.files.MakeFile("D:\\Media\\data\\" + kCode);
  h.ui.browse_answers = {true, true};
  // The first folder has no marker under its data subfolder, so the same prompt comes up again;
  // the second one has it and ends the search.
  h.ui.browse_folders = {"D:\\Elsewhere", "D:\\Media"};
  Run({Apply("$RESULT$", "TRUE")});
  EXPECT_EQ(h.Var("RESULT"), "COMPLETE");
  EXPECT_EQ(h.ui.browse_captions,
            (std::vector<std::string>{"Please locate your original setup sources to continue operation",
                                      "Please locate your original setup sources to continue operation"}));
  // The chosen "D:\Media" reaches the installer with "data\" appended and in upper case. The
  // property is searched for anywhere in the line because others come before it.
  EXPECT_NE(h.installer.installs.at(0).second.find("SRCDIR=D:\\MEDIA\\DATA\\ "), std::string::npos)
      << h.installer.installs[0].second;
}

// The state is the same as in the silent cancel above, maintenance without a marker, and only the
// "FALSE" differs. A removal completes without sources and still goes through the INSTALL action.
TEST_F(ApplyChanges, NoSourceCheckForARemoval) {
  h.options.startup.maintenance = true;
  Run({Apply("RESULT", "FALSE")});
  EXPECT_EQ(h.Var("RESULT"), "COMPLETE");
  EXPECT_EQ(h.installer.actions, std::vector<std::string>{"INSTALL"});
}

TEST_F(ApplyChanges, RestartFailureAndCancel) {
  // 3010 means success with a restart needed, so the result is REBOOT and not ERROR.
  h.installer.install_result = 3010;
  Run({Apply("RESULT", "TRUE")});
  EXPECT_EQ(h.Var("RESULT"), "REBOOT");
  EXPECT_EQ(h.Var("REBOOTCOMPUTER"), "TRUE");
  EXPECT_EQ(ExitCode(), 3010);
  EXPECT_TRUE(h.files.Exists(kUserFolder + "setup.dat"));  // bookkeeping still runs (ALLUSERS FALSE)

  Harness quiet;
  quiet.installer.packages[kPackage] = {};
  // 1641 is the installer's code for a restart it has started itself; the setup reports it as 3010
  // as well.
  quiet.installer.install_result = 1641;
  quiet.settings.silent = true;
  RunResult r = quiet.Run({Apply("", "TRUE")});
  EXPECT_EQ(quiet.Var("REBOOTCOMPUTER"), "FALSE");  // no result variable: left alone
  EXPECT_EQ(ExitCodeOf({r.end, r.last_apply}), 3010);
  r = quiet.Run({Apply("", "TRUE"), Simple("Reboot Computer")});
  EXPECT_EQ(ExitCodeOf({r.end, r.last_apply}), 0);  // the run restarts the machine itself

  Harness failing;
  failing.installer.packages[kPackage] = {};
  // A real failure takes LASTERROR from the installer's text for the code and passes the code on
  // as the exit code.
  failing.installer.install_result = 1603;
  failing.installer.error_texts[1603] = "Fatal error during installation.";
  failing.settings.silent = true;
  r = failing.Run({Apply("RESULT", "TRUE")});
  EXPECT_EQ(failing.Var("RESULT"), "ERROR");
  EXPECT_EQ(failing.Var("LASTERROR"), "Fatal error during installation.");
  EXPECT_EQ(ExitCodeOf({r.end, r.last_apply}), 1603);
  EXPECT_FALSE(failing.files.Exists(kMachineFolder));
  EXPECT_FALSE(failing.registry.HasKey(RegistryRoot::LocalMachine, kUninstall));
  // A later successful Apply Changes wins.
  failing.installer.install_result = 0;
  r = failing.Run({Apply("RESULT", "TRUE")});
  EXPECT_EQ(ExitCodeOf({r.end, r.last_apply}), 0);
}

// The installer is never called, yet the exit code is 1603, the same as for an installation that
// failed.
TEST_F(ApplyChanges, APackageThatCannotBeOpenedFailsTheRun) {
  h.installer.packages.clear();
  Run({Apply("RESULT", "TRUE")});
  EXPECT_EQ(h.Var("RESULT"), "ERROR");
  EXPECT_NE(h.Var("LASTERROR").find("cannot be opened"), std::string::npos) << h.Var("LASTERROR");
  EXPECT_TRUE(h.installer.installs.empty());
  EXPECT_EQ(ExitCode(), 1603);
}

TEST_F(ApplyChanges, CancelFromTheProgressDialog) {
  FakeDialogRuntime dialogs;
  dialogs.window = 42;
  h.options.dialogs = &dialogs;
  h.settings.silent = false;
  dialogs.cancel = true;
  h.installer.during_install = [&](InstallerMessageSink& sink) {
    // Messages until the main thread's cancel reaches the handler.
    for (int i = 0; i < 5000; ++i) {
      // The sink answers kIdCancel once the cancel has arrived, and the callback then returns 1602
      // as the installer would. The loop is bounded at 5000 waits of 1 ms, so a lost cancel ends
      // in a failed RESULT check after some seconds instead of a hang.
      if (sink.OnInstallerMessage(installer_message::Progress, "1: 2 2: 1 ") == kIdCancel) return 1602u;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return 0u;
  };
  Run({Apply("RESULT", "TRUE")});
  EXPECT_EQ(h.Var("RESULT"), "CANCEL");
  EXPECT_EQ(ExitCode(), 1602);
  EXPECT_FALSE(h.files.Exists(kMachineFolder + "setup.dat"));
  // The dialogs are marked busy once and released once, also when the user cancels.
  EXPECT_EQ(dialogs.busy, (std::vector<bool>{true, false}));
}

TEST_F(ApplyChanges, ProgressReachesTheDialogs) {
  FakeDialogRuntime dialogs;
  h.options.dialogs = &dialogs;
  h.settings.silent = false;
  h.installer.during_install = [&](InstallerMessageSink& sink) {
    // This message sets the total to 400 and the position to 0. The later "1: 2 2: 100" advances
    // by 100, which gives the "100|400" in the final state; the text comes from the part of the
    // action message after the action's name.
    sink.OnInstallerMessage(installer_message::Progress, "1: 0 2: 400 3: 0 ");
    sink.OnInstallerMessage(installer_message::ActionStart, "Action 1:2:3: InstallFiles. Copying new files");
    sink.OnInstallerMessage(installer_message::Progress, "1: 2 2: 100 ");
    return 0u;
  };
  Run({Apply("RESULT", "TRUE")});
  EXPECT_EQ(h.Var("RESULT"), "COMPLETE");
  // The last state is published once the installer has finished.
  ASSERT_FALSE(dialogs.states.empty());
  EXPECT_EQ(dialogs.states.back(), "Copying new files|100|400|0");
}

TEST_F(ApplyChanges, RemovalFromTheInstallationInformationFolder) {
  // An installation first, then the removal run from the kept copy.
  h.options.startup.overrides.push_back({"ALLUSERS", "TRUE"});
  Run({Apply("RESULT", "TRUE")});
  ASSERT_TRUE(h.files.Exists(kMachineFolder + "setup.exe"));
  // Dropping the trailing backslash first makes ExtractFilePath cut off the revision level,
  // leaving the product folder. With "~0" occupied there, the removal has to move on to "~1".
  h.files.MakeFile(ExtractFilePath(ExcludeTrailingBackslash(kMachineFolder)) + "~0\\left.txt");  // ~0 is taken
  // Files in use cannot be deleted on the spot. These two end up in the "~1" folder for deletion
  // at the next restart, while setup.dat, which is not in use, is gone at once.
  h.files.in_use = {kMachineFolder + "setup.exe", kMachineFolder + "orv.dll"};
  h.options.startup.exe_file = kMachineFolder + "setup.exe";
  Run({Apply("RESULT", "FALSE")});
  EXPECT_EQ(h.Var("RESULT"), "COMPLETE");
  const std::string product = ExtractFilePath(ExcludeTrailingBackslash(kMachineFolder));
  EXPECT_FALSE(h.files.Exists(kMachineFolder));
  EXPECT_TRUE(h.files.Exists(product + "~1\\setup.exe"));
  EXPECT_FALSE(h.files.Exists(product + "~1\\setup.dat"));
  // The order matters: the folder comes last because it can be removed only after the files in it.
  EXPECT_EQ(h.files.DelayedDeletes(),
            (std::vector<std::string>{product + "~1\\setup.exe", product + "~1\\orv.dll", product + "~1"}));
  for (RegistryRoot root : {RegistryRoot::LocalMachine, RegistryRoot::CurrentUser}) {
    EXPECT_FALSE(h.registry.HasKey(root, kUninstall));
    EXPECT_FALSE(h.registry.HasKey(root, kIdent));
  }
}

TEST_F(ApplyChanges, RemovalRefusesAFolderShorterThanExpected) {
  h.options.startup.overrides.push_back({"ALLUSERS", "TRUE"});
  const std::string product = "C:\\Users\\Public\\Application Data\\Brenmoor\\Installation Information\\" + kCode + "\\";
  // These two files sit beside and above the revision folder. They would be lost if the removal
  // took the product folder for the revision folder.
  h.files.MakeFile(product + "other revision\\keep.txt");
  h.files.MakeFile(product + "keep.txt");
  h.registry.MakeKey(RegistryRoot::LocalMachine, "SOFTWARE\\Brenmoor\\Corvane\\Ident.Cache\\other");
  h.project = MakeProject({Apply("RESULT", "FALSE")});
  // With an empty revision code the computed path collapses to the product folder, which other
  // revisions share.
  h.project.RevisionCode = "";
  h.project.Title = "";
  h.options.startup.overrides.push_back({"TITLE", ""});
  result = RunScript(h.project, h.options);
  EXPECT_EQ(h.Var("RESULT"), "COMPLETE");
  EXPECT_TRUE(h.files.Exists(product + "keep.txt"));
  EXPECT_TRUE(h.files.Exists(product + "other revision\\keep.txt"));
  EXPECT_TRUE(h.registry.HasKey(RegistryRoot::LocalMachine, "SOFTWARE\\Brenmoor\\Corvane\\Ident.Cache\\other"));

  // The accepted case comes first, to show the check does not simply refuse everything. The others
  // build the folder from the same parts they pass in, so the refusal is due to the parts: an
  // empty revision, an empty code, a ".." that climbs out, an empty root and a root without a
  // drive.
  EXPECT_TRUE(IsRemovableInstallInfoFolder(kMachineFolder, "C:\\Users\\Public\\Application Data\\", kCode, kRevision));
  EXPECT_FALSE(IsRemovableInstallInfoFolder(InstallInfoFolder("C:\\R\\", kCode, ""), "C:\\R\\", kCode, ""));
  EXPECT_FALSE(IsRemovableInstallInfoFolder(InstallInfoFolder("C:\\R\\", "", kRevision), "C:\\R\\", "", kRevision));
  EXPECT_FALSE(IsRemovableInstallInfoFolder(InstallInfoFolder("C:\\R\\", "..", kRevision), "C:\\R\\", "..", kRevision));
  EXPECT_FALSE(IsRemovableInstallInfoFolder(InstallInfoFolder("", kCode, kRevision), "", kCode, kRevision));
  EXPECT_FALSE(IsRemovableInstallInfoFolder(InstallInfoFolder("Application Data\\", kCode, kRevision),
                                            "Application Data\\", kCode, kRevision));
}

// Bookkeeping that Apply Changes leaves undone keeps the outcome, and LASTERROR says what was
// skipped and why.
TEST_F(ApplyChanges, SkippedBookkeepingIsReportedInLastError) {
  const std::string no_title = "The Add/Remove Programs entry was not written: TITLE is empty.";
  // The empty revision code leaves two backslashes at the end of the quoted path.
  const std::string refused_folder =
      "The Installation Information folder \"C:\\Users\\Public\\Application Data\\Brenmoor\\Installation Information\\" +
      kCode + "\\\\\" was not written: it is not one folder per product and revision code below a full path.";
  struct Case {
    const char* what;
    std::string title;
    std::string revision;
    std::string install;
    // Compared as a whole, so an empty string demands that LASTERROR stays empty. When two things
    // are skipped, both sentences appear, joined by a blank: a refused folder also rules out the
    // registry entry that would point to it.
    std::string last_error;
  } cases[] = {
      {"all done", "Demo", kRevision, "TRUE", ""},
      {"empty title", "", kRevision, "TRUE", no_title},
      {"title with a backslash", "Demo\\Sub", kRevision, "TRUE",
       "The Add/Remove Programs entry was not written: TITLE \"Demo\\Sub\" holds a backslash."},
      {"folder refused", "Demo", "", "TRUE",
       refused_folder + " The Add/Remove Programs entry was not written: it would name the Installation "
                        "Information folder that was not written."},
      {"removal with an empty title", "", kRevision, "FALSE",
       "The Add/Remove Programs entry was not removed: TITLE is empty."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Harness run;
    run.installer.packages[kPackage] = {};
    run.settings.silent = true;
    // The list is assigned and not appended to, so each case runs with exactly these two
    // overrides.
    run.options.startup.overrides = {{"ALLUSERS", "TRUE"}, {"TITLE", c.title}};
    run.project = MakeProject({Apply("RESULT", c.install)});
    run.project.RevisionCode = c.revision;
    RunScript(run.project, run.options);
    EXPECT_EQ(run.Var("RESULT"), "COMPLETE");
    EXPECT_EQ(run.Var("LASTERROR"), c.last_error);
  }
}

// The log banner's date and time are the user's locale's, as the system writes them.
TEST_F(ApplyChanges, TheLogBannerTakesTheDateAndTimeOfTheUsersLocale) {
  h.settings.installer_log_path = "C:\\Logs\\install.log";
  h.system.date_time = "2024-12-31 23.59.58";
  Run({Apply("RESULT", "TRUE")});
  const std::string log = File(h.settings.installer_log_path);
  std::string banner;
  // The log holds two bytes per character, low byte first, so taking every second byte yields the
  // plain text. The loop stops at the first carriage return, and its bound keeps an empty or
  // odd-sized log from being read past its end.
  for (size_t i = 0; i + 1 < log.size() && log[i] != '\r'; i += 2) banner += log[i];
  EXPECT_EQ(banner, "=== Corvane: Applying Changes @2024-12-31 23.59.58 ===");
}

}  // namespace
}  // namespace setup::testing
