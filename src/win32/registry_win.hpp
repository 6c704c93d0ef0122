// The Win32 registry behind the engine's Registry interface.
#pragma once
#include <windows.h>

#include "platform/registry.hpp"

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

// The predefined key handle of a root.
HKEY RootKey(RegistryRoot root);

}  // namespace setup
