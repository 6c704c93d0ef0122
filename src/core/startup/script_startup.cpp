#include "startup/script_startup.hpp"

#include <exception>

#include "base/text.hpp"
#include "script/executor.hpp"
#include "script/commands/plugin_commands.hpp"
#include "startup/maintenance.hpp"
#include "support/install_info.hpp"
#include "support/maintenance_files.hpp"

namespace setup {

namespace {

// The family test comes first; off NT the answer is false and IsUserAdmin is not called.
bool IsAdministrator(const ScriptPlatform& platform) {
  return platform.system->IsNtFamily() && platform.system->IsUserAdmin();
}

EarlierInstallation ReadEarlierInstallation(const ScriptPlatform& platform, const SetupProject& project,
                                            const std::string& base) {
  FileSystem& files = *platform.files;
  MaintenanceFiles kept = ReadMaintenanceFiles(files, MaintenanceFolder(files, *platform.system, project, base), base);
  ComponentStateFile& states = kept.components;
  EarlierInstallation earlier;
  for (size_t i = 0; i < states.names.size(); ++i) {
    std::string state = i < states.states.size() ? std::move(states.states[i]) : "";
    earlier.components.push_back({std::move(states.names[i]), std::move(state), ""});
  }
  earlier.values = std::move(states.values);
  earlier.previous_parameters = std::move(kept.parameters);
  return earlier;
}

}  // namespace

StartupValues GatherStartupValues(const SetupProject& project, const StartupState& state,
                                  const ScriptPlatform& platform) {
  StartupValues v;
  const bool administrator = IsAdministrator(platform);
  v.all_users = administrator;
  v.install_info_folder = InstallInfoFolder(*platform.system, administrator, project);
  v.exe_file = state.exe_path;
  const RegisteredUser user = platform.system->GetRegisteredUser();
  v.user_name = user.owner;
  v.user_company = user.organization;
  v.silent = state.command_line.silent;
  v.log_path = state.command_line.log_path;
  v.command_line = state.command_line.tail;
  v.sfx_package = state.command_line.sfx_path;
  v.data_dir = project.DataInInstallInfoFolder() ? v.install_info_folder : state.data_dir;
  v.target_base = DefaultTargetBase(*platform.system, administrator);
  const InstalledState installed = DetectInstalledState(*platform.installer, project.ProductCode, project.RevisionCode);
  v.needs_upgrade = installed.needs_upgrade;
  v.maintenance = installed.maintenance;
  v.temp_dir = state.temp;
  v.support_dir = state.support_dir;
  v.msi_file = state.msi_file;
  v.overrides = state.command_line.pairs;
  if (v.maintenance) v.earlier = ReadEarlierInstallation(platform, project, state.base);
  return v;
}

ScriptEnd RunSetupScript(const SetupProject& project, const StartupState& state, const ScriptPlatform& platform,
                         DialogRuntime* dialogs, MediaAvailability* media) {
  // The options hold only pointers to settings and plugins, so both must stay in scope until
  // RunScript returns.
  RunSettings settings{state.command_line.silent, state.command_line.log_path};
  PlugInCommands plugins;
  RunScriptOptions options;
  options.platform = platform;
  options.settings = &settings;
  options.plugins = &plugins;
  options.dialogs = dialogs;
  options.media = media;
  try {
    options.startup = GatherStartupValues(project, state, platform);
  } catch (const std::exception& e) {
    const RunResult failure{RunEnd::RuntimeError, 0, e.what()};
    if (!settings.silent) ReportRuntimeError(*platform.ui, failure);
    return failure.end;
  }
  const RunResult result = RunScript(project, options);
  return {result.end, result.last_apply};
}

}  // namespace setup
