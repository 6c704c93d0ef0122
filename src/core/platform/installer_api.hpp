// The Windows Installer functions the stub calls. The Windows build loads msi.dll from the
// system folder on first use; a missing library or function throws Error from
// the call that needs it. Every other failure comes back as the function's result code
// (0 is ERROR_SUCCESS), for the caller to check.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "base/error.hpp"

namespace setup {

constexpr int kInstallStateDefault = 5;  // the product is installed for this user or machine

// An installer handle (MSIHANDLE); 0 is no handle.
using MsiHandle = uint32_t;

// Receives the installer's messages while an installation runs (the external user
// interface). Called on the thread that started the installation; it must not throw.
class InstallerMessageSink {
 public:
  virtual ~InstallerMessageSink() = default;
  // The message type (kind in the top byte, message-box flags in the low 24 bits) and its
  // text (never null); returns the answer Windows Installer expects (0, IDOK, IDCANCEL, ...).
  virtual int OnInstallerMessage(uint32_t type, const char* text) = 0;
};

class InstallerApi {
 public:
  virtual ~InstallerApi() = default;
  // The product's install state; throws Error when the installer is missing.
  virtual int QueryProductState(const std::string& product_code) = 0;
  // A product property ("PackageCode"); false when the query fails. Throws like above.
  virtual bool GetProductInfo(const std::string& product_code, const std::string& property, std::string& value) = 0;

  // Databases (MsiOpenDatabaseA in transacted mode, MsiDatabaseOpenViewA, MsiViewExecute with
  // a record of string fields, MsiViewClose, MsiDatabaseCommit, MsiCloseHandle).
  virtual unsigned OpenDatabaseTransacted(const std::string& path, MsiHandle& database) = 0;
  virtual unsigned OpenView(MsiHandle database, const std::string& query, MsiHandle& view) = 0;
  // Executes the view with `parameters` bound as the string fields 1, 2, ... of a record.
  virtual unsigned ExecuteView(MsiHandle view, const std::vector<std::string>& parameters) = 0;
  virtual unsigned CloseView(MsiHandle view) = 0;
  virtual unsigned CommitDatabase(MsiHandle database) = 0;
  virtual unsigned CloseHandle(MsiHandle handle) = 0;

  // The user interface of installations started by this thread (MsiSetInternalUI with no
  // owner window) and the external handler (MsiSetExternalUIA); a null sink removes it.
  virtual void SetInternalUI(uint32_t level) = 0;
  virtual void SetExternalUI(InstallerMessageSink* sink, uint32_t filter) = 0;
  // MsiEnableLogA.
  virtual unsigned EnableLog(uint32_t mode, const std::string& path, uint32_t attributes) = 0;
  // MsiInstallProductA.
  virtual unsigned InstallProduct(const std::string& package, const std::string& command_line) = 0;
  // The removal's calls: MsiOpenPackageA, MsiSetPropertyA, MsiDoActionA, MsiGetMode.
  virtual unsigned OpenPackage(const std::string& package, MsiHandle& handle) = 0;
  virtual unsigned SetProperty(MsiHandle handle, const std::string& name, const std::string& value) = 0;
  virtual unsigned DoAction(MsiHandle handle, const std::string& action) = 0;
  virtual bool GetMode(MsiHandle handle, int mode) = 0;

  // The system's message text for an error code, without its line end; "" when the system
  // has none.
  virtual std::string SystemErrorText(unsigned code) = 0;
};

}  // namespace setup
