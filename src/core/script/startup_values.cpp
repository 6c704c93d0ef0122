#include "script/startup_values.hpp"

#include "base/path_text.hpp"
#include "base/text.hpp"

namespace setup {

std::string DataFolder(const StartupValues& v) {
  return v.data_dir.empty() ? ExtractFilePath(v.exe_file) + "data\\" : v.data_dir;
}

void DefinePredefinedVariables(VariableStore& store, const SetupProject& project, const StartupValues& v) {
  const std::string exe_dir = ExtractFilePath(v.exe_file);
  const std::string sfx_dir = v.sfx_package.empty() ? "" : IncludeTrailingBackslash(ExtractFilePath(v.sfx_package));
  const std::pair<const char*, std::string> catalogue[] = {
      {"UNINSTALLLINK", v.install_info_folder + ExtractFileName(v.exe_file)},
      {"WINDOWHANDLE", "0"},
      {"EXEFILE", v.exe_file},
      {"EXEDIR", exe_dir},
      {"PROGRESSTEXT", ""},
      {"ABORT", "FALSE"},
      {"PROGRESS", "0"},
      {"LASTERROR", ""},
      {"LICENSE", "FALSE"},
      {"USERNAME", v.user_name},
      {"USERCOMPANY", v.user_company},
      {"REBOOTCOMPUTER", "FALSE"},
      {"RUNAPP", "TRUE"},
      {"WIZARD", "NEXT"},
      {"ALLUSERS", BoolText(v.all_users)},
      {"SILENT", BoolText(v.silent)},
      {"LOGGED", v.log_path},
      {"CMDLINE", v.command_line},
      {"SFXPATH", sfx_dir},
      {"SFXFILE", v.sfx_package.empty() ? "" : ExtractFileName(v.sfx_package)},
      {"COMPLETE", "TRUE"},
      {"MINIMUM", "FALSE"},
      {"PERSONALIZED", "FALSE"},
      {"MODIFY", "TRUE"},
      {"REPAIR", "FALSE"},
      {"REMOVE", "FALSE"},
      {"DATADIR", DataFolder(v)},
      {"PRODUCTCODE", project.ProductCode},
      {"REVISIONCODE", project.RevisionCode},
      {"ROOTDIR", exe_dir},
      {"TITLE", project.Title},
      {"COMPANY", project.Publisher},
      {"TARGETDIR", v.target_base + project.Title + "\\"},
      {"STARTMENU", project.Title},
      {"NEEDSUPGRADE", BoolText(v.needs_upgrade)},
      {"MAINTENANCE", BoolText(v.maintenance)},
      {"TEMPDIR", v.temp_dir},
      {"SUPPORTDIR", v.support_dir},
      {"MSIFILE", v.msi_file},
  };
  for (const auto& [name, value] : catalogue) store.Define(name, value);
}

void ApplyCommandLineOverrides(VariableStore& store, const std::vector<std::pair<std::string, std::string>>& pairs) {
  for (const auto& [name, value] : pairs) {
    std::string upper = UpperAscii(name);
    if (store.IsDefined(upper))
      store.Set(upper, value);
    else
      store.Define(upper, value);
  }
}

}  // namespace setup
