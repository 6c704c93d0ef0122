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

// Registers the common-control window classes in `classes` (ICC_* flags); false when the
// common controls cannot be loaded. The library is loaded by name on first use, not imported:
// a static import would be resolved before WinMain restricts the DLL search, from the
// setup's own folder first. Loaded by name after that restriction, the manifest's
// activation context still redirects it to the side-by-side version 6, and otherwise it
// comes from the system folder.
bool InitCommonControlClasses(DWORD classes);

}  // namespace setup
