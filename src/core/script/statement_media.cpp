#include "script/statement_media.hpp"

#include "script/executor.hpp"
#include "script/script_run.hpp"
#include "support/message_table.hpp"

namespace setup {

std::string StatementMediaFolder(const ScriptRun& run) {
  return run.project.MediaOf(run.current);
}

bool EnsureMediaFolder(ScriptRun& run, const std::string& folder) {
  if (!run.project.DataInInstallInfoFolder() || folder.empty() || !run.options.media) return true;
  std::string error;
  if (run.options.media->EnsureMediaAvailable(folder, error)) return true;
  if (!run.Silent()) run.Platform().ui->ErrorBox(kErrorBoxTitle, error, run.OwnerWindow());
  run.Stop(RunEnd::MediaUnavailable);
  return false;
}

bool EnsureStatementMedia(ScriptRun& run) { return EnsureMediaFolder(run, StatementMediaFolder(run)); }

}  // namespace setup
