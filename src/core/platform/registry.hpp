// What the core asks of the registry. Key paths are relative to one of the roots.
#pragma once
#include <cstdint>
#include <string>

namespace setup {

enum class RegistryRoot { ClassesRoot, CurrentUser, LocalMachine, Users, CurrentConfig };

// A value read from the registry.
struct RegistryValue {
  enum class Kind { Missing, String, ExpandString, Dword, Other };
  Kind kind = Kind::Missing;
  std::string text;    // String and ExpandString, without the terminating zero
  uint32_t dword = 0;  // Dword
};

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
  // Opens an existing key read-only and reads one value; false when the key cannot be
  // opened. A value that cannot be read comes back as Kind::Missing.
  virtual bool ReadValue(RegistryRoot root, const std::string& key, const std::string& name,
                         RegistryValue& value) = 0;
  // Deletes the key with all its subkeys and values; false when it fails or is missing.
  virtual bool DeleteKeyTree(RegistryRoot root, const std::string& key) = 0;
  // Opens an existing key (never creating it) and deletes one value; false when the key or
  // value is missing or access is denied.
  virtual bool DeleteExistingValue(RegistryRoot root, const std::string& key, const std::string& name) = 0;
};

// The root of a script's root code 0 to 4; false for any other code.
bool RegistryRootOfCode(int32_t code, RegistryRoot& root);

}  // namespace setup
