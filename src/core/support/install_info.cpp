#include "support/install_info.hpp"

#include "base/path_text.hpp"

namespace setup {

std::string InstallInfoRoot(SystemInfo& system, bool all_users) {
  if (!system.IsNtFamily()) return IncludeTrailingBackslash(system.GetSpecialFolder(kCsidlProgramFilesCommon));
  // The trailing backslash goes first so that ExtractFilePath drops the desktop's own name:
  // "C:\Profiles\All Users\Desktop" leads to "C:\Profiles\All Users\Application Data\".
  const std::string desktop = ExcludeTrailingBackslash(system.GetSpecialFolder(all_users ? kCsidlCommonDesktop : kCsidlDesktop));
  return ExtractFilePath(desktop) + "Application Data\\";
}

std::string InstallInfoFolder(const std::string& root, const std::string& product_code,
                              const std::string& revision_code) {
  return root + "Brenmoor\\Installation Information\\" + product_code + "\\" + revision_code + "\\";
}

std::string InstallInfoFolder(SystemInfo& system, bool all_users, const SetupProject& project) {
  return InstallInfoFolder(InstallInfoRoot(system, all_users), project.ProductCode, project.RevisionCode);
}

bool IsRemovableInstallInfoFolder(const std::string& folder, const std::string& root, const std::string& product_code,
                                  const std::string& revision_code) {
  auto plain_name = [](const std::string& name) {
    return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/:") == std::string::npos;
  };
  if (!plain_name(product_code) || !plain_name(revision_code)) return false;
  // The minimum length turns away a bare drive root such as "C:\", which has three characters.
  const bool drive = root.size() >= 4 && root[1] == ':' && root[2] == '\\';
  const bool network = root.size() >= 5 && root.rfind("\\\\", 0) == 0;
  if (!(drive || network) || root.back() != '\\') return false;
  // The comparison is exact, so a different letter case or a missing trailing backslash also gives
  // false.
  return folder == InstallInfoFolder(root, product_code, revision_code);
}

}  // namespace setup
