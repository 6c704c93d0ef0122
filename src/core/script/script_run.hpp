// One run of a script: what RunScript is given, the state every command handler sees, and
// how the run ended.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "installer/property_queue.hpp"
#include "platform/file_system.hpp"
#include "platform/installer_api.hpp"
#include "platform/session.hpp"
#include "platform/registry.hpp"
#include "platform/shell.hpp"
#include "platform/system_info.hpp"
#include "platform/ui.hpp"
#include "project/setup_project.hpp"
#include "script/change_state.hpp"
#include "script/component_table.hpp"
#include "script/run_end.hpp"
#include "script/startup_values.hpp"
#include "script/statement_table.hpp"
#include "script/variable_store.hpp"
#include "script/web_media_settings.hpp"

namespace setup {

class ScriptRun;

struct ScriptPlatform {
  FileSystem* files = nullptr;
  Registry* registry = nullptr;
  Shell* shell = nullptr;
  Ui* ui = nullptr;
  SystemInfo* system = nullptr;
  InstallerApi* installer = nullptr;
  Session* session = nullptr;
};

// Settings of the whole process that a script changes through variables (LOGGED, SILENT);
// they keep the last value assigned after the run.
struct RunSettings {
  bool silent = false;
  std::string installer_log_path;
};

// What the statement loop and the dialog commands need from the dialog runtime. The base
// shows nothing, as a silent run does: no cancel request, no non-modal dialog, a modal
// display answers NEXT (6), a non-modal one 0 and a message box 0 (no button).
//
// Threads: the user-interface thread (the one that runs the script) owns every dialog and
// calls everything here. Only three methods may also be called by a worker while the
// user-interface thread waits for it, and each says so: SetProgressState, CancelRequested
// and ShowMessageBox.
class DialogRuntime {
 public:
  virtual ~DialogRuntime() = default;
  // User-interface thread. The run's variables and settings, handed over as the script run
  // starts; bound controls read and write these variables, and the runtime follows the run's
  // silent setting.
  virtual void BeginRun(VariableStore& variables, RunSettings& settings) {}
  // User-interface thread. The whole run (its component table, project and installed-size
  // baseline) while it lasts; null as it ends.
  virtual void AttachRun(ScriptRun* run) {}
  // Any thread (an atomic flag). True once the user confirmed Cancel, until the next display.
  virtual bool CancelRequested() { return false; }
  // User-interface thread.
  virtual bool HasNonModalDialog() { return NonModalWindow() != 0; }
  // User-interface thread. The displayed non-modal dialog's window handle, 0 when none is
  // shown.
  virtual uintptr_t NonModalWindow() { return 0; }
  // User-interface thread. Set by the dialog commands: the window of the dialog displayed
  // non-modally, 0 for none.
  virtual void SetNonModalWindow(uintptr_t window) {}
  // Any thread (one lock around the text and numbers). The progress state the dialogs show;
  // a position of -1 changes only the text.
  virtual void SetProgressState(const std::string& text, int32_t position, int32_t maximum, int32_t minimum) {}
  // User-interface thread (read there by the dialogs' timers). Set while a worker runs: the
  // timers copy the progress state into the display.
  virtual void SetBusy(bool busy) {}
  // User-interface thread.
  virtual void FreeDialogPool() {}

