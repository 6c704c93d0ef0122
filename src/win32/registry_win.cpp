#include "registry_win.hpp"

#include <cstring>
#include <vector>

namespace setup {

HKEY RootKey(RegistryRoot root) {
  switch (root) {
    case RegistryRoot::ClassesRoot: return HKEY_CLASSES_ROOT;
    case RegistryRoot::CurrentUser: return HKEY_CURRENT_USER;
    case RegistryRoot::LocalMachine: return HKEY_LOCAL_MACHINE;
    case RegistryRoot::Users: return HKEY_USERS;
    case RegistryRoot::CurrentConfig: return HKEY_CURRENT_CONFIG;
  }
  // Reached only by a value outside the enumerators, which is treated as the current user.
  return HKEY_CURRENT_USER;
}

namespace {

// RegCreateKeyEx and RegOpenKeyEx do not accept a trailing backslash on every Windows version.
std::string KeyPath(const std::string& key) {
  // Works on a copy: "Software\Demo\" gives "Software\Demo", and a key of backslashes alone gives
  // "".
  std::string path = key;
  while (!path.empty() && path.back() == '\\') path.pop_back();
  return path;
}

// Opens an existing key; nullptr on failure.
HKEY OpenExisting(RegistryRoot root, const std::string& key, REGSAM access) {
  HKEY handle = nullptr;
  if (RegOpenKeyExA(RootKey(root), KeyPath(key).c_str(), 0, access, &handle) != ERROR_SUCCESS) return nullptr;
  return handle;
}

// Deletes every subkey of an open key, deepest first.
void DeleteSubkeys(HKEY key) {
  char name[256];
  for (;;) {
    // RegEnumKeyEx overwrites length, so it is set anew each round. 256 bytes hold a key name of
    // 255 characters, the longest allowed, and its zero.
    DWORD length = sizeof name;
    // Index 0 is asked every time because deleting a subkey moves the others down; a rising index
    // would skip some.
    if (RegEnumKeyExA(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) return;
    HKEY child = nullptr;
    if (RegOpenKeyExA(key, name, 0, KEY_READ | KEY_WRITE, &child) == ERROR_SUCCESS) {
      // RegDeleteKey refuses a key that still has subkeys, so the child is emptied before it is
      // deleted below.
      DeleteSubkeys(child);
      RegCloseKey(child);
    }
    if (RegDeleteKeyA(key, name) != ERROR_SUCCESS) return;  // denied: stop rather than loop
  }
}

// Opens (creating when missing) a key for writing; nullptr on failure.
HKEY CreateForWriting(RegistryRoot root, const std::string& key) {
  const std::string path = KeyPath(key);
  HKEY handle = nullptr;
  if (RegCreateKeyExA(RootKey(root), path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &handle,
                      nullptr) != ERROR_SUCCESS)
    return nullptr;
  return handle;
}

}  // namespace

bool Win32Registry::DeleteValue(RegistryRoot root, const std::string& key, const std::string& name) {
  // A missing key is created here, so the key exists afterwards even when there was no value to
  // delete and the result is false.
  HKEY handle = CreateForWriting(root, key);
  if (!handle) return false;
  LONG result = RegDeleteValueA(handle, name.c_str());
  RegCloseKey(handle);
  return result == ERROR_SUCCESS;
}

bool Win32Registry::WriteString(RegistryRoot root, const std::string& key, const std::string& name,
                                const std::string& value) {
  HKEY handle = CreateForWriting(root, key);
  if (!handle) return false;
  // The byte count of a REG_SZ includes the terminating zero: "abc" is written as 4 bytes.
  LONG result = RegSetValueExA(handle, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                               static_cast<DWORD>(value.size() + 1));
  RegCloseKey(handle);
  return result == ERROR_SUCCESS;
}

bool Win32Registry::ReadValue(RegistryRoot root, const std::string& key, const std::string& name,
                              RegistryValue& value) {
  // The result only says whether the key opened. A missing or unreadable value still returns true
  // and leaves this empty state, so callers must look at the kind.
  value = {};
  HKEY handle = OpenExisting(root, key, KEY_READ);
  if (!handle) return false;
  DWORD type = 0, size = 0;
  if (RegQueryValueExA(handle, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS) {
    // The extra zero byte ends the text even when the string was stored without a terminator.
    std::vector<BYTE> data(size + 1, 0);
    if (RegQueryValueExA(handle, name.c_str(), nullptr, &type, data.data(), &size) == ERROR_SUCCESS) {
      if (type == REG_SZ || type == REG_EXPAND_SZ) {
        value.kind = type == REG_SZ ? RegistryValue::Kind::String : RegistryValue::Kind::ExpandString;
        value.text = reinterpret_cast<const char*>(data.data());  // up to the first zero
      } else if (type == REG_DWORD && size == sizeof(DWORD)) {
        value.kind = RegistryValue::Kind::Dword;
        std::memcpy(&value.dword, data.data(), sizeof(DWORD));
      } else {
        value.kind = RegistryValue::Kind::Other;
      }
    }
  }
  RegCloseKey(handle);
  return true;
}

bool Win32Registry::DeleteKeyTree(RegistryRoot root, const std::string& key) {
  const std::string path = KeyPath(key);
  if (path.empty()) return false;  // never the whole root
  HKEY handle = OpenExisting(root, path, KEY_READ | KEY_WRITE);
  if (!handle) return false;
  DeleteSubkeys(handle);
  RegCloseKey(handle);
  // This fails while subkeys remain, so a tree that was only partly cleared gives false, and what
  // was already deleted stays deleted.
  return RegDeleteKeyA(RootKey(root), path.c_str()) == ERROR_SUCCESS;
}

bool Win32Registry::DeleteExistingValue(RegistryRoot root, const std::string& key, const std::string& name) {
  // Opened without creating, so unlike in DeleteValue a missing key stays missing.
  HKEY handle = OpenExisting(root, key, KEY_SET_VALUE);
  if (!handle) return false;
  LONG result = RegDeleteValueA(handle, name.c_str());
  RegCloseKey(handle);
  return result == ERROR_SUCCESS;
}

}  // namespace setup
