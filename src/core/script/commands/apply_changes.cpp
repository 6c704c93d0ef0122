// "Apply Changes": the order of its steps (ApplyChangesCommand), with the source check, the
// installer run on its thread with the main thread waiting (RunInstaller) and the result
// variable. What later runs rely on is kept by support/maintenance_files and
// support/arp_registration.
#include "base/comma_text.hpp"
#include "base/path_text.hpp"
#include "base/text.hpp"
#include "installer/installer_run.hpp"
#include "script/commands/command_families.hpp"
#include "script/script_run.hpp"
#include "script/statement_media.hpp"
#include "script/worker.hpp"
#include "support/arp_registration.hpp"
#include "support/file_utils.hpp"
#include "support/install_info.hpp"
#include "support/maintenance_files.hpp"
#include "support/message_table.hpp"

namespace setup {

namespace {

// The handler's progress tracking, kept from one installer run to the next.
InstallerProgress& ProgressTracking() {
  // Created on first use and alive until the process ends. RunInstaller builds its
  // InstallerRunState on this one object, so a second "Apply Changes" starts from the tracking the
  // first one left.
  static InstallerProgress progress;
  return progress;
}

// Step 1: a maintenance run that changes the product needs its sources. True when they are
// in the internal data folder or the user pointed at them.
bool LocateSources(ScriptRun& run, const std::string& marker) {
  // The loop ends in one of two ways: a chosen folder holds the marker file, or there is no answer
  // to be had. A folder without the marker just brings the browse dialog up again.
  FileSystem& files = *run.Platform().files;
  for (;;) {
    std::string folder;
    // Silent() is tested first, so a silent run never opens the dialog. A declined dialog returns
    // false as well, and the caller turns both into the result "CANCEL".
    if (run.Silent() || !run.Platform().ui->BrowseForFolder(Msg(msg::LocateSources), run.OwnerWindow(), folder))
      return false;
    // The marker is appended directly, so the separator must be there: "D:\disk" with marker "X1"
    // is looked up as "D:\disk\X1", then as "D:\disk\data\X1".
    folder = IncludeTrailingBackslash(folder);
    if (FileExists(files, folder + marker)) {
      run.internal_data_folder = folder;
      return true;
    }
    if (FileExists(files, folder + "data\\" + marker)) {
      // The stored folder keeps its trailing backslash, because ApplyChangesCommand joins the
      // marker to internal_data_folder without adding one.
      run.internal_data_folder = folder + "data\\";
      return true;
    }
  }
}

// One item per change state, in the order of the states; an item's position is its only link to
// the state it came from.
std::string ActionsText(const ChangeStates& states) {
  std::vector<std::string> items;
  items.reserve(states.size());
  for (ChangeState state : states) items.push_back(ChangeStateText(state));
  return ToCommaText(items);
}

ApplyOutcome ApplyOutcomeOf(InstallerOutcome outcome) {
  switch (outcome) {
    case InstallerOutcome::Cancelled: return ApplyOutcome::Cancelled;
    case InstallerOutcome::Succeeded: return ApplyOutcome::Succeeded;
    case InstallerOutcome::RestartNeeded: return ApplyOutcome::RestartNeeded;
    case InstallerOutcome::Failed: break;
  }
  return ApplyOutcome::Failed;
}

const char* OutcomeWord(InstallerOutcome outcome) {
  switch (outcome) {
    case InstallerOutcome::Cancelled: return "CANCEL";
    case InstallerOutcome::Succeeded: return "COMPLETE";
    case InstallerOutcome::RestartNeeded: return "REBOOT";
    case InstallerOutcome::Failed: break;
  }
  return "ERROR";
}

// What the run keeps for later maintenance runs: the component table with TARGETDIR, ALLUSERS,
// STARTMENU and the internal data folder, and the parameter record list.
MaintenanceFiles KeptFiles(ScriptRun& run) {
  MaintenanceFiles kept;
  ComponentStateFile& states = kept.components;
  for (const Component& c : run.components.Items()) {
    states.names.push_back(c.name);
    states.states.push_back(c.selected);
  }
  states.values = {run.variables.GetOr("TARGETDIR"), run.variables.GetOr("ALLUSERS"), run.variables.GetOr("STARTMENU")};
  states.data_folder = run.Platform().files->ShortPath(run.internal_data_folder);
  kept.parameters = run.parameter_records;
  return kept;
}

// The waiting side of the installer run: the thread runs ExecuteInstallerRun while this
// thread keeps the windows alive, publishes the progress and hands the cancel request on.
InstallerOutcome RunInstaller(ScriptRun& run, const InstallerRunDescription& description,
                              const std::string& working_folder, std::string& error_text) {
  FileSystem& files = *run.Platform().files;
  DialogRuntime* dialogs = run.options.dialogs;
  const std::string previous_folder = files.CurrentFolder();
  (void)files.SetCurrentFolder(working_folder);

  InstallerRunState state(ProgressTracking());
  state.owner = run.OwnerWindow();
  if (dialogs && !run.Silent())
    state.message_box = [dialogs](const std::string& text, const std::string& caption, uint32_t type,
                                  uintptr_t owner) { return dialogs->ShowMessageBox(text, caption, type, owner); };
  BusyScope busy(dialogs);
  struct Restore {
    FileSystem& files;
    const std::string& folder;
    ~Restore() {
      if (!folder.empty()) (void)files.SetCurrentFolder(folder);
    }
  } restore{files, previous_folder};

  InstallerApi& installer = *run.Platform().installer;
  SystemInfo& system = *run.Platform().system;
  InstallerPropertyQueue& queue = run.property_queue;
  RunWithProgress(run, state.channel,
                  [&] { ExecuteInstallerRun(installer, files, system, queue, description, state); });
  PublishWorkerProgress(dialogs, state.channel);  // the installer's last state stays on display
  error_text = state.error_text;
  return OutcomeOf(state);
}

// Step 1: true when the run may go on, that is unless a maintenance run that changes the
// product finds no sources; then LASTERROR and the result variable say so.
bool SourcesFound(ScriptRun& run, bool install) {
  const std::string& marker = run.project.ProductCode;
  if (!install || run.project.DataInInstallInfoFolder() || !IsTrueText(run.variables.GetOr("MAINTENANCE")) ||
      FileExists(*run.Platform().files, run.internal_data_folder + marker) || LocateSources(run, marker))
    return true;
  run.variables.Define("LASTERROR", Msg(msg::SourcesNotFound));
  if (!run.Param(2).empty()) run.variables.SetResult(RefOrName(run.Param(2)), "CANCEL");
  run.last_apply = ApplyOutcome::Cancelled;
  return false;
}

// Step 4: what the installer thread is handed.
InstallerRunDescription DescribeInstallerRun(ScriptRun& run, bool install) {
  const StartupValues& startup = run.options.startup;
  SystemInfo& system = *run.Platform().system;
  InstallerRunDescription d;
  d.package_path = startup.msi_file;
  d.variables = run.variables.ToText();
  d.actions = ActionsText(run.change_states);
  d.previous_parameters = ToCommaText(run.previous_parameters);
  d.product_code = run.project.ProductCode;
  d.install = install;
  d.data_folder = run.internal_data_folder;
  d.temp_folder = startup.temp_dir;
  d.log_path = run.options.settings->installer_log_path;
  d.nt_family = system.IsNtFamily();
  d.log_time = system.LocalDateTime();
  return d;
}

// Steps 5 and 6: LASTERROR from the installer run, and the outcome word in the result variable
// (with REBOOTCOMPUTER for a restart) when the statement names one.
void ReportOutcome(ScriptRun& run, InstallerOutcome outcome, const std::string& error_text) {
  if (!error_text.empty()) run.variables.Define("LASTERROR", error_text);
  if (run.Param(2).empty()) return;
  if (outcome == InstallerOutcome::RestartNeeded) run.variables.Define("REBOOTCOMPUTER", "TRUE");
  run.variables.SetResult(RefOrName(run.Param(2)), OutcomeWord(outcome));
}

// What the bookkeeping left undone and why, "" when nothing: the outcome stands, but this is
// no success.
std::string UndoneBookkeeping(bool install, const std::string& folder, bool safe_folder, const std::string& title) {
  std::string undone;
  if (!safe_folder) {
    undone = std::string("The Installation Information folder \"") + folder + "\" was not " +
             (install ? "written" : "removed") +
             ": it is not one folder per product and revision code below a full path.";
  }
  const bool safe_title = IsRegistrableTitle(title);
  if (!safe_title || (install && !safe_folder)) {
    const std::string why = title.empty() ? "TITLE is empty"
                            : !safe_title ? "TITLE \"" + title + "\" holds a backslash"
                                          : "it would name the Installation Information folder that was not written";
    undone = JoinSentences(undone, std::string("The Add/Remove Programs entry was not ") +
                                       (install ? "written" : "removed") + ": " + why + ".");
  }
  return undone;
}

// Steps 7 and 8, after a successful installer run: the maintenance data kept and the product
// registered, or both erased after a removal. Returns what was left undone (UndoneBookkeeping).
std::string KeepOrErase(ScriptRun& run, bool install) {
  ScriptPlatform& platform = run.Platform();
  FileSystem& files = *platform.files;
  SystemInfo& system = *platform.system;
  const SetupProject& project = run.project;
  const std::string& setup_program = run.options.startup.exe_file;
  const bool all_users = IsTrueText(run.variables.GetOr("ALLUSERS"));
  const std::string folder = InstallInfoFolder(system, all_users, project);
  const bool safe_folder = IsRemovableInstallInfoFolder(folder, InstallInfoRoot(system, all_users),
                                                        project.ProductCode, project.RevisionCode);
  const std::string title = run.variables.GetOr("TITLE");
  if (install) {
    if (safe_folder) {
      KeepSetupCopy(files, folder, setup_program);
      WriteMaintenanceFiles(files, folder, FileBaseName(setup_program), KeptFiles(run));
    }
    if (safe_folder && IsRegistrableTitle(title))
      WriteRegistration(*platform.registry, RegistrationRoot(all_users, system.IsNtFamily()), project, title,
                        folder, ExtractFileName(setup_program));
  } else {
    if (safe_folder) EraseMaintenanceData(files, system.IsNtFamily(), folder, ExtractFileName(setup_program));
    RemoveRegistration(*platform.registry, title, project.ProductCode);
  }
  return UndoneBookkeeping(install, folder, safe_folder, title);
}

}  // namespace

void ApplyChangesCommand(ScriptRun& run) {
  const bool install = IsTrueText(run.Param(3));
  const StartupValues& startup = run.options.startup;

  // 1. The sources of a product being changed; 2. the offline copy of the installation data
  // (a failure ends the run).
  if (!SourcesFound(run, install) || !EnsureMediaFolder(run, "OFFLINE\\")) return;

  // 3. The temporary folder for the package's custom actions.
  run.property_queue.QueueInstallerProperty("MSINTEMP", startup.temp_dir);
  run.parameter_records.push_back("MSINTEMP");
  run.parameter_records.push_back(startup.temp_dir);

  // 4. The installer run, in the folder of the progress dialog's file.
  std::string error_text;
  const std::string dialog_file = startup.support_dir + run.Param(1) + ".dfm";
  const InstallerOutcome outcome =
      RunInstaller(run, DescribeInstallerRun(run, install), ExtractFilePath(dialog_file), error_text);
  run.last_apply = ApplyOutcomeOf(outcome);

  // 5, 6. What the script sees.
  ReportOutcome(run, outcome, error_text);
  if (outcome != InstallerOutcome::Succeeded && outcome != InstallerOutcome::RestartNeeded) return;

  // 7, 8. Maintenance data and registration.
  const std::string undone = KeepOrErase(run, install);
  if (!undone.empty()) run.variables.Define("LASTERROR", JoinSentences(error_text, undone));
}

}  // namespace setup
