// The command catalogue: one record for every built-in command, read by the validator, the
// executor, the system-change commands and start-up. A name is written here once; everything
// else asks the catalogue what a command is.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace setup {

class ScriptRun;
using CommandHandler = void (*)(ScriptRun&);

// A statement's part in the script's structure.
enum class BlockRole {
  kNone,
  kOpens,       // "If": opens a block that an "End" closes
  kWizardLoop,  // "Wizard Loop": opens a block whose dialogs the wizard steps through
  kElseIf,      // "Else If": a branch of an "If" block with a condition of its own
  kElse,        // "Else": the last branch of an "If" block
  kCloses,      // "End"
  kLabel,       // "Label": a jump target
  kJump,        // "GoTo Label"
};

// A parameter that names the variable a command stores its result in; the validator counts
// the variable as defined from that statement on. `when_given`: only when the parameter is
// not empty.
struct ResultParameter {
  int index;
  bool when_given = false;
};

// What a command's own validation sees of its statement.
class StatementView {
 public:
  virtual ~StatementView() = default;
  // Parameter k (from 1); a record cut short reads as "".
  virtual const std::string& Param(int k) const = 0;
  // Whether a variable of that exact name is defined by the statements before (and the
  // result variables of this one).
  virtual bool IsDefined(const std::string& name) const = 0;
  // Whether a "Label" statement of the script has that name (ignoring letter case).
  virtual bool HasLabel(const std::string& name) const = 0;
};
// The statement's fault, or "" when it is fine. Runs after its result variables are defined.
using StatementCheck = std::string (*)(const StatementView&);

struct CommandRecord {
  std::string_view name;  // compared exactly, letter case included
  // Carries the statement out; nullptr for a command without an action (it is passed over).
  CommandHandler handler = nullptr;
  std::vector<ResultParameter> results;
  StatementCheck check = nullptr;
  // The product's installer package carries the change; running the statement records that
  // it was reached and queues the run-time values of `queued` (K = 1, 2, ... in this order,
  // not always parameter order) as installer properties "PARAMETER<N>_<K>".
  bool system_change = false;
  std::vector<int> queued;
  // The statement's installation data must be present before it runs.
  bool needs_media = false;
  BlockRole block = BlockRole::kNone;
  bool shows_dialog = false;       // the statements a wizard loop steps through; dialogs are loaded at start-up
  bool allowed_in_wizard = false;  // may stand inside a wizard loop
};

// Every built-in command, once.
const std::vector<CommandRecord>& Commands();

// The record of a built-in command name; nullptr for any other name.
const CommandRecord* FindCommand(std::string_view name);

// The block role and the dialog flag of a name, BlockRole::kNone and false for names that are
// not built in.
BlockRole BlockRoleOf(std::string_view name);
bool ShowsDialog(std::string_view name);

}  // namespace setup
