// The values the predefined variables start from. Most come from the machine and the
// command line; the start-up sequence gathers them, tests set them directly.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "project/setup_project.hpp"
#include "script/component_table.hpp"
#include "script/variable_store.hpp"

namespace setup {

// What an earlier installation of this very package kept in its Installation Information
// folder: the component selection and TARGETDIR, ALLUSERS and STARTMENU of that run (BASE.dat)
// and its parameter list (BASE.par).
struct EarlierInstallation {
  std::vector<Component> components;
  StringList values;               // TARGETDIR, ALLUSERS, STARTMENU: as many as were kept
  StringList previous_parameters;  // the ".par" lines
};

struct StartupValues {
  std::string install_info_folder;  // the product's Installation Information folder, with "\"
  std::string exe_file;             // full path of the running stub
  std::string user_name;            // registered owner of Windows
  std::string user_company;         // registered organisation of Windows
  bool all_users = false;           // an administrator on the NT family
  bool silent = false;              // the silent switch of the command line
  std::string log_path;             // the installer log path of the command line, or ""
  std::string command_line;         // the command line after the program path
  std::string sfx_package;          // the outer package's path given with "/m=", or ""
  std::string data_dir;             // "" means EXEDIR + "data\"
  std::string target_base;          // base folder of the default TARGETDIR, with "\"
  bool needs_upgrade = false;
  bool maintenance = false;
  std::string temp_dir;             // with "\"
  std::string support_dir;          // with "\"
  std::string msi_file;             // the package: SUPPORTDIR + BASE + ".msi"
  EarlierInstallation earlier;      // read in a maintenance run only
  // NAME=VALUE pairs of the command line, in order.
  std::vector<std::pair<std::string, std::string>> overrides;
};

// The internal data folder the values name: data_dir, or EXEDIR + "data\" when it is "".
std::string DataFolder(const StartupValues& values);

// A variable every script starts with: its name and how its value is made from the project
// and the start-up values. Every one of them may be overridden by a NAME=VALUE pair of the
// command line, like any other variable.
struct PredefinedVariable {
  const char* name;
  std::string (*initial)(const SetupProject& project, const StartupValues& values);
};

// The predefined variables in their fixed order: the store keeps it, and expansion visits
// the variables in store order.
const std::vector<PredefinedVariable>& PredefinedVariables();

// Defines the predefined variables, in their order, with their initial values.
void DefinePredefinedVariables(VariableStore& store, const SetupProject& project, const StartupValues& values);

// The start-up of a run: the variable store and the component table are emptied and the
// predefined variables defined; in a maintenance run the earlier installation's choices are
// taken over (components, TARGETDIR, ALLUSERS, STARTMENU, the size it installed, its parameter
// list); then the command-line pairs are applied, and a pending "Run" value of "Reboot and
// Resume" is removed under the user and the machine key.
class ScriptRun;
void EstablishStartup(ScriptRun& run);

// Command-line pairs: an existing variable (name upper-cased) is set, a new one is defined
// upper-cased; values are taken as written.
void ApplyCommandLineOverrides(VariableStore& store, const std::vector<std::pair<std::string, std::string>>& pairs);

}  // namespace setup
