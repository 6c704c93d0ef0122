// The Windows Installer functions the stub calls. The Windows build loads msi.dll from the
// system folder on first use.
#pragma once
#include <string>

namespace setup {

constexpr int kInstallStateDefault = 5;  // the product is installed for this user or machine

class InstallerApi {
 public:
  virtual ~InstallerApi() = default;
  // The product's install state; throws std::runtime_error when the installer is missing.
  virtual int QueryProductState(const std::string& product_code) = 0;
  // A product property ("PackageCode"); false when the query fails. Throws like above.
  virtual bool GetProductInfo(const std::string& product_code, const std::string& property, std::string& value) = 0;
};

}  // namespace setup
