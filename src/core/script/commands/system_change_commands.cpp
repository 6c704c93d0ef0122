// The system-change commands. The product's installer package carries the change of every
// such statement; running a statement only records that it was reached and queues the
// run-time values of some parameters as installer properties "PARAMETER<N>_<K>" (which
// parameters, in which order, is in the command catalogue). "Delete Registry" is the
// exception: it changes the registry at once.
#include <string>

#include "base/int_text.hpp"
#include "script/commands/command_catalogue.hpp"
#include "script/commands/command_families.hpp"
#include "script/script_run.hpp"
#include "script/statement_media.hpp"

namespace setup {

void RecordSystemChange(ScriptRun& run) {
  const CommandRecord& command = *run.command;
  const size_t n = run.current;
  if (n >= 1 && n <= run.change_states.size()) run.change_states[n - 1] = ChangeState::kReached;
  if (command.needs_media && !EnsureStatementMedia(run)) return;
  int k = 0;
  for (int parameter : command.queued) {
    std::string name = "PARAMETER" + std::to_string(n) + "_" + std::to_string(++k);
    std::string value = run.variables.ExpandPath(run.Param(parameter));
    run.parameter_records.push_back(name);
    run.parameter_records.push_back(value);
    run.property_queue.QueueInstallerProperty(std::move(name), std::move(value));
  }
}

// Every failure is ignored: a root code that is no integer, a missing key or value, denied
// access.
void DeleteRegistry(ScriptRun& run) {
  RegistryRoot root;
  const auto code = TryTextToInt(run.Param(1));
  if (!code || !RegistryRootOfCode(*code, root)) return;
  const std::string key = run.variables.ExpandPath(run.Param(2));
  Registry& registry = *run.Platform().registry;
  if (IsTrueText(run.Param(4)))
    (void)registry.DeleteKeyTree(root, key);
  else
    (void)registry.DeleteExistingValue(root, key, run.variables.ExpandPath(run.Param(3)));
}

}  // namespace setup
