#include "platform_win.hpp"

namespace setup {

HKEY RootKey(RegistryRoot root) {
  switch (root) {
    case RegistryRoot::ClassesRoot: return HKEY_CLASSES_ROOT;
    case RegistryRoot::CurrentUser: return HKEY_CURRENT_USER;
    case RegistryRoot::LocalMachine: return HKEY_LOCAL_MACHINE;
    case RegistryRoot::Users: return HKEY_USERS;
    case RegistryRoot::CurrentConfig: return HKEY_CURRENT_CONFIG;
  }
  return HKEY_CURRENT_USER;
}

namespace {

// Opens (creating when missing) a key for writing; nullptr on failure.
HKEY CreateForWriting(RegistryRoot root, const std::string& key) {
  // RegCreateKeyEx does not accept a trailing backslash on every Windows version.
  std::string path = key;
  while (!path.empty() && path.back() == '\\') path.pop_back();
  HKEY handle = nullptr;
  if (RegCreateKeyExA(RootKey(root), path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr, &handle,
                      nullptr) != ERROR_SUCCESS)
    return nullptr;
  return handle;
}

}  // namespace

bool Win32Registry::DeleteValue(RegistryRoot root, const std::string& key, const std::string& name) {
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
  LONG result = RegSetValueExA(handle, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                               static_cast<DWORD>(value.size() + 1));
  RegCloseKey(handle);
  return result == ERROR_SUCCESS;
}

}  // namespace setup
