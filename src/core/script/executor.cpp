#include "script/executor.hpp"
#include "script/run_key.hpp"

#include <exception>
#include <unordered_set>

#include "base/int_text.hpp"
#include "base/text.hpp"
#include "script/command_table.hpp"
#include "script/pump_messages.hpp"
#include "script/script_error.hpp"
#include "script/validator.hpp"
#include "support/file_utils.hpp"
#include "support/message_table.hpp"

namespace setup {

namespace {


// The statement loop. Blocks are tracked exactly: every "If" (and an "Else If" that opens no
// chain of its own) opens one block, and the block's "End" closes it however it is reached.
// Statements are executed only inside the branch that was taken, so an "Else" or "Else If"
// reached by plain execution while a block is open ends the taken branch of that block's
// chain and moves on to its "End": a chain runs at most one branch.
class Executor {
 public:
  explicit Executor(ScriptRun& run) : run_(run), project_(run.project) {}

  // Fixes each statement's target for the run: a plug-in, a handler, or nothing.
  void Prepare(const CommandTable& table) {
    const size_t count = project_.StatementCount();
    std::unordered_set<std::string> plugin_names;
    for (const std::string& name : project_.PlugInCommands) plugin_names.insert(UpperAscii(name));
    plugin_.assign(count + 1, false);
    handler_.assign(count + 1, nullptr);
    for (size_t n = 1; n <= count; ++n) {
      const std::string& command = project_.CommandOf(n);
      if (plugin_names.count(UpperAscii(command))) {
        plugin_[n] = true;
      } else {
        handler_[n] = table.Find(command);
      }
    }
    labels_ = BuildLabelTable(project_);
  }

  void Loop();

  // Control-flow commands, registered into the run's table.
  void If();
  void ElseIf();
  void Else();
  void End();
  void WizardLoop();
  void GoToLabel();
  void RebootAndResume();

 private:
  size_t Count() const { return project_.StatementCount(); }
  bool Active(size_t n) const { return !project_.IsDisabled(n); }
  const std::string& Command(size_t n) const { return project_.CommandOf(n); }
  bool ActiveIs(size_t n, const char* command) const { return Active(n) && Command(n) == command; }
  // Moves N forward or back by one; a block without its "End" runs off the script.
  void Step(int direction);

  const std::string& ScanForward(bool stop_at_branch);
  void BranchScan();
  void EndScan();
  bool WizardStep();
  void MoveToWizardEnd();
  void RefreshBeforeStatement();
  void Dispatch();
  bool Condition();
  void OpenBlockWithCondition();

  ScriptRun& run_;
  const SetupProject& project_;
  std::vector<bool> plugin_;
  std::vector<const CommandHandler*> handler_;
  std::unordered_map<std::string, size_t> labels_;

