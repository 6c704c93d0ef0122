/*
 * Maps each built-in command name to the handler that carries it out. The constructor enters the
 * names from Names() with empty handlers, Register fills those slots, and Find gives out the
 * filled ones. BuildCommandTable makes a table and lets each command family register itself.
 */
#include "script/command_table.hpp"

#include <stdexcept>

#include "script/commands/command_families.hpp"

namespace setup {

const std::vector<std::string>& CommandTable::Names() {
  static const std::vector<std::string> names = {
      "Web Media Block",
      "GoTo Label",
      "Delete Registry",
      "Is MSI Setup Installed",
      "Write Registry", "Create File Type",
      "Terminate Program",
      "Create Folder", "Create Shortcut", "Copy/Move Local Files", "Delete Files", "Edit INI File",
      "Set Environment", "Install Files", "Install Assembly", "Control Service", "Create ODBC DSN",
      "Install ODBC Driver", "Install Service",
      "Apply Changes",
      "Comment", "Ignore",
      "Get Environment", "Get File Version", "Get Temporary File",
      "Set Variable",
      "Does File/Folder Exist",
      "Run Program",
      "Convert Path", "Extract Path", "Get INI File Settings", "Read Registry", "Get System Settings",
      "Check File Version",
      "Parse String", "Read from Text File", "Write to Text File", "Mathematics",
      "Get Folder Location",
      "End", "Else", "Else If",
      "Get Component State", "Set Component State", "Define Component",
      "If", "Wizard Loop",
      "MessageBox",
      "Terminate Install", "Reboot Computer", "Reboot and Resume",
      "Display Dialog", "Hide Dialog",
      "Label",
  };
  return names;
}

CommandTable::CommandTable() {
  // An empty handler marks a name as known but not yet served: IsBuiltIn answers true while Find
  // returns nullptr.
  for (const std::string& name : Names()) handlers_.emplace(name, CommandHandler());
}

void CommandTable::Register(std::string_view name, CommandHandler handler) {
  auto it = handlers_.find(std::string(name));
  if (it == handlers_.end()) throw std::logic_error("not a built-in command: " + std::string(name));
  // A filled std::function tests true, so a second registration throws instead of silently
  // replacing the first handler.
  if (it->second) throw std::logic_error("command registered twice: " + std::string(name));
  it->second = std::move(handler);
}

// The pointer refers to the table's own entry, so it must not be used after the table is gone.
const CommandHandler* CommandTable::Find(std::string_view name) const {
  auto it = handlers_.find(std::string(name));
  return (it == handlers_.end() || !it->second) ? nullptr : &it->second;
}

// If two families claim the same name, the later call throws std::logic_error and no table is
// returned.
CommandTable BuildCommandTable() {
  CommandTable table;
  RegisterVariableCommands(table);
  RegisterComponentCommands(table);
  RegisterQueryCommands(table);
  RegisterSystemChangeCommands(table);
  RegisterProgramCommands(table);
  return table;
}

}  // namespace setup
