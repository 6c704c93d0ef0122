// The handlers of the command families, each defined in its family's file; the command
// catalogue (command_catalogue.cpp) names them once, beside everything else it knows of a
// command.
#pragma once
#include <cstdint>

namespace setup {

class ScriptRun;

// Queries (query_commands.cpp).
void GetEnvironment(ScriptRun& run);
void GetFileVersion(ScriptRun& run);
void GetTemporaryFile(ScriptRun& run);
void DoesFileOrFolderExist(ScriptRun& run);
void ConvertPath(ScriptRun& run);
void ExtractPath(ScriptRun& run);
void GetIniFileSettings(ScriptRun& run);
void ReadRegistry(ScriptRun& run);
void GetSystemSettings(ScriptRun& run);
void CheckFileVersion(ScriptRun& run);
void GetFolderLocation(ScriptRun& run);
void IsMsiSetupInstalled(ScriptRun& run);

// Variables and texts (variable_commands.cpp).
void SetVariable(ScriptRun& run);
void ParseStringCommand(ScriptRun& run);
void MathematicsCommand(ScriptRun& run);
void ReadFromTextFile(ScriptRun& run);
void WriteToTextFile(ScriptRun& run);

// Components (component_commands.cpp).
void DefineComponentCommand(ScriptRun& run);
void SetComponentStateCommand(ScriptRun& run);
void GetComponentStateCommand(ScriptRun& run);

// Programs (program_commands.cpp).
void RunProgram(ScriptRun& run);
void TerminateProgram(ScriptRun& run);

// System changes (system_change_commands.cpp): every recording command shares one handler,
// which reads what to queue from the running statement's catalogue record.
void RecordSystemChange(ScriptRun& run);
void DeleteRegistry(ScriptRun& run);

// Apply Changes (apply_changes.cpp).
void ApplyChangesCommand(ScriptRun& run);

// Web media (web_media_commands.cpp).
void WebMediaBlockCommand(ScriptRun& run);

// Dialogs (dialog_commands.cpp).
void DisplayDialogCommand(ScriptRun& run);
void HideDialogCommand(ScriptRun& run);
void MessageBoxCommand(ScriptRun& run);
// The message box type of a MessageBox statement: the icon (0 information, 1 question,
// 2 warning, 3 error; any other value: no icon) plus the buttons (0 Abort/Retry/Ignore, 1 OK,
// 2 OK/Cancel, 3 Retry/Cancel, 4 Yes/No, 5 Yes/No/Cancel; any other value: OK).
uint32_t MessageBoxType(int32_t icon, int32_t buttons);

}  // namespace setup
