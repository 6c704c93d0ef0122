// What a run learns about an earlier installation of the same product: whether it is
// installed and with which package, where its Installation Information folder is, and what
// the earlier run kept there.
#pragma once
#include <string>

#include "platform/installer_api.hpp"
#include "platform/system_info.hpp"
#include "project/setup_project.hpp"
#include "support/install_info.hpp"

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

// The component-state file (BASE.dat) an installation keeps: component names, their
// selection states, and the TARGETDIR, ALLUSERS and STARTMENU values of that run.
struct ComponentStateFile {
  StringList names;
  StringList states;
  StringList values;  // up to three lines after the second "$": TARGETDIR, ALLUSERS, STARTMENU
};
ComponentStateFile ParseComponentStateFile(const std::string& text);

}  // namespace setup