  // The dialog commands' operations on the dialog loaded for a statement (key: the
  // statement's 0-based position as decimal text), all on the user-interface thread.
  // Binds the dialog's controls to the variables and expands its texts, before a display.
  virtual void PrepareDialog(const std::string& key) {}
  // Undoes PrepareDialog after a modal display outside a wizard loop.
  virtual void RestoreDialog(const std::string& key) {}
  // Modal: waits for the user's choice and returns 2 (CANCEL), 6 (NEXT) or 7 (BACK).
  // Non-modal: returns the dialog's window handle at once (0 when nothing is shown).
  virtual intptr_t ShowDialog(const std::string& key, bool modal) { return modal ? 6 : 0; }
  // Hides the dialog displayed last unless a modal display has ended since.
  virtual void HideCurrentDialog() {}
  // Suspends drawing of a window while a dialog is prepared; 0 resumes it.
  virtual void LockDrawing(uintptr_t window) {}
  // A message box: MB_* flags in `type`; returns the button's id, 0 when no box was shown.
  // The script's boxes are asked for on the user-interface thread. The installer thread asks
  // for the installer's boxes itself, owned by the non-modal dialog's window, while the
  // user-interface thread waits for it; that direct call is safe because the box is a window
  // of the calling thread that reads and changes nothing of the runtime or of its dialogs,
  // and the system disables and later enables the owner by messages sent to the
  // user-interface thread, which that thread serves while it pumps (see
  // DialogView::ShowMessageBox). A silent run shows no installer box, so the one wait that
  // does not pump never meets one.
  virtual int ShowMessageBox(const std::string& text, const std::string& caption, uint32_t type, uintptr_t owner) {
    return 0;
  }
};

// Makes the installation data of a statement's media folder present (downloading or
// copying it when needed).
class ScriptRun;

class MediaAvailability {
 public:
  virtual ~MediaAvailability() = default;
  // The run whose variables, settings and dialogs the calls of a run use, handed over as the
  // run starts (after the start-up state is established) and taken back as it ends.
  virtual void BeginRun(ScriptRun& run) {}
  virtual void EndRun() {}
  // False with a message for the user when the data cannot be made available.
  virtual bool EnsureMediaAvailable(const std::string& media_folder, std::string& error) = 0;
};

class ScriptRun;
struct CommandRecord;

// The statement loop's own commands; the executor carries them out.
class ControlFlow {
 public:
  virtual ~ControlFlow() = default;
  virtual void If() = 0;
  virtual void ElseIf() = 0;
  virtual void Else() = 0;
  virtual void End() = 0;
  virtual void WizardLoop() = 0;
  virtual void GoToLabel() = 0;
  virtual void RebootAndResume() = 0;
};

// Runs statements whose command name is one of the project's plug-in commands.
class PlugInRunner {
 public:
  virtual ~PlugInRunner() = default;
  virtual void Run(ScriptRun& run) = 0;
};

struct RunResult {
  RunEnd end = RunEnd::Completed;
  size_t line = 0;      // statement number of a runtime error, or the 0-based fault position
  std::string message;  // the error or fault text
  ApplyOutcome last_apply = ApplyOutcome::None;  // what the last Apply Changes came to
};

struct RunScriptOptions {
  ScriptPlatform platform;   // every member required
  RunSettings* settings = nullptr;  // required
  DialogRuntime* dialogs = nullptr;  // optional
  PlugInRunner* plugins = nullptr;   // optional; plug-in statements are passed over without it
  // Optional: without it the data of every media folder counts as present.
  MediaAvailability* media = nullptr;
  // What the run starts from, gathered once before it (the package is startup.msi_file).
  StartupValues startup;
  // The process-wide store and component table; the run uses its own when these are null.
  VariableStore* variables = nullptr;
  ComponentTable* components = nullptr;
  InstallerPropertyQueue* property_queue = nullptr;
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
            ComponentTable& components, InstallerPropertyQueue& property_queue)
      : project(project),
        statements(project),
        options(options),
        variables(variables),
        components(components),
        property_queue(property_queue) {}

  const SetupProject& project;
  const StatementTable statements;  // every statement looked up once for the run
  RunScriptOptions& options;
  VariableStore& variables;
  ComponentTable& components;
  InstallerPropertyQueue& property_queue;

  size_t current = 0;             // 1-based number of the statement being run
  const CommandRecord* command = nullptr;  // the catalogue record of the statement being run
  ControlFlow* flow = nullptr;    // the statement loop
  ChangeStates change_states;     // one per statement
  StringList parameter_records;   // name, value lines for the installer (".par")
  StringList previous_parameters; // the ".par" list of an earlier installation
  int64_t installed_size_baseline = 0;  // size of the components an earlier run installed
  ReadFileState read_file;
  // The folder the installer takes its sources from, and the folder below which statements'
  // media folders lie; both start as the data folder of the start-up values.
  std::string internal_data_folder;
  std::string media_base_folder;
  // The web-media settings of the run ("Web Media Block", the retry dialogs).
  WebMediaSettings web_media;

  // Parameter k (from 1) of the current statement, raw.
  const std::string& Param(long long k) const { return statements.Param(current, k); }
  bool Silent() const { return options.settings->silent; }
  ScriptPlatform& Platform() { return options.platform; }
  // The non-modal dialog's window that owns the run's message boxes, 0 when none.
  uintptr_t OwnerWindow() const { return options.dialogs ? options.dialogs->NonModalWindow() : 0; }

  // Hands a progress text and position (0 to 100; -1 changes only the text) to the dialogs'
  // progress display, when the run has dialogs.
  void PublishProgress(const std::string& text, int32_t position) {
    if (options.dialogs) options.dialogs->SetProgressState(text, position, 100, 0);
  }

  // The dialog commands' state of the run: the key of the dialog displayed modally outside a
  // wizard loop that the next display restores ("" for none), and the word last written
  // into a result variable by "Display Dialog" or "MessageBox" ("" at the start).
  std::string dialog_to_restore;
  std::string dialog_result_text;

  // What the last Apply Changes came to (the exit code follows it).
  ApplyOutcome last_apply = ApplyOutcome::None;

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
