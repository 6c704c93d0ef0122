// What the core asks of the registry. Key paths are relative to one of the roots.
#pragma once
#include <string>

namespace setup {

enum class RegistryRoot { ClassesRoot, CurrentUser, LocalMachine, Users, CurrentConfig };

class Registry {
 public:
  virtual ~Registry() = default;
  // Opens the key with write access, creating it (and its parents) when missing, and
  // writes a string value; false when any step fails.
  virtual bool WriteString(RegistryRoot root, const std::string& key, const std::string& name,
                           const std::string& value) = 0;
  // Opens the key with write access (creating it when missing) and deletes the value;
  // false when any step fails.
  virtual bool DeleteValue(RegistryRoot root, const std::string& key, const std::string& name) = 0;
};

}  // namespace setup
