// The state a script run starts from: the predefined variables with the machine's answers,
// whether the product is installed already, what an earlier installation kept in its
// Installation Information folder, the command line's pairs, and the clean-up of a pending
// resume after restart.
#pragma once
#include <string>

#include "platform/file_system.hpp"
#include "platform/installer_api.hpp"
#include "platform/registry.hpp"
#include "platform/system_info.hpp"
#include "script/script_run.hpp"
#include "startup/startup_sequence.hpp"

namespace setup {

struct StartupMachine {
  FileSystem& files;
  SystemInfo& system;
  InstallerApi& installer;
  Registry& registry;
};

// The values of the predefined variables for this run. The user is an administrator (and
// installs for all users) only on the NT family; with data-location mode 2 the data folder
// is the product's Installation Information folder.
StartupValues GatherStartupValues(const SetupProject& project, const StartupState& state, StartupMachine& machine);

// Establishes the run's start-up: predefined variables; in a maintenance run the component
// selection, TARGETDIR, ALLUSERS and STARTMENU of the earlier installation (BASE.dat, the
// per-user Installation Information folder winning over the all-users one), the size it
// installed and its parameter list (BASE.par); then the command-line pairs; then the "Run"
// value of "Reboot and Resume" is removed under the user and the machine key.
void EstablishStartup(ScriptRun& run, StartupMachine& machine, const std::string& base);

// Runs the project's script with the start-up above (errors while establishing it are
// reported as runtime errors of statement 0) and says how it ended for the exit code: a
// restart request counts as a completed run, a missing package as an error.
ScriptEnd RunSetupScript(const SetupProject& project, const StartupState& state, StartupMachine& machine,
                         const ScriptPlatform& platform);

}  // namespace setup
