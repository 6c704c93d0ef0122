// The command families and the functions that register their handlers into the dispatch
// table. The executor registers the control-flow commands itself.
#pragma once

namespace setup {

class CommandTable;

// "Set Variable", "Parse String", "Mathematics", "Read from Text File", "Write to Text File".
void RegisterVariableCommands(CommandTable& table);
// "Define Component", "Set Component State", "Get Component State".
void RegisterComponentCommands(CommandTable& table);
// The twelve query commands ("Get Environment" to "Is MSI Setup Installed").
void RegisterQueryCommands(CommandTable& table);
// The fourteen recording system-change commands and "Delete Registry".
void RegisterSystemChangeCommands(CommandTable& table);
// "Run Program" and "Terminate Program".
void RegisterProgramCommands(CommandTable& table);

}  // namespace setup
