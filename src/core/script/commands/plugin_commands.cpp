#include "script/commands/plugin_commands.hpp"

#include <atomic>
#include <memory>
#include <vector>

#include "base/path_text.hpp"
#include "script/executor.hpp"
#include "script/script_error.hpp"
#include "script/statement_media.hpp"
#include "script/worker.hpp"
#include "support/file_utils.hpp"
#include "support/message_table.hpp"

namespace setup {

namespace {

// The plug-in's progress reports, handed to the executor's thread through the call's
// WorkerProgress (position -1: none yet, or the plug-in's own -1: only the text changes).
struct PlugInCall : PlugInProgress {
  explicit PlugInCall(const std::string& text) : progress(ProgressState{text, -1, 100, 0}) {}
  WorkerProgress progress;

  bool Report(int32_t reported_position, const char* text) noexcept override {
    try {
      progress.Set(text ? text : "", reported_position);
    } catch (...) {
      // Out of memory: the report is dropped.
    }
    return !progress.CancelRequested();
  }
};

// The two-call protocol: the first call (no buffer) gives the result's length or -1, the
// second fills a buffer one longer with the zero-terminated result. Runs on the worker.
bool CallPlugIn(Session& session, const std::string& library, uintptr_t owner, const std::string& variables,
                const std::string& parameter, PlugInProgress& progress, std::string& result,
                bool& other_architecture) {
  std::unique_ptr<PlugInEntry> entry = session.LoadPlugIn(library, other_architecture);
  if (!entry) return false;
  int32_t spare_cell = 0;
  const int32_t length = entry->Execute(owner, variables.c_str(), parameter.c_str(), &spare_cell, nullptr, progress);
  if (length < 0) return false;
  std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
  entry->Execute(owner, variables.c_str(), parameter.c_str(), &spare_cell, buffer.data(), progress);
  buffer.back() = '\0';  // a plug-in that writes all of it still ends inside the buffer
  result = buffer.data();
  return true;
}

// The library path of a statement with a media folder outside data-location mode 2: the
// user is asked for the original sources until the library exists or the prompt is
// cancelled; the chosen folder does not change the path.
std::string LocateLibraryFromSources(ScriptRun& run, const std::string& path) {
  FileSystem& files = *run.Platform().files;
  std::string chosen;
  while (!FileExists(files, path) && !run.Silent() &&
         run.Platform().ui->BrowseForFolder(Msg(msg::LocateSources), run.OwnerWindow(), chosen)) {
  }
  if (!FileExists(files, path)) throw ScriptError(Msg(msg::SourcesNotFound));
  run.internal_data_folder = IncludeTrailingBackslash(ExtractFilePath(ExcludeTrailingBackslash(ExtractFilePath(path))));
  return path;
}

}  // namespace

std::string OtherArchitecturePlugInMessage(const std::string& library) {
  const std::string stub = sizeof(void*) == 8 ? "64-bit (x64)" : "32-bit (x86)";
  return "The plug-in library " + library + " is built for another processor architecture. This setup runs as a " +
         stub + " program and can only load " + stub + " plug-ins. Please rebuild the project with the " + stub +
         " version of the plug-in.";
}

std::string PlugInLibraryPath(const ScriptRun& run) {
  const std::string media = StatementMediaFolder(run);
  const std::string relative = run.Param(2);
  if (media.empty()) return run.options.startup.support_dir + ExtractFileName(relative);
  return run.media_base_folder + media + relative;
}

void PlugInCommands::Run(ScriptRun& run) {
  std::string library = PlugInLibraryPath(run);
  if (!StatementMediaFolder(run).empty()) {
    if (run.project.DataInInstallInfoFolder()) {
      if (!EnsureStatementMedia(run)) return;
    } else {
      library = LocateLibraryFromSources(run, library);
    }
  }
  const std::string variables = run.variables.ToText();
  const std::string parameter = run.Param(1);
  const uintptr_t owner = run.OwnerWindow();

  if (!FileExists(*run.Platform().files, library)) {
    if (!run.Silent())
      run.Platform().ui->ErrorBox(kErrorBoxTitle,
                                  "Unable to load plug-in library. Please rebuild your project and make sure all "
                                  "required plug-ins are installed.\r\rAction skipped",
                                  owner);
    return;
  }

  PlugInCall call(run.variables.GetOr("PROGRESSTEXT"));
  Session& session = *run.Platform().session;
  std::string result;
  std::atomic<bool> succeeded{false};
  bool other_architecture = false;  // written by the worker, read after it is done

  BusyScope busy(run.options.dialogs);
  RunWithProgress(run, call.progress, [&] {
    succeeded = CallPlugIn(session, library, owner, variables, parameter, call, result, other_architecture);
  });

  // A library of the other architecture is a packaging fault that no retry mends: the
  // statement fails rather than being passed over as if it had run.
  if (other_architecture) throw ScriptError(OtherArchitecturePlugInMessage(library));
  if (succeeded) run.variables.FromText(result);
}

}  // namespace setup
