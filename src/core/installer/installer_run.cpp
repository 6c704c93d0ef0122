#include "installer/installer_run.hpp"

#include <exception>

#include "base/comma_text.hpp"
#include "base/path_text.hpp"
#include "base/text.hpp"
#include "support/file_utils.hpp"
#include "support/message_table.hpp"

namespace setup {

namespace {

const char* const kCrLf = "\r\n";

// The short form of an existing folder, with trailing backslash; `quoted` when the
// conversion failed or the short form still holds a space.
std::string ShortFolder(FileSystem& files, const std::string& folder, bool& quoted) {
  const std::string short_form = files.ShortPath(folder);
  if (short_form.empty()) {
    quoted = true;
    return IncludeTrailingBackslash(folder);
  }
  // A short form such as C:\PROGRA~1 needs no quotes, but one that comes back as C:\My Data still
  // does.
  quoted = short_form.find(' ') != std::string::npos;
  return IncludeTrailingBackslash(short_form);
}

std::string Quoted(const std::string& text, bool quote) { return quote ? "\"" + text + "\"" : text; }

void AddLine(std::string& text, const std::string& line) {
  text += line;
  text += kCrLf;
}

// The text of the first full stop removed when it is the last character.
std::string WithoutFinalStop(std::string text) {
  // The search finds the first stop, so a text with an earlier one is left whole: "Failed."
  // becomes "Failed", while "Error 5. Failed." keeps its end.
  const size_t stop = text.find('.');
  if (stop != std::string::npos && stop + 1 == text.size()) text.pop_back();
  return text;
}

// The value after `name` in a list of alternating names and values ("" when absent).
std::string ValueOf(const std::vector<std::string>& pairs, std::string_view name, bool ignore_case) {
  // Steps of two keep a value from being taken for a name, and the bound skips a last name that
  // has no value. The first match wins.
  for (size_t i = 0; i + 1 < pairs.size(); i += 2)
    if (ignore_case ? SameTextIgnoringCase(pairs[i], name) : pairs[i] == name) return pairs[i + 1];
  return "";
}

// The system's text for an installer result code, or a text that names the code.
std::string ErrorTextOf(InstallerApi& installer, unsigned code) { return installer.SystemErrorText(code); }

// Removes the handler when the installation ends, however it ends.
class ExternalUiScope {
 public:
  // The sink is handed over by address, so it has to outlive this scope.
  ExternalUiScope(InstallerApi& installer, InstallerMessageSink& sink) : installer_(installer) {
    installer_.SetExternalUI(&sink, kInstallerMessageFilter);
  }
  ~ExternalUiScope() {
    // An exception leaving a destructor ends the program, so one from this call is dropped.
    try {
      installer_.SetExternalUI(nullptr, 0);
    } catch (...) {
    }
  }

