#include "startup/startup_sequence.hpp"

#include <exception>

#include "base/error.hpp"
#include "base/path_text.hpp"
#include "base/text.hpp"
#include "project/pe_overlay.hpp"
#include "script/commands/command_catalogue.hpp"
#include "support/file_utils.hpp"
#include "support/message_table.hpp"
#include "support/system_path.hpp"

namespace setup {

namespace {

constexpr int kMaxSupportFolders = 100000;

// The language file travels after the companion library's image; a library without one, or
// one that cannot be read, leaves the built-in texts.
void LoadLanguage(FileSystem& fs, const StartupState& s) {
  const std::string library = s.exe_dir + "orv.dll";
  const std::string copy = s.temp + "lang.loc";
  try {
    std::string text;
    if (FileExists(fs, library) && CopyFileOverlay(fs, library, copy) && fs.ReadFile(copy, text)) LoadLanguageText(text);
  } catch (const std::exception&) {
  }
  fs.RemoveFile(copy);
}

int CountActiveDialogs(const SetupProject& project) {
  int count = 0;
  for (size_t n = 1; n <= project.StatementCount(); ++n)
    count += ShowsDialog(project.CommandOf(n)) && !project.IsDisabled(n);
  return count;
}

void RemoveSupportFolder(FileSystem& fs, const std::string& folder) {
  if (folder.empty() || !FolderExists(fs, folder)) return;
  for (int pass = 0; pass < 3; ++pass) EmptyFolder(fs, folder, true);
  fs.RemoveFolder(ExcludeTrailingBackslash(folder));
}

// The stub's own path, folder and base name, TEMP, and the command line's paths, in their
// ANSI form. The stub's file name is kept as it is: the resource and the package beside it
// are found by it. Throws UnusablePathError.
void TakeSystemPaths(const StartupEnvironment& env, StartupState& s) {
  PathCodePage& code_page = env.code_page;
  const size_t slash = env.exe_path.find_last_of(u"\\:");
  const size_t name_start = slash == std::u16string::npos ? 0 : slash + 1;
  s.exe_dir = AnsiSystemPath(code_page, env.exe_path.substr(0, name_start), "setup's folder");
  s.exe_path = s.exe_dir + AnsiFileName(code_page, env.exe_path.substr(name_start), "setup's file name");
  s.base = FileBaseName(s.exe_path);
  s.temp = IncludeTrailingBackslash(AnsiSystemPath(code_page, env.temp, "temporary folder"));
  const CommandLinePaths paths = WideCommandLinePaths(env.wide_command_line);
  if (!paths.sfx_path.empty())
    s.command_line.sfx_path = LowerAscii(AnsiSystemPath(code_page, paths.sfx_path, "self-extracting package"));
  if (!paths.log_path.empty())
    s.command_line.log_path = LowerAscii(AnsiSystemPath(code_page, paths.log_path, "log file"));
}

// A failure's message followed by CR CR and its reason, when one is known.
std::string WithReason(const std::string& message, const std::string& reason) {
  return reason.empty() ? message : message + "\r\r" + reason;
}

// A start-up failure with its message (not shown in a silent run).
struct StartupFailure {
  std::string text;
  bool owned;
};

}  // namespace

std::string CreateSupportFolder(FileSystem& fs, const std::string& temp) {
  for (int n = 1; n <= kMaxSupportFolders; ++n) {
    const std::string folder = temp + "orv" + std::to_string(n);
    if (fs.CreateFolder(folder)) return folder + "\\";
    // A name taken by a file or a folder is skipped; anything else is a failure.
    if (!FileExists(fs, folder) && !FolderExists(fs, folder)) throw Error("Cannot create folder \"" + folder + "\"");
  }
  throw Error("Cannot create a support folder in \"" + temp + "\"");
}

int RunStartup(StartupEnvironment& env) {
  FileSystem& fs = env.fs;
  StartupState s;
  // The command line is read first: a system path the stub cannot use is reported, or not in
  // a silent run, before anything else happens.
  s.command_line = ParseCommandLine(env.raw_command_line);
  const bool silent = s.command_line.silent;
  try {
    TakeSystemPaths(env, s);
  } catch (const UnusablePathError& e) {
    if (!silent) env.ui.ErrorBox(e.what(), false);
    return kExitFailure;
  }
  ForceFolders(fs, s.temp);

  LoadLanguage(fs, s);
  s.resource_path = s.exe_dir + s.base + ".res";

  if (env.common_controls.major == 4 && env.common_controls.minor <= 71) {
    if (!silent) env.ui.ErrorBox(Msg(msg::CommonControlsUpdate), false);
    return kExitFailure;
  }
  if (!silent) {
    const std::string splash = s.exe_dir + "setup.bmp";
    env.ui.ShowStartupWindows(FileExists(fs, splash) ? splash : "");
  }

  int exit_code = kExitFailure;
  try {
    SetupProject project;
    const std::string project_copy = s.temp + "orv.tmp";
    if (!CopyFileOverlay(fs, s.exe_path, project_copy)) throw StartupFailure{"For internal use only", true};
    try {
      LoadSetupProject(fs, project_copy, project);
    } catch (...) {
      fs.RemoveFile(project_copy);
      throw;
    }
    fs.RemoveFile(project_copy);

    s.support_dir = CreateSupportFolder(fs, s.temp);
    if (!FileExists(fs, s.resource_path)) throw StartupFailure{Msg(msg::ResourceNotFound), true};
    std::string reason;
    if (!env.library.ExtractArchive(s.resource_path, s.support_dir, reason))
      throw StartupFailure{WithReason(Msg(msg::ResourceDecompressionFailure), reason), true};

    const std::string package = s.exe_dir + s.base + ".msi";
    if (!FileExists(fs, package)) throw StartupFailure{Msg(msg::DatabaseNotFound), true};
    s.msi_file = s.support_dir + s.base + ".msi";
    if (!fs.CopyFileOver(package, s.msi_file, reason))
      throw Error(WithReason("Cannot copy \"" + package + "\" to \"" + s.msi_file + "\"", reason));
    fs.SetAttributesNormal(s.msi_file);
    s.data_dir = s.exe_dir + "data\\";

    if (!silent) env.ui.SetProgress(CountActiveDialogs(project), 1);
    if (env.init_dialog_pool) env.init_dialog_pool(s.support_dir, silent);
    for (size_t n = 1; n <= project.StatementCount(); ++n) {
      if (!ShowsDialog(project.CommandOf(n)) || project.IsDisabled(n)) continue;
      if (env.load_dialog)
        env.load_dialog(std::to_string(n - 1), s.support_dir + GetStatementParam(project, project.IdOf(n), 1) + ".dfm");
      if (!silent) env.ui.StepProgress();
    }
    if (!silent) env.ui.CloseStartupWindows();

    const ScriptEnd end = env.run_script ? env.run_script(project, s) : ScriptEnd{};
    exit_code = ExitCodeOf(end);
  } catch (const StartupFailure& failure) {
    if (!silent) env.ui.ErrorBox(failure.text, failure.owned);
    exit_code = kExitFailure;
  } catch (const std::exception& e) {
    if (!silent) env.ui.ErrorBox(Msg(msg::RuntimeErrorInInstall) + e.what(), false);
    exit_code = kExitFailure;
  }
  if (!silent) env.ui.CloseStartupWindows();
  RemoveSupportFolder(fs, s.support_dir);
  return exit_code;
}

}  // namespace setup
