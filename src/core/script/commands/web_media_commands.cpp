#include "base/sha256.hpp"
#include "script/commands/command_families.hpp"
#include "script/script_run.hpp"

namespace setup {

// Names the archive of the statements that follow and where to download it from; nothing is
// downloaded here. The archive lies in the internal data folder as it is now.
void WebMediaBlockCommand(ScriptRun& run) {
  run.web_media.url = run.variables.ExpandText(run.Param(2));
  run.web_media.archive_path = run.internal_data_folder + run.Param(1) + ".7zip";
  run.web_media.sha256 = ParseSha256Line(run.Param(3));
}

}  // namespace setup
