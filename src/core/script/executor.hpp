// The script run: validation, start-up, the statement loop with its control flow, and the
// report of a failed statement.
#pragma once
#include <string>
#include <unordered_map>

#include "project/setup_project.hpp"
#include "script/script_run.hpp"
#include "script/statement_table.hpp"

namespace setup {

// Runs the project's script from the start-up values in `options` and says how it ended. A
// validation fault or a missing package ends it before any statement runs, silently. From
// the start-up on, any exception ends the run: unless silent, ReportRuntimeError shows it.
RunResult RunScript(const SetupProject& project, RunScriptOptions& options);

// The error box of a failed run: "Runtime error in setup script:", CR CR, "Line <N>: " and
// the message (N is 0 for a failure before the first statement).
void ReportRuntimeError(Ui& ui, const RunResult& result);

// The label table: upper-cased name of every "Label" statement (disabled ones included) and
// its 0-based position; the first of two equal names wins.
std::unordered_map<std::string, size_t> BuildLabelTable(const StatementTable& statements);

}  // namespace setup
