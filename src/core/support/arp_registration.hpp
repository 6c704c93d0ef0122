// The Add/Remove Programs registration of an installed product: the uninstall entry named by
// its title, which starts the setup kept in the Installation Information folder to modify or
// remove it, and the product-code key below Ident.Cache that names that folder. Apply Changes
// writes both after an installation and removes both after a removal.
#pragma once
#include <string>

#include "platform/registry.hpp"
#include "project/setup_project.hpp"

namespace setup {

// Whether `title` names one key below the Uninstall key: not empty and without a backslash (an
// empty title would name the Uninstall key itself).
bool IsRegistrableTitle(const std::string& title);

// Where both keys go: HKEY_LOCAL_MACHINE for an installation for all users and on the 9x
// family, else HKEY_CURRENT_USER.
RegistryRoot RegistrationRoot(bool all_users, bool nt_family);

// Writes the uninstall entry "...\Uninstall\" + title (DisplayName the title; DisplayIcon and
// ModifyPath the kept setup program folder + setup_file_name; UninstallString that program
// quoted, then " REMOVE=TRUE MODIFY=FALSE"; the project's publisher, contact, help link,
// update information and comments) and the product-code key whose default value is `folder`.
// Every value is a string; failures are ignored.
void WriteRegistration(Registry& registry, RegistryRoot root, const SetupProject& project, const std::string& title,
                       const std::string& folder, const std::string& setup_file_name);

// Deletes the uninstall entry and the product-code key under HKEY_LOCAL_MACHINE and under
// HKEY_CURRENT_USER, whatever the installation was for; a key that does not exist is no error.
// A title that IsRegistrableTitle refuses, or a product code that is empty or holds a
// backslash, deletes nothing of its key: it would name a parent that holds other products'.
void RemoveRegistration(Registry& registry, const std::string& title, const std::string& product_code);

}  // namespace setup
