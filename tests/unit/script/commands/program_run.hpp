// A run of the program and plug-in commands: the real plug-in runner and a dialog runtime
// that records the progress the executor's thread publishes.
#pragma once
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "script/commands/plugin_commands.hpp"
#include "script_fixture.hpp"

namespace setup::testing {

// Waits on the worker thread until `done` holds, at most a few seconds.
template <typename Done>
bool WaitFor(Done done) {
  for (int i = 0; i < 500 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return done();
}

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
