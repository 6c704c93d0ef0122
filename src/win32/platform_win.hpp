// The Win32 registry, shell and user-interface pieces the script engine uses.
#pragma once
#include <windows.h>

#include "platform/registry.hpp"
#include "platform/shell.hpp"
#include "platform/ui.hpp"

namespace setup {

class Win32Registry : public Registry {
 public:
  bool WriteString(RegistryRoot root, const std::string& key, const std::string& name,
                   const std::string& value) override;
  bool DeleteValue(RegistryRoot root, const std::string& key, const std::string& name) override;
  bool ReadValue(RegistryRoot root, const std::string& key, const std::string& name, RegistryValue& value) override;
  bool DeleteKeyTree(RegistryRoot root, const std::string& key) override;
  bool DeleteExistingValue(RegistryRoot root, const std::string& key, const std::string& name) override;
};

class Win32Shell : public Shell {
 public:
  void RequestRestart() override;
};

class Win32Ui : public Ui {
 public:
  // Remembers the calling thread as the one whose waiting loop workers wake.
  Win32Ui();
  void ErrorBox(const std::string& title, const std::string& text, uintptr_t owner) override;
  bool BrowseForFolder(const std::string& caption, uintptr_t owner, std::string& folder) override;
  void ProcessOneMessage() override;
  void WakeWaitingLoop() override;

 private:
  DWORD thread_id_;
};

// The predefined key handle of a root.
HKEY RootKey(RegistryRoot root);

}  // namespace setup
