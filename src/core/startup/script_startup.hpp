// What the script run starts from, gathered once from the machine: the values of the
// predefined variables, whether the product is installed already, what an earlier
// installation kept in its Installation Information folder and the command line's pairs;
// and the run of the project's script from them.
#pragma once
#include <string>

#include "script/script_run.hpp"
#include "startup/startup_sequence.hpp"

namespace setup {

// The start-up values for this run. The user is an administrator (and installs for all
// users) only on the NT family; with data-location mode 2 the data folder is the product's
// Installation Information folder. In a maintenance run the earlier installation's BASE.dat
// and BASE.par are read, the per-user Installation Information folder winning over the
// all-users one. Throws when the machine cannot answer.
// Asks the platform's file system, system information and installer.
StartupValues GatherStartupValues(const SetupProject& project, const StartupState& state,
                                  const ScriptPlatform& platform);

// Gathers the start-up values and runs the project's script from them, with `dialogs` (the
// dialog runtime that start-up loaded the dialogs into; null: a run that shows no dialog) and
// `media` (the media layer; null: every media folder counts as present). A failure while
// gathering ends the run before its first statement, reported (unless silent) as a runtime
// error of statement 0.
ScriptEnd RunSetupScript(const SetupProject& project, const StartupState& state, const ScriptPlatform& platform,
                         DialogRuntime* dialogs = nullptr, MediaAvailability* media = nullptr);

}  // namespace setup
