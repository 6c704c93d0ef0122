// The system-change commands. The product's installer package carries the change of every
// such statement; running a statement only records that it was reached and queues the
// run-time values of some parameters as installer properties "PARAMETER<N>_<K>".
// "Delete Registry" is the exception: it changes the registry at once.
#include <string>
#include <vector>

#include "base/int_text.hpp"
#include "script/command_table.hpp"
#include "script/commands/command_families.hpp"
#include "script/script_run.hpp"
#include "script/statement_media.hpp"

namespace setup {

namespace {

struct RecordingCommand {
  const char* name;
  // The parameter queued as K = 1, 2, ..., in queue order (not always parameter order).
  std::vector<int> queued;
  // The statement's installation data must be present before the package runs.
  bool needs_media = false;
};

const std::vector<RecordingCommand>& RecordingCommands() {
  static const std::vector<RecordingCommand> commands = {
      {"Write Registry", {3, 4, 5}},
      {"Create File Type", {1, 2, 3, 4, 5}},
      {"Create Folder", {1}},
      {"Create Shortcut", {3, 1, 5, 6}},
      {"Copy/Move Local Files", {1, 3}},
      {"Delete Files", {1}},
      {"Edit INI File", {1, 4, 5, 6}},
      {"Set Environment", {2}},
      {"Install Files", {3}, true},
      {"Install Assembly", {3}, true},
      {"Control Service", {1, 2}},
      {"Create ODBC DSN", {}},
      {"Install ODBC Driver", {4}, true},
      {"Install Service", {2, 4, 5, 9, 10, 15, 14, 13, 6}, true},
  };
  return commands;
}

void Record(ScriptRun& run, const RecordingCommand& command) {
  const size_t n = run.current;
  if (n >= 1 && n <= run.change_states.size()) run.change_states[n - 1] = "TRUE";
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

}  // namespace

void RegisterSystemChangeCommands(CommandTable& table) {
  for (const RecordingCommand& command : RecordingCommands())
    table.Register(command.name, [&command](ScriptRun& run) { Record(run, command); });
  table.Register("Delete Registry", DeleteRegistry);
}

}  // namespace setup
