// Libraries that are not always taken from the system folder are loaded from it by full
// path, so a DLL planted beside the setup is never picked up.
#pragma once
#include <windows.h>

#include <string>

namespace setup {

// Loads `name` (e.g. "version.dll") from the Windows system folder, once per process;
// nullptr when it cannot be loaded.
HMODULE SystemLibrary(const char* name);

// An export of a system library as a typed function pointer; nullptr when missing.
template <typename Fn>
Fn SystemFunction(const char* library, const char* function) {
  HMODULE module = SystemLibrary(library);
  return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, function))) : nullptr;
}

}  // namespace setup
