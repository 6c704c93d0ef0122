#include "fake_platform.hpp"

#include "base/text.hpp"

namespace setup::testing {

// Key paths and value names compare ignoring letter case, as the registry does.
bool FakeRegistry::WriteString(RegistryRoot root, const std::string& key, const std::string& name,
                               const std::string& value) {
  if (fail_writes) return false;
  values[{root, UpperAscii(key), UpperAscii(name)}] = value;
  return true;
}

std::string FakeRegistry::Value(RegistryRoot root, const std::string& key, const std::string& name) const {
  auto it = values.find({root, UpperAscii(key), UpperAscii(name)});
  return it == values.end() ? "" : it->second;
}

bool FakeRegistry::DeleteValue(RegistryRoot root, const std::string& key, const std::string& name) {
  return values.erase({root, UpperAscii(key), UpperAscii(name)}) > 0;
}

}  // namespace setup::testing
