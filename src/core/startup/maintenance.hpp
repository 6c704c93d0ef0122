// What a run learns about an earlier installation of the same product: whether it is
// installed and with which package, and where the default TARGETDIR lies. The Installation
// Information folder and the maintenance files kept there are support/install_info and
// support/maintenance_files.
#pragma once
#include <string>

#include "platform/installer_api.hpp"
#include "platform/system_info.hpp"
#include "project/setup_project.hpp"

namespace setup {

struct InstalledState {
  bool needs_upgrade = false;  // another package of this product is installed
  bool maintenance = false;    // this very package is installed
};

// Asks the installer about the product; any failure reads as "not installed".
InstalledState DetectInstalledState(InstallerApi& installer, const std::string& product_code,
                                    const std::string& revision_code);

// The folder the default TARGETDIR lies in, with trailing backslash: Program Files, or the
// profile folder (parent of My Documents) for a user who is not an administrator on NT.
std::string DefaultTargetBase(SystemInfo& system, bool administrator);

}  // namespace setup
