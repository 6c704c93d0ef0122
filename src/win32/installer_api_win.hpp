// Windows Installer through msi.dll, loaded from the system folder on first use.
#pragma once
#include "platform/installer_api.hpp"

namespace setup {

// The class has no fields: what lasts between calls lives in msi.dll and in the handles the caller
// holds. Methods returning unsigned pass on the Windows Installer result, where zero is success.
// The calls that reach msi.dll throw std::runtime_error when the function is not available.
class Win32InstallerApi : public InstallerApi {
 public:
  int QueryProductState(const std::string& product_code) override;
  bool GetProductInfo(const std::string& product_code, const std::string& property, std::string& value) override;
  unsigned OpenDatabaseTransacted(const std::string& path, MsiHandle& database) override;
  unsigned OpenView(MsiHandle database, const std::string& query, MsiHandle& view) override;
  unsigned ExecuteView(MsiHandle view, const std::vector<std::string>& parameters) override;
  unsigned CloseView(MsiHandle view) override;
  unsigned CommitDatabase(MsiHandle database) override;
  unsigned CloseHandle(MsiHandle handle) override;
  void SetInternalUI(uint32_t level) override;
  // Call it again with nullptr before the sink is destroyed, because msi.dll keeps the pointer
  // between calls.
  void SetExternalUI(InstallerMessageSink* sink, uint32_t filter) override;
  unsigned EnableLog(uint32_t mode, const std::string& path, uint32_t attributes) override;
  unsigned InstallProduct(const std::string& package, const std::string& command_line) override;
  unsigned OpenPackage(const std::string& package, MsiHandle& handle) override;
  unsigned SetProperty(MsiHandle handle, const std::string& name, const std::string& value) override;
  unsigned DoAction(MsiHandle handle, const std::string& action) override;
  bool GetMode(MsiHandle handle, int mode) override;
  // Works without msi.dll, so it can still describe a code when Windows Installer is not
  // available.
  std::string SystemErrorText(unsigned code) override;
};

}  // namespace setup
