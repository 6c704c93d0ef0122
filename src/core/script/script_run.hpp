// One run of a script: what RunScript is given, the state every command handler sees, and
// how the run ended.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "platform/file_system.hpp"
#include "platform/registry.hpp"
#include "platform/shell.hpp"
#include "platform/ui.hpp"
#include "project/setup_project.hpp"
#include "script/component_table.hpp"
#include "script/startup_values.hpp"
#include "script/variable_store.hpp"

namespace setup {

struct ScriptPlatform {
  FileSystem* files = nullptr;
  Registry* registry = nullptr;
  Shell* shell = nullptr;
  Ui* ui = nullptr;
};

// Settings of the whole process that a script changes through variables (LOGGED, SILENT);
// they keep the last value assigned after the run.
struct RunSettings {
  bool silent = false;
  std::string installer_log_path;
};

// What the statement loop needs from the dialog runtime. The base does nothing: no cancel
// request, no non-modal dialog.
class DialogRuntime {
 public:
  virtual ~DialogRuntime() = default;
  // -1 when the user confirmed Cancel.
  virtual int CheckCancel() { return 0; }
  virtual bool HasNonModalDialog() { return false; }
  virtual void SetProgressState(const std::string& text, int32_t position, int32_t maximum, int32_t minimum) {}
  virtual void FreeDialogPool() {}
};

class ScriptRun;

// Runs statements whose command name is one of the project's plug-in commands.
class PlugInRunner {
 public:
  virtual ~PlugInRunner() = default;
  virtual void Run(ScriptRun& run) = 0;
};

enum class RunEnd {
  Completed,         // the last statement ran
  Terminated,        // "Terminate Install"
  RestartRequested,  // "Reboot Computer" or "Reboot and Resume"
  RuntimeError,      // a statement failed; reported unless silent
  ValidationFault,   // the validator found a fault; nothing ran
  PackageMissing,    // the package path is empty or names no file; nothing ran
};

struct RunResult {
  RunEnd end = RunEnd::Completed;
  size_t line = 0;      // statement number of a runtime error, or the 0-based fault position
  std::string message;  // the error or fault text
};

struct RunScriptOptions {
  std::string package_path;  // SUPPORTDIR + BASE + ".msi"
  ScriptPlatform platform;   // every member required
  RunSettings* settings = nullptr;  // required
  DialogRuntime* dialogs = nullptr;  // optional
  PlugInRunner* plugins = nullptr;   // optional; plug-in statements are passed over without it
  StartupValues startup;
  // Replaces the default start-up (predefined variables and command-line pairs) when set.
  std::function<void(ScriptRun&)> establish_startup;
  // The process-wide store and component table; the run uses its own when these are null.
  VariableStore* variables = nullptr;
  ComponentTable* components = nullptr;
};

// The one file "Read from Text File" reads, line by line, for a whole run.
struct ReadFileState {
  std::string path;  // "" when no file is open
  std::string contents;
  size_t position = 0;
  void Close() {
    path.clear();
    contents.clear();
    position = 0;
  }
};

class ScriptRun {
 public:
  ScriptRun(const SetupProject& project, RunScriptOptions& options, VariableStore& variables,
            ComponentTable& components)
      : project(project), options(options), variables(variables), components(components) {}

  const SetupProject& project;
  RunScriptOptions& options;
  VariableStore& variables;
  ComponentTable& components;

  size_t current = 0;             // 1-based number of the statement being run
  StringList change_states;       // one per statement: "SKIP", "FALSE", "TRUE"
  StringList parameter_records;   // name, value lines for the installer (".par")
  StringList previous_parameters; // the ".par" list of an earlier installation
  int64_t installed_size_baseline = 0;  // size of the components an earlier run installed
  ReadFileState read_file;

  // Parameter k (from 1) of the current statement, raw.
  std::string Param(long long k) const { return GetStatementParam(project, project.IdOf(current), k); }
  bool Silent() const { return options.settings->silent; }
  ScriptPlatform& Platform() { return options.platform; }

  // Wizard direction: +1 NEXT, -1 BACK, 0 CANCEL. The dialog command sets it.
  int wizard_direction = 1;
  bool InWizard() const { return wizard_mode; }

  // Ends the statement loop after the current statement.
  void Stop(RunEnd end) {
    stop_requested = true;
    stop_end = end;
  }

  // Loop state, kept by the executor.
  bool wizard_mode = false;
  bool stop_requested = false;
  RunEnd stop_end = RunEnd::Completed;
};

}  // namespace setup
