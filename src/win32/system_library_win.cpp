#include "system_library_win.hpp"

#include <map>
#include <mutex>

#include "file_system_win.hpp"

namespace setup {

HMODULE SystemLibrary(const char* name) {
  static std::mutex lock;
  static std::map<std::string, HMODULE> loaded;
  std::lock_guard<std::mutex> guard(lock);
  auto it = loaded.find(name);
  if (it != loaded.end()) return it->second;
  const std::string path = SystemFolderPath() + name;
  HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  loaded[name] = module;
  return module;
}

}  // namespace setup
