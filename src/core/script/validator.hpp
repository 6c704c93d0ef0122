// The static check of a script before it runs: block balance, labels, required fields, and
// that a condition reads only variables defined textually earlier.
#pragma once
#include <string>

#include "project/setup_project.hpp"
#include "script/change_state.hpp"

namespace setup {

inline constexpr const char* kScriptCompiledSuccessfully = "Script compiled successfully";

class StatementTable;

// Checks the project's statements. Returns the 0-based position of the first offending
// statement and sets `message` to the fault, or returns -1 with `message` set to
// "Script compiled successfully". Fills `change_states` with one state per statement: not
// reached for an active statement that changes the system, else skipped. Never throws for a
// fault.
long ValidateScript(const SetupProject& project, std::string& message, ChangeStates& change_states);
// The same with the run's statement table of the project.
long ValidateScript(const SetupProject& project, const StatementTable& statements, std::string& message,
                    ChangeStates& change_states);

}  // namespace setup
