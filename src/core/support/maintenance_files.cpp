// The maintenance files and the setup copy of the Installation Information folder: written by
// Apply Changes, read at the start of a maintenance run, erased by a removal.
#include "support/maintenance_files.hpp"

#include "base/path_text.hpp"
#include "base/text.hpp"
#include "support/file_utils.hpp"
#include "support/install_info.hpp"

namespace setup {

namespace {

const char* const kSeparator = "$";

void AppendLine(std::string& text, const std::string& line) {
  text += line;
  text += "\r\n";
}

std::string JoinLines(const StringList& lines) {
  std::string text;
  for (const std::string& line : lines) AppendLine(text, line);
  return text;
}

void CopyInto(FileSystem& files, const std::string& source, const std::string& target) {
  (void)files.SetAttributesNormal(target);
  std::string reason;
  (void)files.CopyFileOver(source, target, reason);
}

}  // namespace

std::string FormatComponentStateFile(const ComponentStateFile& file) {
  std::string text = JoinLines(file.names);
  AppendLine(text, kSeparator);
  text += JoinLines(file.states);
  AppendLine(text, kSeparator);
  text += JoinLines(file.values);
  AppendLine(text, file.data_folder);
  return text;
}

ComponentStateFile ParseComponentStateFile(const std::string& text) {
  ComponentStateFile file;
  const StringList lines = SplitLines(text);
  size_t i = 0;
  for (; i < lines.size() && lines[i] != kSeparator; ++i) file.names.push_back(lines[i]);
  for (++i; i < lines.size() && lines[i] != kSeparator; ++i) file.states.push_back(lines[i]);
  for (++i; i < lines.size() && file.values.size() < 3; ++i) file.values.push_back(lines[i]);
  if (i < lines.size()) file.data_folder = lines[i];
  return file;
}

void WriteMaintenanceFiles(FileSystem& files, const std::string& folder, const std::string& base,
                           const MaintenanceFiles& kept) {
  (void)files.WriteFile(folder + base + ".dat", FormatComponentStateFile(kept.components));
  (void)files.WriteFile(folder + base + ".par", JoinLines(kept.parameters));
}

MaintenanceFiles ReadMaintenanceFiles(FileSystem& files, const std::string& folder, const std::string& base) {
  MaintenanceFiles kept;
  std::string text;
  if (files.ReadFile(folder + base + ".dat", text)) kept.components = ParseComponentStateFile(text);
  if (files.ReadFile(folder + base + ".par", text)) kept.parameters = SplitLines(text);
  return kept;
}

std::string MaintenanceFolder(FileSystem& files, SystemInfo& system, const SetupProject& project,
                              const std::string& base) {
  const std::string per_user = InstallInfoFolder(system, false, project);
  return FileExists(files, per_user + base + ".dat") ? per_user : InstallInfoFolder(system, true, project);
}

void KeepSetupCopy(FileSystem& files, const std::string& folder, const std::string& setup_program) {
  const std::string setup_folder = ExtractFilePath(setup_program);
  const std::string base = FileBaseName(setup_program);
  auto keep = [&](const std::string& name) { CopyInto(files, setup_folder + name, folder + name); };
  ForceFolders(files, folder);
  keep(ExtractFileName(setup_program));
  keep(base + ".msi");
  keep(base + ".res");
  keep("orv.dll");
  keep("setup.bmp");
}

void EraseMaintenanceData(FileSystem& files, bool nt_family, const std::string& folder,
                          const std::string& setup_file_name) {
  EmptyFolder(files, folder, true);
  (void)files.RemoveFolder(ExcludeTrailingBackslash(folder));
  if (!FolderExists(files, folder)) return;
  const std::string product_folder = ExtractFilePath(ExcludeTrailingBackslash(folder));
  unsigned n = 0;
  while (FolderExists(files, product_folder + "~" + std::to_string(n))) ++n;
  const std::string moved = product_folder + "~" + std::to_string(n);
  if (!files.MovePath(ExcludeTrailingBackslash(folder), moved)) return;
  DeleteAtRestart(files, nt_family, moved + "\\" + setup_file_name);
  DeleteAtRestart(files, nt_family, moved + "\\orv.dll");
  DeleteAtRestart(files, nt_family, moved);
}

}  // namespace setup
