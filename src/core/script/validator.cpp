#include "script/validator.hpp"

#include <algorithm>
#include <unordered_set>
#include <vector>

#include "base/error.hpp"
#include "base/text.hpp"
#include "script/commands/command_catalogue.hpp"
#include "script/startup_values.hpp"
#include "script/statement_table.hpp"
#include "script/variable_store.hpp"

namespace setup {

namespace {

struct Fault {
  long position;
  std::string message;
};

class Checker {
 public:
  Checker(const SetupProject& project, const StatementTable& statements)
      : statements_(statements), count_(static_cast<long>(project.StatementCount())),
        ids_(static_cast<long>(project.StatementIds.size())) {}

  long Count() const { return count_; }
  // The catalogue record of statement i's command; nullptr for a name that is not built in.
  const CommandRecord* Record(long i) const { return statements_.Record(Number(i)); }
  BlockRole Role(long i) const { return statements_.Role(Number(i)); }
  bool Disabled(long i) const { return statements_.Disabled(Number(i)); }

  // Parameter k of statement i. A statement without an ID, or a record cut short at the end
  // of its section, reads as "": the command reports that itself when it runs.
  const std::string& P(long i, long long k) const {
    static const std::string kNone;
    if (i >= ids_) return kNone;
    try {
      return statements_.Param(Number(i), k);
    } catch (const RangeError&) {
      return kNone;
    }
  }

  VariableStore known;

  // Only the name matters here: Ensure adds it with an empty value, leaves an existing one alone
  // and ignores an empty name.
  void Define(const std::string& name) { known.Ensure(name); }

 private:
  static size_t Number(long i) { return static_cast<size_t>(i) + 1; }
  const StatementTable& statements_;
  long count_;
  long ids_;
};

// Depth finds labels inside a block; the two totals find missing or surplus ENDs. Disabled
// statements count for neither.
bool Pass1(const Checker& c, Fault& fault) {
  long opened = 0, closed = 0, depth = 0;
  for (long i = 0; i < c.Count(); ++i) {
    if (c.Disabled(i)) continue;
    const BlockRole role = c.Role(i);
    if (role == BlockRole::kOpens || role == BlockRole::kWizardLoop) {
      ++opened;
      ++depth;
    } else if (role == BlockRole::kCloses) {
      ++closed;
      --depth;
    } else if (role == BlockRole::kLabel && depth != 0) {
      fault = {i, "LABEL statements cannot be nested inside loops/conditionals"};
      return false;
    }
  }
  if (opened != closed) {
    // A wrong total cannot be pinned on one statement, so the last one is reported. The position
    // is never negative, as unequal totals need at least one statement.
    fault = {c.Count() - 1, opened > closed ? "Insufficient END statements" : "Too many END statements"};
    return false;
  }
  return true;
}

// Fills `labels` with the upper-cased name of every "Label" statement.
bool Pass2(const Checker& c, std::unordered_set<std::string>& labels, Fault& fault) {
  for (long i = 0; i < c.Count(); ++i) {
    if (c.Role(i) != BlockRole::kLabel) continue;
    // Names clash regardless of case, so "Start" and "START" are a re-definition, and so are two
    // labels without a name. Disabled labels count too.
    const std::string& name = c.P(i, 1);
    if (!labels.insert(UpperAscii(name)).second) {
      fault = {i, "LABEL re-defined: " + name};
      return false;
    }
  }
  return true;
}

// One statement as its command's own check sees it.
class CheckedStatement : public StatementView {
 public:
  CheckedStatement(const Checker& checker, const std::unordered_set<std::string>& labels, long i)
      : checker_(checker), labels_(labels), i_(i) {}
  const std::string& Param(int k) const override { return checker_.P(i_, k); }
  bool IsDefined(const std::string& name) const override { return checker_.known.IsDefined(name); }
  bool HasLabel(const std::string& name) const override { return labels_.count(UpperAscii(name)) != 0; }

 private:
  const Checker& checker_;
  const std::unordered_set<std::string>& labels_;
  long i_;
};

// In textual order: each command's result variables count as defined from its statement on,
// then the command's own check runs; system-change statements are marked not reached.
bool Pass3(Checker& c, const std::unordered_set<std::string>& labels, ChangeStates& change_states, Fault& fault) {
  for (long i = 0; i < c.Count(); ++i) {
    // Added before any continue, so that change_states[i] exists further down. After a fault the
    // list ends at the faulting statement.
    change_states.push_back(ChangeState::kSkip);
    if (c.Disabled(i)) continue;
    const CommandRecord* command = c.Record(i);
    // A name that is not built in has no record and passes unchecked.
    if (!command) continue;
    // Defined before the check runs, so a command's check already finds its own result variables.
    // A disabled statement defines nothing for those after it.
    for (const ResultParameter& result : command->results) {
      const std::string& name = c.P(i, result.index);
      if (!result.when_given || !name.empty()) c.Define(name);
    }
    if (command->check) {
      std::string message = command->check(CheckedStatement(c, labels, i));
      if (!message.empty()) {
        fault = {i, std::move(message)};
        return false;
      }
    }
    if (command->system_change) change_states[i] = ChangeState::kNotReached;
  }
  return true;
}

bool Pass4(const Checker& c, Fault& fault) {
  bool inside = false;
  for (long i = 0; i < c.Count(); ++i) {
    const BlockRole role = c.Role(i);
    const CommandRecord* command = c.Record(i);
    if (role == BlockRole::kWizardLoop) {
      inside = true;
    } else if (role == BlockRole::kCloses && inside) {
      // The first closing statement ends the loop, so one flag is enough and no depth is kept.
      inside = false;
    } else if (inside && !(command && command->allowed_in_wizard) && !c.Disabled(i)) {
      fault = {i, "Statements other than DISPLAY DIALOG not allowed inside WIZARD LOOP"};
      return false;
    }
  }
  return true;
}

}  // namespace

// The fault reported is the first by pass, not by position: with a label re-defined at position 9
// and a failing command check at position 2, the result is 9.
long ValidateScript(const SetupProject& project, const StatementTable& statements, std::string& message,
                    ChangeStates& change_states) {
  // Pass 0: the names every script knows.
  Checker checker(project, statements);
  change_states.clear();
  change_states.reserve(project.StatementCount());
  // Uses the same table that fills the store at start-up. Names that exist only through a
  // command-line pair are not known here.
  for (const PredefinedVariable& variable : PredefinedVariables()) checker.known.Define(variable.name, "");
  message = kScriptCompiledSuccessfully;

  Fault fault{-1, ""};
  std::unordered_set<std::string> labels;
  if (Pass1(checker, fault) && Pass2(checker, labels, fault) && Pass3(checker, labels, change_states, fault) &&
      Pass4(checker, fault))
    return -1;
  message = fault.message;
  return fault.position;
}

long ValidateScript(const SetupProject& project, std::string& message, ChangeStates& change_states) {
  // The temporary table lives until the call returns, which is as long as the Checker refers to
  // it.
  return ValidateScript(project, StatementTable(project), message, change_states);
}

}  // namespace setup
