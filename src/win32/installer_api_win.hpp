// Windows Installer through msi.dll, loaded from the system folder on first use.
#pragma once
#include "platform/installer_api.hpp"

namespace setup {

class Win32InstallerApi : public InstallerApi {
 public:
  int QueryProductState(const std::string& product_code) override;
  bool GetProductInfo(const std::string& product_code, const std::string& property, std::string& value) override;
};

}  // namespace setup
