/*
 * Puts a script run into its starting state. A fixed table pairs each predefined variable with a
 * function that makes its text from the project and the start-up values. EstablishStartup fills
 * the emptied store from that table, lays an earlier installation's choices over it in a
 * maintenance run, then the command-line pairs over both. Later steps overwrite earlier ones, so
 * their order decides which value a script finds.
 */
#include "script/startup_values.hpp"

#include "base/path_text.hpp"
#include "base/text.hpp"
#include "script/run_key.hpp"
#include "script/script_run.hpp"

namespace setup {

std::string DataFolder(const StartupValues& v) {
  // data_dir is taken as written. The fallback adds no separator, so it counts on ExtractFilePath
  // keeping the final backslash: "C:\Kit\setup.exe" gives "C:\Kit\data\".
  return v.data_dir.empty() ? ExtractFilePath(v.exe_file) + "data\\" : v.data_dir;
}

namespace {

std::string ExeDir(const StartupValues& v) { return ExtractFilePath(v.exe_file); }

using P = const SetupProject&;
using V = const StartupValues&;

}  // namespace

// Moving a row can change expanded text: with TITLE before COMPANY, a title holding "$COMPANY$" is
// expanded in the same pass, while a company holding "$TITLE$" needs another pass.
const std::vector<PredefinedVariable>& PredefinedVariables() {
  // The lambdas capture nothing, so they convert to the plain function pointer in
  // PredefinedVariable. They need the written return type for this: a literal such as "0" would
  // otherwise make it const char*.
  static const std::vector<PredefinedVariable> variables = {
      {"UNINSTALLLINK", [](P, V v) -> std::string { return v.install_info_folder + ExtractFileName(v.exe_file); }},
      {"WINDOWHANDLE", [](P, V) -> std::string { return "0"; }},
      {"EXEFILE", [](P, V v) -> std::string { return v.exe_file; }},
      {"EXEDIR", [](P, V v) -> std::string { return ExeDir(v); }},
      {"PROGRESSTEXT", [](P, V) -> std::string { return ""; }},
      {"ABORT", [](P, V) -> std::string { return "FALSE"; }},
      {"PROGRESS", [](P, V) -> std::string { return "0"; }},
      {"LASTERROR", [](P, V) -> std::string { return ""; }},
      {"LICENSE", [](P, V) -> std::string { return "FALSE"; }},
      {"USERNAME", [](P, V v) -> std::string { return v.user_name; }},
      {"USERCOMPANY", [](P, V v) -> std::string { return v.user_company; }},
      {"REBOOTCOMPUTER", [](P, V) -> std::string { return "FALSE"; }},
      {"RUNAPP", [](P, V) -> std::string { return "TRUE"; }},
      {"WIZARD", [](P, V) -> std::string { return "NEXT"; }},
      {"ALLUSERS", [](P, V v) -> std::string { return BoolText(v.all_users); }},
      {"SILENT", [](P, V v) -> std::string { return BoolText(v.silent); }},
      {"LOGGED", [](P, V v) -> std::string { return v.log_path; }},
      {"CMDLINE", [](P, V v) -> std::string { return v.command_line; }},
      {"SFXPATH",
       [](P, V v) -> std::string { return v.sfx_package.empty() ? "" : IncludeTrailingBackslash(ExtractFilePath(v.sfx_package)); }},
      {"SFXFILE", [](P, V v) -> std::string { return v.sfx_package.empty() ? "" : ExtractFileName(v.sfx_package); }},
      {"COMPLETE", [](P, V) -> std::string { return "TRUE"; }},
      {"MINIMUM", [](P, V) -> std::string { return "FALSE"; }},
      {"PERSONALIZED", [](P, V) -> std::string { return "FALSE"; }},
      {"MODIFY", [](P, V) -> std::string { return "TRUE"; }},
      {"REPAIR", [](P, V) -> std::string { return "FALSE"; }},
      {"REMOVE", [](P, V) -> std::string { return "FALSE"; }},
      {"DATADIR", [](P, V v) -> std::string { return DataFolder(v); }},
      {"PRODUCTCODE", [](P p, V) -> std::string { return p.ProductCode; }},
      {"REVISIONCODE", [](P p, V) -> std::string { return p.RevisionCode; }},
      {"ROOTDIR", [](P, V v) -> std::string { return ExeDir(v); }},
      {"TITLE", [](P p, V) -> std::string { return p.Title; }},
      {"COMPANY", [](P p, V) -> std::string { return p.Publisher; }},
      {"TARGETDIR", [](P p, V v) -> std::string { return v.target_base + p.Title + "\\"; }},
      {"STARTMENU", [](P p, V) -> std::string { return p.Title; }},
      {"NEEDSUPGRADE", [](P, V v) -> std::string { return BoolText(v.needs_upgrade); }},
      {"MAINTENANCE", [](P, V v) -> std::string { return BoolText(v.maintenance); }},
      {"TEMPDIR", [](P, V v) -> std::string { return v.temp_dir; }},
      {"SUPPORTDIR", [](P, V v) -> std::string { return v.support_dir; }},
      {"MSIFILE", [](P, V v) -> std::string { return v.msi_file; }},
  };
  return variables;
}

void DefinePredefinedVariables(VariableStore& store, const SetupProject& project, const StartupValues& v) {
  // Define overwrites an existing name in place, so the table's order is reproduced only in a
  // store that was emptied first.
  for (const PredefinedVariable& variable : PredefinedVariables()) store.Define(variable.name, variable.initial(project, v));
}

void EstablishStartup(ScriptRun& run) {
  const StartupValues& startup = run.options.startup;
  run.variables.Clear();
  run.components.Reset();
  DefinePredefinedVariables(run.variables, run.project, startup);
  run.installed_size_baseline = 0;
  if (startup.maintenance) {
    for (const Component& component : startup.earlier.components) run.components.Append(component);
    // Matched by index with the kept values: if one was kept, only TARGETDIR is replaced. Set
    // throws for an undefined name, so these three must stay in the table.
    const char* names[] = {"TARGETDIR", "ALLUSERS", "STARTMENU"};
    for (size_t i = 0; i < startup.earlier.values.size() && i < 3; ++i)
      run.variables.Set(names[i], startup.earlier.values[i]);
    // Selected texts "TRUE", "FALSE" and "-1" with sizes 100, 50 and 30 give a baseline of 130.
    for (const Component& c : run.components.Items())
      if (IsTrueText(c.selected)) run.installed_size_baseline += ComponentSize(run.project, c.name);
    run.previous_parameters = startup.earlier.previous_parameters;
  }
  // Must follow the maintenance block, so that a TARGETDIR from the command line wins over the
  // kept one.
  ApplyCommandLineOverrides(run.variables, startup.overrides);
  // Uses the project's ProductCode, not the variable, so a PRODUCTCODE pair does not change which
  // value is deleted.
  const std::string value = RunValueName(run.project.ProductCode);
  run.Platform().registry->DeleteValue(RegistryRoot::CurrentUser, kRunKey, value);
  run.Platform().registry->DeleteValue(RegistryRoot::LocalMachine, kRunKey, value);
}

void ApplyCommandLineOverrides(VariableStore& store, const std::vector<std::pair<std::string, std::string>>& pairs) {
  for (const auto& [name, value] : pairs) {
    // Lookups ignore a-z case; upper-casing settles how a new name is stored. Of two pairs with
    // one name, the later wins.
    std::string upper = UpperAscii(name);
    if (store.IsDefined(upper))
      store.Set(upper, value);
    else
      store.Define(upper, value);
  }
}

}  // namespace setup
