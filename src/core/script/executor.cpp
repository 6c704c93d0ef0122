#include "script/executor.hpp"
#include "script/run_key.hpp"

#include <exception>

#include "base/int_text.hpp"
#include "base/text.hpp"
#include "script/commands/command_catalogue.hpp"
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
class Executor : public ControlFlow {
 public:
  explicit Executor(ScriptRun& run) : run_(run), statements_(run.statements) {}

  void Prepare() { labels_ = BuildLabelTable(statements_); }

  void Loop();

  void If() override;
  void ElseIf() override;
  void Else() override;
  void End() override;
  void WizardLoop() override;
  void GoToLabel() override;
  void RebootAndResume() override;

 private:
  size_t Count() const { return statements_.Count(); }
  bool Active(size_t n) const { return !statements_.Disabled(n); }
  BlockRole Role(size_t n) const { return statements_.Role(n); }
  bool DialogStep(size_t n) const {
    const CommandRecord* record = statements_.Record(n);
    return record && record->shows_dialog;
  }
  // Moves N forward or back by one; a block without its "End" runs off the script.
  void Step(int direction);

  BlockRole ScanForward(bool stop_at_branch);
  void BranchScan();
  void EndScan();
  bool WizardStep();
  void MoveToWizardEnd();
  void RefreshBeforeStatement();
  void SetAbort(const char* value);
  void Dispatch();
  bool Condition();
  void OpenBlockWithCondition();

  ScriptRun& run_;
  const StatementTable& statements_;
  std::unordered_map<std::string, size_t> labels_;

  size_t& n_ = run_.current;
  bool skip_to_branch_ = false;
  bool skip_to_end_ = false;
  bool pending_end_ = false;
  bool pending_else_if_ = false;  // a branch scan stopped at this "Else If": test its condition
  bool loop_exit_ = false;        // the wizard loop's "End" comes next and closes no block
  size_t open_blocks_ = 0;
  size_t scan_start_ = 0;  // where the running scan began
  size_t abort_position_ = VariableStore::npos;
  size_t abort_generation_ = 0;  // no store has generation 0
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
// Returns the role of the statement it stopped at.
BlockRole Executor::ScanForward(bool stop_at_branch) {
  scan_start_ = n_;
  long depth = 0;
  for (;;) {
    Step(+1);
    if (!Active(n_)) continue;
    const BlockRole role = Role(n_);
    if (role == BlockRole::kOpens || role == BlockRole::kWizardLoop) {
      ++depth;
    } else if (role == BlockRole::kCloses) {
      if (depth == 0) return role;
      --depth;
    } else if (stop_at_branch && (role == BlockRole::kElse || role == BlockRole::kElseIf) && depth == 0) {
      return role;
    }
  }
}

void Executor::BranchScan() {
  const BlockRole role = ScanForward(true);
  skip_to_branch_ = false;
  if (role == BlockRole::kElseIf) {
    pending_else_if_ = true;
    --n_;
  } else if (role == BlockRole::kCloses) {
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
  while (!(Active(n_) && Role(n_) == BlockRole::kCloses)) Step(+1);
  run_.wizard_mode = false;
  loop_exit_ = true;
  --n_;
}

// True when a dialog statement became the current statement and runs in this turn.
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
             (DialogStep(n_) || Role(n_) == BlockRole::kWizardLoop || Role(n_) == BlockRole::kCloses)));
  if (DialogStep(n_)) return true;
  // Forward past the last dialog lands on the "End"; back past the first on the loop itself.
  MoveToWizardEnd();
  return false;
}

// ABORT is written before every statement, so its place is found once and again only when
// the store has changed shape (a plug-in or a dialog may hand back a store without it, or
// with it elsewhere: it is then defined again).
void Executor::SetAbort(const char* value) {
  VariableStore& v = run_.variables;
  if (abort_generation_ != v.Generation()) {
    v.Define("ABORT", value);
    abort_position_ = v.Position("ABORT");
    abort_generation_ = v.Generation();
    return;
  }
  v.ValueAt(abort_position_) = value;
}

