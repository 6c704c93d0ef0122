// The Installation Information folder: where an installation keeps the setup copy, its
// package and the maintenance files for later runs (start-up reads it, Apply Changes writes
// and removes it).
#pragma once
#include <string>

#include "platform/system_info.hpp"
#include "project/setup_project.hpp"

namespace setup {

// The root below which Installation Information folders live, with trailing backslash: on
// the NT family the parent of the (all-users or own) desktop folder + "Application Data\";
// on the 9x family the Common Files folder.
std::string InstallInfoRoot(SystemInfo& system, bool all_users);

// root + "Brenmoor\Installation Information\" + product code + "\" + revision code + "\".
std::string InstallInfoFolder(const std::string& root, const std::string& product_code,
                              const std::string& revision_code);

// The project's Installation Information folder below InstallInfoRoot(system, all_users): the
// one place that joins the two.
std::string InstallInfoFolder(SystemInfo& system, bool all_users, const SetupProject& project);

// Whether `folder` is a folder Apply Changes may empty and remove: the Installation
// Information folder of an absolute root ("X:\..." or "\\server\...") for a product code and
// a revision code that are each one plain folder name (not empty, no "\", "/" or ":", not
// "." or ".."). An empty code would make the folder shorter than its expected depth and name
// a folder that holds other products' data.
bool IsRemovableInstallInfoFolder(const std::string& folder, const std::string& root, const std::string& product_code,
                                  const std::string& revision_code);

}  // namespace setup
