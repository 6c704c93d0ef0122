// "Display Dialog", "Hide Dialog" and "MessageBox": the script's user interface, carried out
// by the dialog runtime (a run without one shows nothing, as a silent run).
#include <cstdint>
#include <string>

#include "base/int_text.hpp"
#include "script/commands/command_families.hpp"
#include "script/script_run.hpp"

namespace setup {

namespace {

DialogRuntime& Dialogs(ScriptRun& run) {
  static DialogRuntime none;
  return run.options.dialogs ? *run.options.dialogs : none;
}

// The word a result code writes into a result variable, nullptr for a code without one.
const char* DisplayWord(intptr_t code) {
  switch (code) {
    case 0: return "NOTMODAL";
    case 2: return "CANCEL";
    case 6: return "NEXT";
    case 7: return "BACK";
    default: return nullptr;
  }
}

const char* ButtonWord(int code) {
  static const char* const words[] = {"OK", "CANCEL", "ABORT", "RETRY", "IGNORE", "YES", "NO"};
  return code >= 1 && code <= 7 ? words[code - 1] : nullptr;
}

// Stores the word for a result in the variable the statement names (nothing for an empty
// name). A code without a word writes the result text as it was.
void WriteResult(ScriptRun& run, const std::string& name, const char* word) {
  if (name.empty()) return;
  run.variables.Ensure(name);
  if (word) run.dialog_result_text = word;
  run.variables.Set(name, run.dialog_result_text);
}

void DefineWindowHandle(ScriptRun& run, uintptr_t window) { run.variables.Define("WINDOWHANDLE", std::to_string(window)); }

}  // namespace

uint32_t MessageBoxType(int32_t icon, int32_t buttons) {
  uint32_t type = 0;
  switch (icon) {
    case 0: type = 0x40; break;  // MB_ICONINFORMATION
    case 1: type = 0x20; break;  // MB_ICONQUESTION
    case 2: type = 0x30; break;  // MB_ICONWARNING
    case 3: type = 0x10; break;  // MB_ICONERROR
    default: break;              // no icon
  }
  switch (buttons) {
    case 0: type += 2; break;  // MB_ABORTRETRYIGNORE
    case 2: type += 1; break;  // MB_OKCANCEL
    case 3: type += 5; break;  // MB_RETRYCANCEL
    case 4: type += 4; break;  // MB_YESNO
    case 5: type += 3; break;  // MB_YESNOCANCEL
    default: break;            // MB_OK
  }
  return type;
}

void DisplayDialogCommand(ScriptRun& run) {
  DialogRuntime& dialogs = Dialogs(run);
  const std::string condition = run.Param(4);
  if (!condition.empty()) {
    const std::string name = RefOrName(condition);
    if (IsTrueText(run.variables.Get(name)) == IsTrueText(run.Param(6))) return;
  }
  const std::string key = std::to_string(run.current - 1);
  if (!run.dialog_to_restore.empty()) {
    const std::string waiting = std::move(run.dialog_to_restore);
    run.dialog_to_restore.clear();
    dialogs.RestoreDialog(waiting);
  }

  dialogs.LockDrawing(dialogs.NonModalWindow());
  try {
    dialogs.PrepareDialog(key);
  } catch (...) {
    dialogs.LockDrawing(0);
    throw;
  }
  dialogs.LockDrawing(0);

  intptr_t code = 0;
  if (run.InWizard()) {
    code = dialogs.ShowDialog(key, true);
  } else if (IsTrueText(run.Param(3))) {
    code = dialogs.ShowDialog(key, true);
    dialogs.SetNonModalWindow(0);
    DefineWindowHandle(run, 0);
    run.dialog_to_restore = key;
  } else {
    const auto window = static_cast<uintptr_t>(dialogs.ShowDialog(key, false));
    dialogs.SetNonModalWindow(window);
    DefineWindowHandle(run, window);
    code = 0;
  }

  WriteResult(run, run.Param(2), DisplayWord(code));
  if (run.InWizard()) {
    if (code == 2) run.wizard_direction = 0;
    if (code == 6) run.wizard_direction = 1;
    if (code == 7) run.wizard_direction = -1;
  }
}

void HideDialogCommand(ScriptRun& run) {
  DialogRuntime& dialogs = Dialogs(run);
  dialogs.HideCurrentDialog();
  dialogs.SetNonModalWindow(0);
  DefineWindowHandle(run, 0);
}

void MessageBoxCommand(ScriptRun& run) {
  const uint32_t type = MessageBoxType(TextToInt(run.Param(3)), TextToInt(run.Param(4)));
  if (run.Silent()) return;
  DialogRuntime& dialogs = Dialogs(run);
  const int code = dialogs.ShowMessageBox(run.variables.ExpandText(run.Param(2)), run.variables.ExpandText(run.Param(1)),
                                          type, dialogs.NonModalWindow());
  WriteResult(run, run.Param(5), ButtonWord(code));
}

}  // namespace setup
