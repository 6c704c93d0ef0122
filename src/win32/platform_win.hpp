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
};

class Win32Shell : public Shell {
 public:
  void RequestRestart() override;
};

class Win32Ui : public Ui {
 public:
  void ErrorBox(const std::string& title, const std::string& text) override;
  void ProcessOneMessage() override;
};

// The predefined key handle of a root.
HKEY RootKey(RegistryRoot root);

}  // namespace setup
