/*
 * Loads Windows DLLs at run time and keeps their handles for the life of the process:
 * system-folder libraries in a mutex-guarded map keyed by name, the common controls in a static of
 * their own.
 */
#include "system_library_win.hpp"

#include <commctrl.h>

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
  // A failed load is stored too, so later calls for that name return nullptr without another
  // attempt.
  loaded[name] = module;
  return module;
}

bool InitCommonControlClasses(DWORD classes) {
  using InitFn = BOOL(WINAPI*)(const INITCOMMONCONTROLSEX*);
  static HMODULE module = LoadLibraryA("comctl32.dll");
  auto init = module ? reinterpret_cast<InitFn>(reinterpret_cast<void*>(GetProcAddress(module, "InitCommonControlsEx")))
                     : nullptr;
  if (!init) return false;
  INITCOMMONCONTROLSEX controls{sizeof controls, classes};
  return init(&controls) != FALSE;
}

}  // namespace setup
