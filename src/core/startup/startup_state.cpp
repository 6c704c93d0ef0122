/*
 * Fills a script run's variables, components and earlier parameters, and reduces the way the run
 * ended to a smaller set of outcomes. RunSetupScript gives RunScript a callback that first gathers
 * the start-up values into the run's options and then establishes the run from them. The order of
 * layers matters: predefined variables come first, then what an earlier installation saved, then
 * the command line's overrides.
 */
#include "startup/startup_state.hpp"

#include "base/text.hpp"
#include "script/executor.hpp"
#include "script/plugin_commands.hpp"
#include "script/run_key.hpp"
#include "startup/maintenance.hpp"
#include "support/file_utils.hpp"

namespace setup {

namespace {

bool IsAdministrator(StartupMachine& machine) { return machine.system.IsNtFamily() && machine.system.IsUserAdmin(); }

std::string InfoFolder(StartupMachine& machine, const SetupProject& project, bool all_users) {
  return InstallInfoFolder(InstallInfoRoot(machine.system, all_users), project.ProductCode,
                           project.RevisionCode);
}

// The folder whose maintenance files count: the per-user one when it holds BASE.dat.
std::string MaintenanceFolder(StartupMachine& machine, const SetupProject& project, const std::string& base) {
  const std::string per_user = InfoFolder(machine, project, false);
  return FileExists(machine.files, per_user + base + ".dat") ? per_user : InfoFolder(machine, project, true);
}

// Needs the predefined variables in place and the component list reset, since it sets the former
// and appends to the latter.
void LoadMaintenanceData(ScriptRun& run, StartupMachine& machine, const std::string& base) {
  const std::string folder = MaintenanceFolder(machine, run.project, base);
  std::string text;
  if (machine.files.ReadFile(folder + base + ".dat", text)) {
    const ComponentStateFile file = ParseComponentStateFile(text);
    for (size_t i = 0; i < file.names.size(); ++i)
      run.components.Append({file.names[i], i < file.states.size() ? file.states[i] : "", ""});
    const char* names[] = {"TARGETDIR", "ALLUSERS", "STARTMENU"};
    // The parser keeps at most three values, so names[i] stays in range. A file with one value
    // sets TARGETDIR alone; Set raises an error if the variable is not defined yet.
    for (size_t i = 0; i < file.values.size(); ++i) run.variables.Set(names[i], file.values[i]);
  }
  // Counted after the components are appended. With states "true", "FALSE" and "-1" the first and
  // third add their size; a missing state is "" and adds nothing.
  run.installed_size_baseline = 0;
  for (const Component& c : run.components.Items())
    if (IsTrueText(c.selected)) run.installed_size_baseline += ComponentSize(run.project, c.name);
  if (machine.files.ReadFile(folder + base + ".par", text)) run.previous_parameters = SplitLines(text);
}

}  // namespace

// Only reports that this is a maintenance run; the saved files are read later, by
// EstablishStartup.
StartupValues GatherStartupValues(const SetupProject& project, const StartupState& state, StartupMachine& machine) {
  StartupValues v;
  const bool administrator = IsAdministrator(machine);
  v.all_users = administrator;
  v.install_info_folder = InfoFolder(machine, project, administrator);
  v.exe_file = state.exe_path;
  const RegisteredUser user = machine.system.GetRegisteredUser();
  v.user_name = user.owner;
  v.user_company = user.organization;
  v.silent = state.command_line.silent;
  v.log_path = state.command_line.log_path;
  v.command_line = state.command_line.tail;
  v.sfx_package = state.command_line.sfx_path;
  v.data_dir = project.DataLocationMode == 2 ? v.install_info_folder : state.data_dir;
  v.target_base = DefaultTargetBase(machine.system, administrator);
  const InstalledState installed = DetectInstalledState(machine.installer, project.ProductCode, project.RevisionCode);
  v.needs_upgrade = installed.needs_upgrade;
  v.maintenance = installed.maintenance;
  v.temp_dir = state.temp;
  v.support_dir = state.support_dir;
  v.msi_file = state.package_path;
  v.overrides = state.command_line.pairs;
  return v;
}

void EstablishStartup(ScriptRun& run, StartupMachine& machine, const std::string& base) {
  // Emptying the store also changes its generation, so a position remembered from before no longer
  // counts as current.
  run.variables.Clear();
  run.components.Reset();
  DefinePredefinedVariables(run.variables, run.project, run.options.startup);
  run.installed_size_baseline = 0;
  // Tested before the overrides are applied, so a MAINTENANCE pair on the command line does not
  // decide whether the saved files are loaded. Get raises an error if the variable is undefined.
  if (IsTrueText(run.variables.Get("MAINTENANCE"))) LoadMaintenanceData(run, machine, base);
  // Has to follow the maintenance data; applied earlier, a TARGETDIR given on the command line
  // would be overwritten by the saved one.
  ApplyCommandLineOverrides(run.variables, run.options.startup.overrides);
  const std::string value = RunValueName(run.project.ProductCode);
  // The value is deleted under both roots, without regard to which of them, if either, holds it.
  machine.registry.DeleteValue(RegistryRoot::CurrentUser, kRunKey, value);
  machine.registry.DeleteValue(RegistryRoot::LocalMachine, kRunKey, value);
}

ScriptEnd RunSetupScript(const SetupProject& project, const StartupState& state, StartupMachine& machine,
                         const ScriptPlatform& platform) {
  RunSettings settings{state.command_line.silent, state.command_line.log_path};
  PlugInCommands plugins;
  RunScriptOptions options;
  options.package_path = state.package_path;
  options.platform = platform;
  options.settings = &settings;
  options.plugins = &plugins;
  // Captures by reference, so it may be called only while this function is running. Gathering must
  // precede EstablishStartup, which reads run.options.startup.
  options.establish_startup = [&](ScriptRun& run) {
    run.options.startup = GatherStartupValues(project, state, machine);
    EstablishStartup(run, machine, state.base);
  };
  // A requested restart counts as completed, while a missing package or unavailable media ends as
  // a runtime error, as does any value without a case here.
  switch (RunScript(project, options).end) {
    case RunEnd::Completed:
    case RunEnd::RestartRequested:
      return ScriptEnd::Completed;
    case RunEnd::Terminated:
      return ScriptEnd::Terminated;
    case RunEnd::ValidationFault:
      return ScriptEnd::ValidationFault;
    case RunEnd::RuntimeError:
    case RunEnd::PackageMissing:
    case RunEnd::MediaUnavailable:
      break;
  }
  return ScriptEnd::RuntimeError;
}

}  // namespace setup