void Executor::RefreshBeforeStatement() {
  DialogRuntime* dialogs = run_.options.dialogs;
  SetAbort(BoolText(dialogs && dialogs->CancelRequested()));
  if (!dialogs || !dialogs->HasNonModalDialog()) return;
  // Compared where they are stored: only a change is copied and published.
  const VariableStore& v = run_.variables;
  const std::string* text = v.Value("PROGRESSTEXT");
  const std::string* progress = v.Value("PROGRESS");
  const int32_t position = progress ? TextToInt(*progress) : 0;
  const std::string_view shown = text ? std::string_view(*text) : std::string_view();
  if (shown == last_progress_text_ && position == last_progress_) return;
  last_progress_text_ = shown;
  last_progress_ = position;
  run_.PublishProgress(last_progress_text_, position);
  PumpMessages(*run_.Platform().ui, run_.Silent(), nullptr);
}

void Executor::Dispatch() {
  // The structure of the script follows the names, whoever carries a statement out.
  if (statements_.PlugIn(n_)) {
    if (run_.options.plugins) run_.options.plugins->Run(run_);
    return;
  }
  const CommandRecord* record = statements_.Record(n_);
  if (!record || !record->handler) return;
  run_.command = record;
  record->handler(run_);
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
  const std::string& p1 = run_.Param(1);
  const std::string& op = run_.Param(2);
  const std::string& p3 = run_.Param(3);
  const std::string& p4 = run_.Param(4);
  // References into the store and the project: nothing changes either while they are read.
  const std::string& left = run_.variables.Get(RefOrName(p1));
  const std::string right_name = VariableRefName(p3);
  const std::string& right = right_name.empty() ? p3 : run_.variables.Get(right_name);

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


}  // namespace

void ReportRuntimeError(Ui& ui, const RunResult& result) {
  ui.ErrorBox(kErrorBoxTitle,
              Msg(msg::RuntimeErrorInScript) + "\r\rLine " + std::to_string(result.line) + ": " + result.message);
}

std::unordered_map<std::string, size_t> BuildLabelTable(const StatementTable& statements) {
  std::unordered_map<std::string, size_t> labels;
  for (size_t n = 1; n <= statements.Count(); ++n)
    if (statements.Role(n) == BlockRole::kLabel) labels.emplace(UpperAscii(statements.Param(n, 1)), n - 1);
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
    fault = ValidateScript(project, run.statements, message, run.change_states);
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
  if (!FileExists(*options.platform.files, options.startup.msi_file)) {
    result.end = RunEnd::PackageMissing;
    return result;
  }

  if (options.dialogs) options.dialogs->BeginRun(run.variables, *options.settings);
  if (options.dialogs) options.dialogs->AttachRun(&run);
  Executor executor(run);
  try {
    run.current = 0;
    EstablishStartup(run);
    run.internal_data_folder = run.media_base_folder = DataFolder(options.startup);
    if (options.media) options.media->BeginRun(run);
    run.flow = &executor;
    executor.Prepare();
    executor.Loop();
    result.end = run.stop_requested ? run.stop_end : RunEnd::Completed;
  } catch (const std::exception& e) {
    result = {RunEnd::RuntimeError, run.current, e.what()};
  } catch (...) {
    result = {RunEnd::RuntimeError, run.current, "Unknown error"};
  }
  if (options.media) options.media->EndRun();
  if (result.end == RunEnd::RuntimeError && !run.Silent()) ReportRuntimeError(*options.platform.ui, result);
  result.last_apply = run.last_apply;

  run.read_file.Close();
  if (options.dialogs) options.dialogs->AttachRun(nullptr);
  if (options.dialogs) options.dialogs->FreeDialogPool();
  return result;
}

}  // namespace setup
