/*
 * Keeps a registry in two containers, one of key paths and one of values, and expands environment
 * variables for the pretend session. Paths and names are normalised before they are stored or
 * looked up, so both containers must be filled through these methods or with text already in that
 * form. Creating a key also creates its parents, and deleting one clears its subtree from both
 * containers.
 */
#include "fake_platform.hpp"

#include "base/text.hpp"

namespace setup::testing {

namespace {

std::string KeyText(const std::string& key) {
  // "Software\App\" and "SOFTWARE\app" both become "SOFTWARE\APP".
  std::string k = UpperAscii(key);
  while (!k.empty() && k.back() == '\\') k.pop_back();
  return k;
}

}  // namespace

void FakeRegistry::MakeKey(RegistryRoot root, const std::string& key) {
  std::string k = KeyText(key);
  for (;;) {
    // For "A\B\C" the loop stores "A\B\C", "A\B" and "A", then stops as no backslash is left.
    keys.insert({root, k});
    size_t cut = k.rfind('\\');
    if (cut == std::string::npos) break;
    k.resize(cut);
  }
}

void FakeRegistry::Put(RegistryRoot root, const std::string& key, const std::string& name, RegistryValue value) {
  // ReadValue looks for the key first, so a value stored without it would not be found.
  // `fail_writes` is not consulted, which lets a test prepare data while writes fail.
  MakeKey(root, key);
  values[{root, KeyText(key), UpperAscii(name)}] = std::move(value);
}

void FakeRegistry::PutDword(RegistryRoot root, const std::string& key, const std::string& name, uint32_t dword) {
  RegistryValue value;
  value.kind = RegistryValue::Kind::Dword;
  value.dword = dword;
  Put(root, key, name, value);
}

bool FakeRegistry::HasKey(RegistryRoot root, const std::string& key) const { return keys.count({root, KeyText(key)}) > 0; }

bool FakeRegistry::WriteString(RegistryRoot root, const std::string& key, const std::string& name,
                               const std::string& value) {
  if (fail_writes) return false;
  Put(root, key, name, {RegistryValue::Kind::String, value, 0});
  return true;
}

std::string FakeRegistry::Value(RegistryRoot root, const std::string& key, const std::string& name) const {
  auto it = values.find({root, KeyText(key), UpperAscii(name)});
  return it == values.end() ? "" : it->second.text;
}

bool FakeRegistry::DeleteValue(RegistryRoot root, const std::string& key, const std::string& name) {
  if (fail_writes) return false;
  // Creates the key even when there is no value to delete, unlike DeleteExistingValue.
  MakeKey(root, key);
  return values.erase({root, KeyText(key), UpperAscii(name)}) > 0;
}

bool FakeRegistry::ReadValue(RegistryRoot root, const std::string& key, const std::string& name,
                             RegistryValue& value) {
  // Reset first, so an existing key without the value returns true with a default value.
  value = {};
  if (!HasKey(root, key)) return false;
  auto it = values.find({root, KeyText(key), UpperAscii(name)});
  if (it != values.end()) value = it->second;
  return true;
}

bool FakeRegistry::DeleteKeyTree(RegistryRoot root, const std::string& key) {
  const std::string k = KeyText(key);
  if (fail_writes || k.empty() || !HasKey(root, k)) return false;
  auto below = [&](RegistryRoot r, const std::string& path) {
    // The added backslash protects siblings: deleting "A\B" takes "A\B\C" but leaves "A\BC".
    return r == root && (path == k || path.rfind(k + "\\", 0) == 0);
  };
  std::erase_if(keys, [&](const auto& entry) { return below(entry.first, entry.second); });
  std::erase_if(values, [&](const auto& entry) { return below(std::get<0>(entry.first), std::get<1>(entry.first)); });
  return true;
}

bool FakeRegistry::DeleteExistingValue(RegistryRoot root, const std::string& key, const std::string& name) {
  if (fail_writes || !HasKey(root, key)) return false;
  return values.erase({root, KeyText(key), UpperAscii(name)}) > 0;
}

std::string FakeSession::ExpandEnvironment(const std::string& text) {
  std::string out;
  size_t i = 0;
  while (i < text.size()) {
    size_t open = text.find('%', i);
    size_t close = open == std::string::npos ? std::string::npos : text.find('%', open + 1);
    if (close == std::string::npos) {
      out += text.substr(i);
      break;
    }
    // Names are looked up in upper case, so `environment` must hold upper-case keys.
    auto it = environment.find(UpperAscii(text.substr(open + 1, close - open - 1)));
    out += text.substr(i, open - i);
    // An unknown name stays with its percent signs. Inserted text is not expanded again.
    out += it == environment.end() ? text.substr(open, close - open + 1) : it->second;
    i = close + 1;
  }
  return out;
}

}  // namespace setup::testing
