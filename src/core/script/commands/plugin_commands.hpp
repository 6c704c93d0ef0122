// Plug-in commands: statements whose command name is one of the project's plug-in commands
// are handed to the RunTimeExecute entry point of a plug-in library (docs/plugin-interface.md).
#pragma once
#include <cstdint>
#include <string>

#include "script/script_run.hpp"

namespace setup {

class PlugInCommands : public PlugInRunner {
 public:
  void Run(ScriptRun& run) override;
};

// The library a plug-in statement names. Without a media folder: the support folder (as
// start-up made it) + the file-name part of parameter 2; with one: the media base folder +
// media folder + parameter 2.
std::string PlugInLibraryPath(const ScriptRun& run);

// The error of a plug-in statement whose library is built for another processor architecture
// than the stub's; it names the architecture the stub expected.
std::string OtherArchitecturePlugInMessage(const std::string& library);

}  // namespace setup
