// "Define Component", "Set Component State", "Get Component State". Their parameters are
// taken as written, without expansion.
#include "script/commands/command_families.hpp"
#include "script/script_run.hpp"

namespace setup {

void DefineComponentCommand(ScriptRun& run) {
  run.components.Define(run.Param(1), run.Param(3), IsTrueText(run.Param(2)));
}

void SetComponentStateCommand(ScriptRun& run) {
  run.components.SetSelected(run.Param(1), IsTrueText(run.Param(2)));
}

void GetComponentStateCommand(ScriptRun& run) {
  const std::string variable = run.Param(2);
  if (!variable.empty()) run.variables.SetResult(variable, BoolText(run.components.IsSelected(run.Param(1))));
}

}  // namespace setup
