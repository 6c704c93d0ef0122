// The stub's run from program start to exit: it finds its folders, reads its language file,
// command line and appended project, prepares a private support folder with the unpacked
// setup resource and the installer package, loads the dialogs, runs the script and removes
// the support folder again.
#pragma once
#include <functional>
#include <string>

#include "base/error.hpp"
#include "platform/file_system.hpp"
#include "platform/path_code_page.hpp"
#include "platform/setup_library.hpp"
#include "platform/startup_ui.hpp"
#include "platform/system_info.hpp"
#include "project/command_line.hpp"
#include "project/setup_project.hpp"
#include "script/run_end.hpp"

namespace setup {

// Everything start-up establishes; later stages read it.
struct StartupState {
  std::string exe_path;       // the running stub
  std::string exe_dir;        // EXEDIR, with trailing backslash
  std::string base;           // BASE: the stub's file name without its extension
  std::string temp;           // TEMP, with trailing backslash
  std::string resource_path;  // EXEDIR + BASE + ".res"
  CommandLine command_line;
  std::string support_dir;    // SUPPORTDIR, "" until created
  std::string msi_file;       // the package's copy: SUPPORTDIR + BASE + ".msi" (MSIFILE)
  std::string data_dir;       // the internal data folder
};

struct StartupEnvironment {
  FileSystem& fs;
  SetupLibrary& library;
  StartupUi& ui;
  PathCodePage& code_page;
  // The paths the system gives, in their wide form; start-up works with their ANSI form
  // (AnsiSystemPath) and ends with a message when one has none.
  std::u16string exe_path;
  std::u16string temp;            // the system's temporary folder
  std::string raw_command_line;   // CMDLINE, the switches and the NAME=VALUE pairs come from it
  std::u16string wide_command_line;  // the "/m=" and "/l=" paths, when given, come from it
  FileVersionNumbers common_controls;  // version of comctl32.dll in the system folder
  // Dialog loading (does nothing in a silent run: `silent` is the command line's switch) and
  // the script run.
  std::function<void(const std::string& support_dir, bool silent)> init_dialog_pool;
  std::function<void(const std::string& key, const std::string& definition)> load_dialog;
  std::function<ScriptEnd(const SetupProject&, const StartupState&)> run_script;
};

// Runs the whole sequence and returns the process exit code: 1603 when start-up failed (a
// system path without an ANSI form included),
// otherwise the script run's (ExitCodeOf: 0, or 1602, 1603 and 3010 by how it and its last
// Apply Changes ended).
int RunStartup(StartupEnvironment& env);

// Creates TEMP + "orv" + N for the first N from 1 whose creation succeeds; a name that is
// taken is skipped, so nobody can slip a folder in between a test and the creation. Returns
// the folder with trailing backslash; throws Error when none can be created.
std::string CreateSupportFolder(FileSystem& fs, const std::string& temp);

}  // namespace setup