 private:
  InstallerApi& installer_;
};

void Install(InstallerApi& installer, bool all_users, bool installed, const InstallerPaths& paths,
             const std::string& package, InstallerRunState& state) {
  const unsigned result = installer.InstallProduct(package, InstallCommandLine(all_users, installed, paths));
  // Both codes report finished work with a restart due or already begun, so they set no error and
  // the run still counts as completed below.
  if (result == kErrorSuccessRebootRequired || result == kErrorSuccessRebootInitiated) {
    state.reboot = true;
  } else if (result != 0) {
    state.error = true;
    state.error_text = ErrorTextOf(installer, result);
  }
  state.completed = !state.error;
}

// Runs the INSTALL action on an opened package; it removes the product because REMOVE is set to
// ALL beforehand. The properties must be set before the action, which reads them from the same
// handle.
void Remove(InstallerApi& installer, bool all_users, const InstallerPaths& paths, const std::string& package,
            InstallerRunState& state) {
  MsiHandle handle = 0;
  unsigned result = installer.OpenPackage(package, handle);
  if (result != 0) {
    state.error = true;
    state.error_text = ErrorTextOf(installer, result);
    return;
  }
  // A property the package refuses does not stop the removal: the others are set and the
  // removal runs; the refused ones are named in the error text.
  std::string refused;
  for (const InstallerProperty& property : RemovalProperties(all_users, paths)) {
    const unsigned set = installer.SetProperty(handle, property.name, property.value);
    if (set == 0) continue;
    if (!refused.empty()) refused += " ";
    refused += DescribedInstallerError(installer, "The property " + property.name + " could not be set for the removal",
                                       set) +
               ".";
  }
  state.refused_properties = refused;
  result = installer.DoAction(handle, "INSTALL");
  if (result != 0) {
    state.error = true;
    state.error_text = ErrorTextOf(installer, result);
  } else {
    state.completed = true;
    // The need for a restart is read from the run modes of the open package, so the handle is
    // closed only after this.
    if (installer.GetMode(handle, kRunModeRebootAtEnd) || installer.GetMode(handle, kRunModeRebootNow))
      state.reboot = true;
  }
  installer.CloseHandle(handle);
}

}  // namespace

InstallerPaths DeriveInstallerPaths(FileSystem& files, const std::string& package_path, const std::string& data_folder) {
  InstallerPaths paths;
  paths.package_folder = ShortFolder(files, ExtractFilePath(package_path), paths.package_quoted);
  // Windows gives short forms only for existing folders, so the folder is created before its short
  // form is asked for. If it still does not exist, its name is used as given, without quotes.
  ForceFolders(files, data_folder);
  if (FolderExists(files, data_folder)) {
    paths.data_folder = ShortFolder(files, data_folder, paths.data_quoted);
  } else {
    paths.data_folder = data_folder;
    paths.data_quoted = false;
  }
  const std::string parent = ExtractFilePath(ExcludeTrailingBackslash(paths.data_folder));
  paths.media_folder = parent.substr(ExtractFileDrive(parent).size());
  // The list is quoted as a whole, so one folder that needs quotes puts both inside a single pair.
  paths.source_list =
      Quoted(paths.data_folder + ";" + paths.package_folder, paths.data_quoted || paths.package_quoted);
  return paths;
}

std::string InstallerPropertyFileText(const InstallerPaths& paths, const std::vector<std::string>& actions,
                                      const std::vector<std::string>& previous_parameters,
                                      const std::vector<std::string>& variables) {
  std::string text;
  AddLine(text, "SourceDir");
  AddLine(text, paths.data_folder);
  AddLine(text, "MEDIAPACKAGEPATH");
  AddLine(text, paths.media_folder);
  for (size_t i = 0; i < actions.size(); ++i) {
    // Numbering starts at 1: actions[0] is written under ACTION1.
    AddLine(text, "ACTION" + std::to_string(i + 1));
    AddLine(text, actions[i]);
  }
  for (size_t i = 0; i + 1 < previous_parameters.size(); i += 2) {
    AddLine(text, previous_parameters[i]);
    AddLine(text, CollapseBackslashPairs(previous_parameters[i + 1]));
  }
  for (size_t i = 0; i + 1 < variables.size(); i += 2) {
    // The name matches in any letter case but is written as the list spells it. Only the first
    // match is written, since the loop ends there.
    if (UpperAscii(variables[i]) != "TARGETDIR") continue;
    AddLine(text, variables[i]);
    AddLine(text, CollapseBackslashPairs(variables[i + 1]));
    break;
  }
  return text;
}

std::string InstallerLogHeader(const InstallerRunDescription& d, const InstallerPaths& paths) {
  std::string text;
  AddLine(text, "=== Corvane: Applying Changes @" + d.log_time + " ===");
  AddLine(text, "");
  const std::pair<const char*, const std::string*> sections[] = {
      {"*** Variables ***", &d.variables},          {"*** Properties ***", &d.previous_parameters},
      {"*** Actions ***", &d.actions},              {"*** MSI Database ***", &d.package_path},
      {"*** GUID ***", &d.product_code},            {"*** Data Directory ***", &paths.data_folder},
      {"*** Media Directory ***", &paths.media_folder}, {"*** MSI Directory ***", &paths.package_folder},
  };
  for (const auto& [header, value] : sections) {
    AddLine(text, header);
    AddLine(text, *value);
    AddLine(text, "");
  }
  AddLine(text, "");
  return text;
}

std::string EncodeLogHeader(const std::string& header, bool nt_family, SystemInfo& system) {
  if (!nt_family) return header;
  const std::u16string wide = system.AnsiToUtf16(header);
  std::string bytes;
  bytes.reserve(wide.size() * 2);
  // Splitting each unit by hand fixes the order as low byte, then high byte, whatever the machine:
  // "A" (0x0041) becomes 41 00.
  for (char16_t c : wide) {
    bytes += static_cast<char>(c & 0xFF);
    bytes += static_cast<char>(c >> 8);
  }
  return bytes;
}

// Letter case counts here, unlike for SILENT in ExecuteInstallerRun: "True" gives false, as does a
// missing name.
bool AllUsersTest(const std::vector<std::string>& variables) { return ValueOf(variables, "ALLUSERS", false) == "TRUE"; }

std::string InstallCommandLine(bool all_users, bool installed, const InstallerPaths& paths) {
  // An explicit empty value clears the property, so an ALLUSERS value set in the package does not
  // apply to a per-user run.
  std::string line = all_users ? "ALLUSERS=1 " : "ALLUSERS=\"\" ";
  line += "ARPSYSTEMCOMPONENT=1 ARPNOREMOVE=1 ARPNOMODIFY=1 ARPNOREPAIR=1 ";
  line.insert(0, installed ? "REINSTALL=ALL REINSTALLMODE=vomus " : "ADDLOCAL=ALL ");
  line += "SRCDIR=" + Quoted(paths.data_folder, paths.data_quoted) + " ";
  // The source list already carries its quotes from DeriveInstallerPaths; quoting it again would
  // break the argument.
  line += "SOURCELIST=" + paths.source_list + " ";
  line += "MEDIAPACKAGEPATH=" + Quoted(paths.media_folder, paths.data_quoted) + " ";
  // REBOOT=R suppresses the restart, so the need for one comes back as a result code that Install
  // turns into state.reboot.
  line += "REBOOT=R ";
  return line;
}

// Carries the same folder settings as InstallCommandLine, so a change to one usually belongs in
// the other.
std::vector<InstallerProperty> RemovalProperties(bool all_users, const InstallerPaths& paths) {
  return {
      {"ALLUSERS", all_users ? "1" : ""},
      {"REMOVE", "ALL"},
      {"SRCDIR", Quoted(paths.data_folder, paths.data_quoted)},
      {"SOURCELIST", paths.source_list},
      {"MEDIAPACKAGEPATH", Quoted(paths.media_folder, paths.data_quoted)},
      {"REBOOT", "R"},
  };
}

int InstallerRunState::ShowMessageBox(const std::string& text, const std::string& box_caption, uint32_t type,
                                      uintptr_t box_owner) {
  return message_box ? message_box(text, box_caption, type, box_owner) : 0;
}

bool InstallerRunState::ReportInstallerProgress(const std::string& text, int32_t position, int32_t maximum,
                                                int32_t minimum) {
  channel.Set(text, position, maximum, minimum);
  return !channel.CancelRequested();
}

void ExecuteInstallerRun(InstallerApi& installer, FileSystem& files, SystemInfo& system, InstallerPropertyQueue& queue,
                         const InstallerRunDescription& d, InstallerRunState& state) {
  std::string property_file;
  try {
    const InstallerPaths paths = DeriveInstallerPaths(files, d.package_path, d.data_folder);
    const std::vector<std::string> variables = FromCommaText(d.variables);
    const std::vector<std::string> actions = FromCommaText(d.actions);
    const std::vector<std::string> previous = FromCommaText(d.previous_parameters);

    property_file = d.temp_folder + d.product_code;
    (void)files.WriteFile(property_file, InstallerPropertyFileText(paths, actions, previous, variables));
    for (size_t i = 0; i + 1 < variables.size(); i += 2) {
      const std::string name = UpperAscii(variables[i]);
      if (name == "SILENT") state.silent = UpperAscii(variables[i + 1]) == "TRUE";
      else if (name == "TITLE") state.caption = variables[i + 1];
    }

    state.channel.Set("Starting Windows Installer", 100, 100, 0);
    std::string queue_error;
    if (!ApplyQueuedProperties(installer, queue, d.package_path, queue_error)) {
      // The installer would run without the script's decisions: a failure, not a success.
      state.error = true;
      state.error_text = queue_error;
    } else {
      const bool installed = installer.QueryProductState(d.product_code) == kInstallStateDefault;
      if (!state.channel.CancelRequested()) {
        if (!d.log_path.empty()) {
          ForceFolders(files, ExtractFilePath(d.log_path));
          (void)files.WriteFile(d.log_path, EncodeLogHeader(InstallerLogHeader(d, paths), d.nt_family, system));
          // A log that cannot be opened does not stop the installation; the installer runs
          // without it.
          (void)installer.EnableLog(kInstallerMessageFilter, d.log_path, kLogAttributes);
        }
        InstallerMessageHandler handler(state.progress, state);
        handler.silent = state.silent;
        handler.can_show_boxes = static_cast<bool>(state.message_box);
        handler.caption = state.caption;
        handler.owner = state.owner;
        installer.SetInternalUI(kInstallUiLevel);
        {
          ExternalUiScope scope(installer, handler);
          const bool all_users = AllUsersTest(variables);
          if (d.install)
            Install(installer, all_users, installed, paths, d.package_path, state);
          else
            Remove(installer, all_users, paths, d.package_path, state);
        }
        state.last_installer_error = handler.last_error;
      }
    }
  } catch (const std::exception& e) {
    state.error = true;
    state.error_text = e.what();
  } catch (...) {
    state.error = true;
    state.error_text = Msg(msg::GeneralSetupFailure);
  }
  if (state.error && state.error_text.empty()) {
    state.error_text = !state.last_installer_error.empty() ? WithoutFinalStop(state.last_installer_error)
                                                           : WithoutFinalStop(Msg(msg::GeneralSetupFailure));
  }
  state.error_text = JoinSentences(state.error_text, state.refused_properties);
  if (!property_file.empty()) (void)files.RemoveFile(property_file);
}

std::string JoinSentences(const std::string& first, const std::string& second) {
  // Besides avoiding a stray separator, this keeps back() from being called on an empty text.
  // Otherwise "Failed" and "Retry." give "Failed. Retry.", and so do "Failed." and "Retry.".
  if (first.empty() || second.empty()) return first + second;
  return first + (first.back() == '.' ? " " : ". ") + second;
}

InstallerOutcome OutcomeOf(const InstallerRunState& state) {
  if (state.channel.CancelRequested() && !state.completed) return InstallerOutcome::Cancelled;
  if (state.error) return InstallerOutcome::Failed;
  if (state.reboot) return InstallerOutcome::RestartNeeded;
  return InstallerOutcome::Succeeded;
}

}  // namespace setup
