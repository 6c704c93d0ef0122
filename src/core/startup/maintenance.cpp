#include "startup/maintenance.hpp"

#include <exception>

#include "base/path_text.hpp"
#include "base/text.hpp"

namespace setup {

InstalledState DetectInstalledState(InstallerApi& installer, const std::string& product_code,
                                    const std::string& revision_code) {
  InstalledState state;
  try {
    if (installer.QueryProductState(product_code) != kInstallStateDefault) return state;
    std::string package_code;
    const bool known = installer.GetProductInfo(product_code, "PackageCode", package_code);
    // A package code that cannot be read counts as a different package, giving an upgrade and not
    // maintenance.
    state.needs_upgrade = !(known && SameTextIgnoringCase(package_code, revision_code));
    state.maintenance = !state.needs_upgrade;
  } catch (const std::exception&) {
    state = {};
  }
  return state;
}

std::string DefaultTargetBase(SystemInfo& system, bool administrator) {
  if (system.IsNtFamily() && !administrator)
    return ExtractFilePath(ExcludeTrailingBackslash(system.GetSpecialFolder(kCsidlPersonal)));
  return IncludeTrailingBackslash(system.GetSpecialFolder(kCsidlProgramFiles));
}

}  // namespace setup
