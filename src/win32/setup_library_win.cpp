#include "setup_library_win.hpp"

namespace setup {

namespace {
using ExtractArchiveFn = BOOLEAN(WINAPI*)(LPCSTR, DWORD, LPCSTR, DWORD, DWORD, DWORD, DWORD, DWORD, void*, DWORD, DWORD);
}

Win32SetupLibrary::~Win32SetupLibrary() {
  if (module_) FreeLibrary(module_);
}

bool Win32SetupLibrary::ExtractArchive(const std::string& archive, const std::string& destination) {
  if (!module_) module_ = LoadLibraryExA(path_.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module_) return false;
  auto extract = reinterpret_cast<ExtractArchiveFn>(reinterpret_cast<void*>(GetProcAddress(module_, "ExtractArchive")));
  if (!extract) return false;
  return extract(archive.c_str(), 0, destination.c_str(), 0, 2, 0, 0, 0, nullptr, 0, 0) != 0;
}

}  // namespace setup
