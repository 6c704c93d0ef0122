// One run of Windows Installer on the product package: what the installer thread
// is given, the folders and texts it derives from that, the command line or removal
// properties, and the thread's body. The main-thread side that waits for it (RunInstaller)
// is with the Apply Changes command, which owns the dialogs it reports to.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/progress_channel.hpp"
#include "installer/installer_messages.hpp"
#include "installer/property_queue.hpp"
#include "platform/file_system.hpp"
#include "platform/installer_api.hpp"
#include "platform/system_info.hpp"

namespace setup {

// The run description, written on the main thread before the thread starts.
struct InstallerRunDescription {
  std::string package_path;         // the package copy in the support folder (MSIFILE)
  std::string variables;            // the variables as comma text
  std::string actions;              // the statement states as comma text ("SKIP", "FALSE", "TRUE")
  std::string previous_parameters;  // the earlier run's ".par" list as comma text
  std::string product_code;
  bool install = true;              // false: remove the product
  std::string data_folder;          // the internal data folder, with trailing backslash
  std::string temp_folder;          // the system temporary folder (the property file's home)
  std::string log_path;             // the installer log ("" for none)
  bool nt_family = true;            // the log header is UTF-16 on NT, ANSI on 9x
  std::string log_time;             // date and time for the log banner, as the user's locale writes them
};

// The folders the thread derives from the description.
struct InstallerPaths {
  std::string package_folder;  // short form when possible, with trailing backslash
  bool package_quoted = false;
  std::string data_folder;     // short form when it exists and converts
  bool data_quoted = false;
  std::string media_folder;    // parent of the data folder without its drive part
  std::string source_list;     // data folder ";" package folder, quoted when either needs it
};

// The run's folder rules (the data folder is created first).
InstallerPaths DeriveInstallerPaths(FileSystem& files, const std::string& package_path, const std::string& data_folder);

// The installer property file (TEMP + product code): lines ended by CR LF.
std::string InstallerPropertyFileText(const InstallerPaths& paths, const std::vector<std::string>& actions,
                                      const std::vector<std::string>& previous_parameters,
                                      const std::vector<std::string>& variables);

// The log header's text (8-bit, CR LF line ends), and as written: on NT in UTF-16
// little-endian without a byte-order mark (the 8-bit text read in the system code page), on
// 9x as is.
std::string InstallerLogHeader(const InstallerRunDescription& description, const InstallerPaths& paths);
std::string EncodeLogHeader(const std::string& header, bool nt_family, SystemInfo& system);

// ALLUSERS as the thread tests it: the value after the name "ALLUSERS" in the variables list
// is exactly "TRUE".
bool AllUsersTest(const std::vector<std::string>& variables);

// The command line of an installation ("REINSTALL=ALL REINSTALLMODE=vomus " in front when
// the product is installed, "ADDLOCAL=ALL " otherwise).
std::string InstallCommandLine(bool all_users, bool installed, const InstallerPaths& paths);
// The properties a removal sets on the opened package, in order.
std::vector<InstallerProperty> RemovalProperties(bool all_users, const InstallerPaths& paths);

// Error codes of the installer.
constexpr unsigned kErrorSuccessRebootInitiated = 1641;
constexpr unsigned kErrorSuccessRebootRequired = 3010;
constexpr int kRunModeRebootAtEnd = 6;
constexpr int kRunModeRebootNow = 7;
constexpr uint32_t kInstallUiLevel = 0x102;  // INSTALLUILEVEL_NONE | INSTALLUILEVEL_SOURCERESONLY
constexpr uint32_t kLogAttributes = 3;       // append, flush each line

// The state the thread shares with the main thread: its results (read after done), and the
// channel that carries the progress state to the main thread and the cancel request back.
class InstallerRunState : public InstallerMessageHost {
 public:
  InstallerRunState(InstallerProgress& progress) : progress(progress) {}

  // Until the thread's first report the main thread publishes an empty text and range.
  WorkerProgress channel{ProgressState{"", 0, 0, 0}};
  bool error = false;
  bool reboot = false;
  bool completed = false;  // the installer ran and reported success (with or without restart)
  std::string error_text;
  std::string last_installer_error;
  std::string refused_properties;  // a removal's properties the package refused (it ran all the same)
  InstallerProgress& progress;  // the handler's tracking, kept between runs

  // Message boxes of the handler: silent flag and caption set by the thread, owner and the
  // box function by the main thread (no function: the silent answers).
  bool silent = false;
  std::string caption;
  uintptr_t owner = 0;
  std::function<int(const std::string&, const std::string&, uint32_t, uintptr_t)> message_box;

  // InstallerMessageHost, called on the installer thread. The box function is called there
  // too (DialogRuntime::ShowMessageBox says why that is safe).
  int ShowMessageBox(const std::string& text, const std::string& caption, uint32_t type, uintptr_t owner) override;
  bool ReportInstallerProgress(const std::string& text, int32_t position, int32_t maximum, int32_t minimum) override;
};

// The thread's body (TMSIThread.Execute): derives the folders, writes the property file and
// the log header, writes the queue into the package, runs the installation or removal with
// the handler installed, and records the result in `state`. It never throws: an unexpected
// error becomes an error with its text. A package whose Property table cannot be written
// fails the run without starting the installer.
void ExecuteInstallerRun(InstallerApi& installer, FileSystem& files, SystemInfo& system, InstallerPropertyQueue& queue,
                         const InstallerRunDescription& description, InstallerRunState& state);

// Two texts of LASTERROR as one: the second as a sentence after the first.
std::string JoinSentences(const std::string& first, const std::string& second);

// What an installer run came to.
enum class InstallerOutcome {
  Failed,         // the installer (or the run around it) failed
  Cancelled,      // the user cancelled before the installer had finished its work
  Succeeded,
  RestartNeeded,  // succeeded, and the installer wants a restart
};

// The outcome: cancelled wins over an error, an error over a restart. A cancel confirmed
// after the installer had already finished its work successfully comes too late: the product
// is installed (or removed), and the outcome says so.
InstallerOutcome OutcomeOf(const InstallerRunState& state);

}  // namespace setup