  size_t& n_ = run_.current;
  bool skip_to_branch_ = false;
  bool skip_to_end_ = false;
  bool pending_end_ = false;
  bool pending_else_if_ = false;  // a branch scan stopped at this "Else If": test its condition
  bool loop_exit_ = false;        // the wizard loop's "End" comes next and closes no block
  size_t open_blocks_ = 0;
  size_t scan_start_ = 0;  // where the running scan began
  std::string last_progress_text_;
  int32_t last_progress_ = 0;
};

void Executor::Step(int direction) {
  if (direction < 0 && n_ <= 1) throw ScriptError("Wizard loop has no WIZARD LOOP statement");
  if (n_ + direction > Count()) {
    n_ = scan_start_;  // report the statement whose block is open
    throw ScriptError("Block has no END statement");
  }
  n_ += direction;
}

// Moves forward to the "End" that closes the current block, or with `stop_at_branch` to an
// earlier "Else" or "Else If" of the same block; nested blocks are passed over whole.
// Returns the command it stopped at.
const std::string& Executor::ScanForward(bool stop_at_branch) {
  scan_start_ = n_;
  long depth = 0;
  for (;;) {
    Step(+1);
    if (!Active(n_)) continue;
    const std::string& command = Command(n_);
    if (command == "If" || command == "Wizard Loop") {
      ++depth;
    } else if (command == "End") {
      if (depth == 0) return command;
      --depth;
    } else if (stop_at_branch && (command == "Else" || command == "Else If") && depth == 0) {
      return command;
    }
  }
}

void Executor::BranchScan() {
  const std::string& command = ScanForward(true);
  skip_to_branch_ = false;
  if (command == "Else If") {
    pending_else_if_ = true;
    --n_;
  } else if (command == "End") {
    pending_end_ = true;
    --n_;
  }
  // "Else": the advance goes on with the statement after it.
}

void Executor::EndScan() {
  ScanForward(false);
  skip_to_end_ = false;
  pending_end_ = true;
  --n_;
}

void Executor::MoveToWizardEnd() {
  while (!ActiveIs(n_, "End")) Step(+1);
  run_.wizard_mode = false;
  loop_exit_ = true;
  --n_;
}

// True when a "Display Dialog" became the current statement and runs in this turn.
bool Executor::WizardStep() {
  scan_start_ = n_;
  int direction = run_.wizard_direction;
  if (direction == 0) {
    MoveToWizardEnd();
    return false;
  }
  direction = direction > 0 ? 1 : -1;
  do {
    Step(direction);
  } while (!(Active(n_) &&
             (Command(n_) == "Display Dialog" || Command(n_) == "Wizard Loop" || Command(n_) == "End")));
  if (Command(n_) == "Display Dialog") return true;
  // Forward past the last dialog lands on the "End"; back past the first on the loop itself.
  MoveToWizardEnd();
  return false;
}

void Executor::RefreshBeforeStatement() {
  DialogRuntime* dialogs = run_.options.dialogs;
  bool cancel = dialogs && dialogs->CheckCancel() == -1;
  // Defined again when a plug-in handed back a store without it.
  run_.variables.Define("ABORT", BoolText(cancel));
  if (!dialogs || !dialogs->HasNonModalDialog()) return;
  const VariableStore& v = run_.variables;
  std::string text = v.IsDefined("PROGRESSTEXT") ? v.Get("PROGRESSTEXT") : "";
  int32_t position = v.IsDefined("PROGRESS") ? TextToInt(v.Get("PROGRESS")) : 0;
  if (text == last_progress_text_ && position == last_progress_) return;
  last_progress_text_ = text;
  last_progress_ = position;
  dialogs->SetProgressState(text, position, 100, 0);
  PumpMessages(*run_.Platform().ui, run_.Silent(), nullptr);
}

void Executor::Dispatch() {
  if (plugin_[n_]) {
    if (run_.options.plugins) run_.options.plugins->Run(run_);
    return;
  }
  if (const CommandHandler* handler = handler_[n_]) (*handler)(run_);
}

void Executor::Loop() {
  n_ = 0;
  while (n_ < Count() && !run_.stop_requested) {
    if (skip_to_branch_) BranchScan();
    if (skip_to_end_) EndScan();
    if (run_.wizard_mode) {
      if (!WizardStep()) continue;
    } else {
      ++n_;
      while (n_ < Count() && !Active(n_)) ++n_;
      if (n_ > Count()) break;
      if (!Active(n_)) continue;
    }
    RefreshBeforeStatement();
    Dispatch();
  }
}

bool Executor::Condition() {
  const std::string p1 = run_.Param(1);
  const std::string op = run_.Param(2);
  const std::string p3 = run_.Param(3);
  const std::string p4 = run_.Param(4);
  const std::string left = run_.variables.Get(RefOrName(p1));
  const std::string right_name = VariableRefName(p3);
  const std::string right = right_name.empty() ? p3 : run_.variables.Get(right_name);

  bool result = false;
  auto left_number = TryTextToInt(left);
  auto right_number = TryTextToInt(right);
  if (left_number && right_number) {
    if (op == "0" || op == "1") result = *left_number == *right_number;
    else if (op == "2") result = *left_number > *right_number;
  } else {
    if (op == "0") result = left == right;
    else if (op == "1") result = !right.empty() && left.find(right) != std::string::npos;
    else if (op == "2") result = left.compare(right) > 0;  // byte order, unsigned characters
  }
  return result != IsTrueText(p4);
}

void Executor::OpenBlockWithCondition() {
  ++open_blocks_;
  if (!Condition()) skip_to_branch_ = true;
}

void Executor::If() {
  loop_exit_ = false;
  OpenBlockWithCondition();
}

void Executor::ElseIf() {
  if (pending_else_if_) {
    // The chain's earlier conditions failed: this one decides whether its branch runs.
    pending_else_if_ = false;
    if (!Condition()) skip_to_branch_ = true;
  } else if (open_blocks_ > 0 && !loop_exit_) {
    skip_to_end_ = true;  // the end of a branch that ran
  } else {
    loop_exit_ = false;
    OpenBlockWithCondition();  // an "Else If" with no open block acts as "If"
  }
}

void Executor::Else() { skip_to_end_ = true; }

void Executor::End() {
  if (pending_end_) {
    pending_end_ = false;  // a scan landed here
  } else if (loop_exit_) {
    loop_exit_ = false;  // the wizard loop's End closes no block
    return;
  }
  if (open_blocks_ > 0) --open_blocks_;
}

void Executor::WizardLoop() {
  loop_exit_ = false;
  run_.wizard_mode = true;
  run_.wizard_direction = 1;
}

void Executor::GoToLabel() {
  auto it = labels_.find(UpperAscii(run_.Param(1)));
  if (it == labels_.end()) throw ScriptError("LABEL undefined: " + run_.Param(1));
  n_ = it->second;  // the next advance makes the Label itself current
  skip_to_branch_ = skip_to_end_ = pending_end_ = pending_else_if_ = loop_exit_ = false;
  run_.wizard_mode = false;
  open_blocks_ = 0;
}

void Executor::RebootAndResume() {
  const RegistryRoot root =
      IsTrueText(run_.variables.Get("ALLUSERS")) ? RegistryRoot::LocalMachine : RegistryRoot::CurrentUser;
  const std::string& code = run_.variables.Get("PRODUCTCODE");
  const StartupValues& startup = run_.options.startup;
  const std::string& target = startup.sfx_package.empty() ? startup.exe_file : startup.sfx_package;
  (void)run_.Platform().registry->WriteString(root, kRunKey, RunValueName(code), target);
  run_.Platform().shell->RequestRestart();
  run_.Stop(RunEnd::RestartRequested);
}

void RegisterControlCommands(CommandTable& table, Executor& executor) {
  table.Register("If", [&executor](ScriptRun&) { executor.If(); });
  table.Register("Else If", [&executor](ScriptRun&) { executor.ElseIf(); });
  table.Register("Else", [&executor](ScriptRun&) { executor.Else(); });
  table.Register("End", [&executor](ScriptRun&) { executor.End(); });
  table.Register("Wizard Loop", [&executor](ScriptRun&) { executor.WizardLoop(); });
  table.Register("GoTo Label", [&executor](ScriptRun&) { executor.GoToLabel(); });
  table.Register("Terminate Install", [](ScriptRun& run) { run.Stop(RunEnd::Terminated); });
  table.Register("Reboot Computer", [](ScriptRun& run) {
    run.Platform().shell->RequestRestart();
    run.Stop(RunEnd::RestartRequested);
  });
  table.Register("Reboot and Resume", [&executor](ScriptRun&) { executor.RebootAndResume(); });
  // "Comment", "Ignore" and "Label" have no action: they keep no handler.
}

void DefaultStartup(ScriptRun& run) {
  run.variables.Clear();
  run.components.Reset();
  DefinePredefinedVariables(run.variables, run.project, run.options.startup);
  ApplyCommandLineOverrides(run.variables, run.options.startup.overrides);
}

}  // namespace

std::unordered_map<std::string, size_t> BuildLabelTable(const SetupProject& project) {
  std::unordered_map<std::string, size_t> labels;
  for (size_t n = 1; n <= project.StatementCount(); ++n)
    if (project.CommandOf(n) == "Label")
      labels.emplace(UpperAscii(GetStatementParam(project, project.IdOf(n), 1)), n - 1);
  return labels;
}

RunResult RunScript(const SetupProject& project, RunScriptOptions& options) {
  VariableStore own_variables;
  ComponentTable own_components;
  InstallerPropertyQueue own_queue;
  ScriptRun run(project, options, options.variables ? *options.variables : own_variables,
                options.components ? *options.components : own_components,
                options.property_queue ? *options.property_queue : own_queue);

  RunResult result;
  std::string message;
  long fault = -1;
  try {
    fault = ValidateScript(project, message, run.change_states);
  } catch (const std::exception& e) {
    // A project the validator cannot even read counts as faulty.
    fault = 0;
    message = e.what();
  }
  if (fault >= 0) {
    result.end = RunEnd::ValidationFault;
    result.line = static_cast<size_t>(fault);
    result.message = message;
    return result;
  }
  if (!FileExists(*options.platform.files, options.package_path)) {
    result.end = RunEnd::PackageMissing;
    return result;
  }

  Executor executor(run);
  try {
    run.current = 0;
    if (options.establish_startup)
      options.establish_startup(run);
    else
      DefaultStartup(run);
    run.internal_data_folder = run.media_base_folder = DataFolder(options.startup);
    CommandTable table = BuildCommandTable();
    RegisterControlCommands(table, executor);
    executor.Prepare(table);
    executor.Loop();
    result.end = run.stop_requested ? run.stop_end : RunEnd::Completed;
  } catch (const std::exception& e) {
    result = {RunEnd::RuntimeError, run.current, e.what()};
  } catch (...) {
    result = {RunEnd::RuntimeError, run.current, "Unknown error"};
  }
  if (result.end == RunEnd::RuntimeError && !run.Silent()) {
    options.platform.ui->ErrorBox(kErrorBoxTitle,
                                  Msg(msg::RuntimeErrorInScript) + "\r\rLine " + std::to_string(result.line) +
                                      ": " + result.message);
  }

  run.read_file.Close();
  if (options.dialogs) options.dialogs->FreeDialogPool();
  return result;
}

}  // namespace setup
