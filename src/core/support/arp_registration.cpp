// The Add/Remove Programs entry and the Ident.Cache key of an installed product.
#include "support/arp_registration.hpp"

#include <utility>

namespace setup {

namespace {

const char* const kUninstallKey = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
const char* const kIdentCacheKey = "SOFTWARE\\Brenmoor\\Corvane\\Ident.Cache\\";

}  // namespace

bool IsRegistrableTitle(const std::string& title) {
  return !title.empty() && title.find('\\') == std::string::npos;
}

RegistryRoot RegistrationRoot(bool all_users, bool nt_family) {
  return all_users || !nt_family ? RegistryRoot::LocalMachine : RegistryRoot::CurrentUser;
}

void WriteRegistration(Registry& registry, RegistryRoot root, const SetupProject& project, const std::string& title,
                       const std::string& folder, const std::string& setup_file_name) {
  const std::string setup = folder + setup_file_name;
  const std::string key = kUninstallKey + title;
  const std::pair<const char*, std::string> values[] = {
      {"DisplayIcon", setup},
      {"DisplayName", title},
      {"UninstallString", "\"" + setup + "\" REMOVE=TRUE MODIFY=FALSE"},
      {"ModifyPath", setup},
      {"Publisher", project.Publisher},
      {"Contact", project.Contact},
      {"HelpLink", project.HelpLink},
      {"URLUpdateInfo", project.UrlUpdateInfo},
      {"Comments", project.Comments},
  };
  for (const auto& [name, value] : values) (void)registry.WriteString(root, key, name, value);
  (void)registry.WriteString(root, kIdentCacheKey + project.ProductCode, "", folder);
}

void RemoveRegistration(Registry& registry, const std::string& title, const std::string& product_code) {
  const bool title_ok = IsRegistrableTitle(title);
  const bool code_ok = !product_code.empty() && product_code.find('\\') == std::string::npos;
  for (RegistryRoot root : {RegistryRoot::LocalMachine, RegistryRoot::CurrentUser}) {
    if (title_ok) (void)registry.DeleteKeyTree(root, kUninstallKey + title);
    if (code_ok) (void)registry.DeleteKeyTree(root, kIdentCacheKey + product_code);
  }
}

}  // namespace setup
