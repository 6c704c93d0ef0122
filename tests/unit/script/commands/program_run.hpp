// A run of the program and plug-in commands: the real plug-in runner and a dialog runtime
// that records the progress the executor's thread publishes.
#pragma once
#include <string>
#include <vector>

#include "script/commands/plugin_commands.hpp"
#include "script_fixture.hpp"
#include "wait_for.hpp"

namespace setup::testing {

struct ProgramRun : Harness {
  FakeDialogRuntime dialogs;
  PlugInCommands plugins;
  RunResult result;
  ProgramRun() {
    dialogs.window = 0x1234;
    options.dialogs = &dialogs;
    options.plugins = &plugins;
    settings.silent = false;
  }
  void Go(const std::vector<Stmt>& script, std::vector<std::string> plugin_names = {}) {
    project = MakeProject(script);
    project.PlugInCommands = std::move(plugin_names);
    result = RunScript(project, options);
  }
};

}  // namespace setup::testing
