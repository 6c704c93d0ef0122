/*
 * Builds the table of built-in commands once and answers lookups by exact name from it.
 * MakeCommands joins each name to its handler, result parameters and check, with small helpers
 * setting the fields that system changes, block statements and wizard-loop statements need.
 * FindCommand indexes the finished table by pointer, and the block-role and dialog questions go
 * through it. The checks see only a StatementView and return a fault text, while the handlers here
 * act on the ScriptRun, either through its flow object or by stopping the run.
 */
#include "script/commands/command_catalogue.hpp"

#include <unordered_map>

#include "base/text.hpp"
#include "script/commands/command_families.hpp"
#include "script/script_run.hpp"
#include "script/variable_store.hpp"

namespace setup {

namespace {

// ---- The statements' own checks --------------------------------------------------------------

std::string CheckWebMediaBlock(const StatementView& s) {
  // An empty name needs no URL. The second test overwrites the first: a name of 9 characters
  // without a URL is reported for the missing URL, while one of 8 characters with a URL passes.
  const std::string& name = s.Param(1);
  std::string fault;
  if (name.size() > 8) fault = "Web Media Block name must not exceed 8 characters";
  if (!name.empty() && s.Param(2).empty()) fault = "Web Media Block must have a download URL";
  return fault;
}

// Looks at the text of parameter 2 only; an empty one is the fault, whatever the variable's state.
std::string CheckVariableRequired(const StatementView& s) { return s.Param(2).empty() ? "Variable required" : ""; }

// One true value in parameter 3 or 4 is enough.
std::string CheckDeleteMode(const StatementView& s) {
  return !IsTrueText(s.Param(3)) && !IsTrueText(s.Param(4)) ? "At least one delete mode must be selected" : "";
}

// The path commands read a variable by its bare name.
std::string CheckPathVariable(const StatementView& s) {
  // Looked up exactly as written, without the RefOrName step that conditions use.
  const std::string& p1 = s.Param(1);
  return s.IsDefined(p1) ? "" : "Variable not defined: " + p1;
}

std::string CheckLabelExists(const StatementView& s) {
  const std::string& p1 = s.Param(1);
  return s.HasLabel(p1) ? "" : "LABEL undefined: " + p1;
}

// A condition reads only variables defined before it: the left side by name or placeholder,
// the right side when it is a placeholder.
std::string CheckCondition(const StatementView& s) {
  const std::string& p1 = s.Param(1);
  if (p1.empty()) return "Variable required";
  const std::string& p3 = s.Param(3);
  // A right side that is plain text is not looked up: with "A" and "5" only A must be defined.
  // This side is tested first, so when both are undefined the message names the right one.
  if (!VariableRefName(p3).empty() && !s.IsDefined(RefOrName(p3))) return "Variable not defined: " + p3;
  if (!s.IsDefined(RefOrName(p1))) return "Variable not defined: " + p1;
  return "";
}

std::string CheckDialog(const StatementView& s) {
  if (s.Param(1).empty()) return "Dialog name not specified";
  const std::string& p4 = s.Param(4);
  // Parameter 4 is optional. When given, DisplayDialogCommand reads that variable to decide
  // whether the dialog appears, so it has to exist by then.
  if (!p4.empty() && !s.IsDefined(RefOrName(p4))) return "Variable not defined: " + p4;
  return "";
}

// ---- Handlers of the statement loop's own commands ------------------------------------------

void IfCommand(ScriptRun& run) { run.flow->If(); }
// The flow commands take nothing from the run but its flow object, which finds the statement to
// continue with.
void ElseIfCommand(ScriptRun& run) { run.flow->ElseIf(); }
void ElseCommand(ScriptRun& run) { run.flow->Else(); }
void EndCommand(ScriptRun& run) { run.flow->End(); }
void WizardLoopCommand(ScriptRun& run) { run.flow->WizardLoop(); }
void GoToLabelCommand(ScriptRun& run) { run.flow->GoToLabel(); }
void RebootAndResumeCommand(ScriptRun& run) { run.flow->RebootAndResume(); }
void TerminateInstallCommand(ScriptRun& run) { run.Stop(RunEnd::Terminated); }
void RebootComputerCommand(ScriptRun& run) {
  // The restart is requested before the run is told to stop, and the end reason tells it apart
  // from a plain termination.
  run.Platform().shell->RequestRestart();
  run.Stop(RunEnd::RestartRequested);
}

CommandRecord SystemChange(std::string_view name, std::vector<int> queued, bool needs_media = false,
                           StatementCheck check = nullptr) {
  CommandRecord record{name, RecordSystemChange};
  record.system_change = true;
  // The list's order sets the property numbers. For "Install Service" parameter 15 stands sixth
  // and becomes K = 6, so reordering a list changes which value the package finds under a number.
  record.queued = std::move(queued);
  record.needs_media = needs_media;
  record.check = check;
  return record;
}

// The handler may be nullptr, as for "Label", which only marks a place and is passed over when
// reached.
CommandRecord Block(std::string_view name, CommandHandler handler, BlockRole role, StatementCheck check = nullptr) {
  CommandRecord record{name, handler};
  record.block = role;
  record.check = check;
  return record;
}

// A statement that may stand inside a wizard loop; `shows_dialog` for the dialogs it steps through.
CommandRecord InWizardLoop(CommandRecord record, bool shows_dialog) {
  // The record is taken by value and handed back, so a braced record can be wrapped right inside
  // the table.
  record.allowed_in_wizard = true;
  record.shows_dialog = shows_dialog;
  return record;
}

// The braces follow the field order of CommandRecord: name, handler, results, check. A command
// with a check but no results therefore writes {} in between, as "Convert Path" does.
std::vector<CommandRecord> MakeCommands() {
  using R = CommandRecord;
  // Shorthand for results that are stored unconditionally; an entry such as {4, true} counts only
  // when that parameter is filled in.
  const ResultParameter kOne{1}, kTwo{2};
  std::vector<CommandRecord> commands = {
      // Queries: each stores its answer in the variable a parameter names.
      R{"Get Environment", GetEnvironment, {kTwo}},
      R{"Get File Version", GetFileVersion, {kTwo}},
      R{"Get Temporary File", GetTemporaryFile, {kOne}},
      R{"Does File/Folder Exist", DoesFileOrFolderExist, {kOne}},
      R{"Convert Path", ConvertPath, {}, CheckPathVariable},
      R{"Extract Path", ExtractPath, {}, CheckPathVariable},
      R{"Get INI File Settings", GetIniFileSettings, {kOne}},
      R{"Read Registry", ReadRegistry, {kOne}},
      R{"Get System Settings", GetSystemSettings, {kOne}},
      R{"Check File Version", CheckFileVersion, {kOne}},
      R{"Get Folder Location", GetFolderLocation, {kOne}},
      R{"Is MSI Setup Installed", IsMsiSetupInstalled, {kTwo}, CheckVariableRequired},
      // Variables and texts.
      R{"Set Variable", SetVariable, {kOne}},
      R{"Parse String", ParseStringCommand, {{3}, {4, true}}},
      R{"Mathematics", MathematicsCommand, {{4}}},
      R{"Read from Text File", ReadFromTextFile, {kTwo, {3, true}}},
      R{"Write to Text File", WriteToTextFile},
      // Components.
      R{"Define Component", DefineComponentCommand},
      R{"Set Component State", SetComponentStateCommand},
      R{"Get Component State", GetComponentStateCommand, {{2, true}}},
      // Programs.
      R{"Run Program", RunProgram, {{5, true}}},
      R{"Terminate Program", TerminateProgram},
      // System changes: the package carries them; running one records it.
      SystemChange("Write Registry", {3, 4, 5}),
      SystemChange("Create File Type", {1, 2, 3, 4, 5}),
      SystemChange("Create Folder", {1}),
      SystemChange("Create Shortcut", {3, 1, 5, 6}),
      SystemChange("Copy/Move Local Files", {1, 3}),
      SystemChange("Delete Files", {1}, false, CheckDeleteMode),
      SystemChange("Edit INI File", {1, 4, 5, 6}),
      SystemChange("Set Environment", {2}),
      SystemChange("Install Files", {3}, true),
      SystemChange("Install Assembly", {3}, true),
      SystemChange("Control Service", {1, 2}),
      SystemChange("Create ODBC DSN", {}),
      SystemChange("Install ODBC Driver", {4}, true),
      SystemChange("Install Service", {2, 4, 5, 9, 10, 15, 14, 13, 6}, true),
      R{"Delete Registry", DeleteRegistry},
      // The statement loop's own commands.
      Block("If", IfCommand, BlockRole::kOpens, CheckCondition),
      Block("Else If", ElseIfCommand, BlockRole::kElseIf, CheckCondition),
      Block("Else", ElseCommand, BlockRole::kElse),
      Block("End", EndCommand, BlockRole::kCloses),
      Block("Wizard Loop", WizardLoopCommand, BlockRole::kWizardLoop),
      Block("Label", nullptr, BlockRole::kLabel),
      Block("GoTo Label", GoToLabelCommand, BlockRole::kJump, CheckLabelExists),
      R{"Terminate Install", TerminateInstallCommand},
      R{"Reboot Computer", RebootComputerCommand},
      R{"Reboot and Resume", RebootAndResumeCommand},
      InWizardLoop(R{"Comment"}, false),
      R{"Ignore"},
      // Dialogs.
      R{"MessageBox", MessageBoxCommand, {{5, true}}},
      InWizardLoop(R{"Display Dialog", DisplayDialogCommand, {{2, true}}, CheckDialog}, true),
      R{"Hide Dialog", HideDialogCommand},
      // Windows Installer.
      R{"Apply Changes", ApplyChangesCommand, {{2, true}}},
      // Web media.
      R{"Web Media Block", WebMediaBlockCommand, {}, CheckWebMediaBlock},
  };
  return commands;
}

}  // namespace

const std::vector<CommandRecord>& Commands() {
  // Built on the first call and constant afterwards. The index below keeps pointers into this
  // vector, so it must never grow or be reordered.
  static const std::vector<CommandRecord> commands = MakeCommands();
  return commands;
}

const CommandRecord* FindCommand(std::string_view name) {
  static const std::unordered_map<std::string_view, const CommandRecord*> index = [] {
    std::unordered_map<std::string_view, const CommandRecord*> map;
    // Calling Commands() here makes sure the table exists before the index. emplace keeps the
    // first record of a name, so a duplicate further down would never be found.
    for (const CommandRecord& record : Commands()) map.emplace(record.name, &record);
    return map;
  }();
  // Letter case counts: "If" is found, "if" is not.
  auto it = index.find(name);
  return it == index.end() ? nullptr : it->second;
}

BlockRole BlockRoleOf(std::string_view name) {
  // An unknown name has no record, so the pointer is tested before it is read, here and in
  // ShowsDialog.
  const CommandRecord* record = FindCommand(name);
  return record ? record->block : BlockRole::kNone;
}

bool ShowsDialog(std::string_view name) {
  const CommandRecord* record = FindCommand(name);
  return record && record->shows_dialog;
}

}  // namespace setup
