/*
 * Extracts archives through functions exported by a library that is loaded at the first extraction
 * and kept until the object is destroyed. Progress travels from the library to ReportProgress,
 * which finds the caller's function in a per-thread pointer set only around the call. Failures to
 * load, to find the export or to extract return false with a reason text.
 */
#include "setup_library_win.hpp"

#include "system_error_win.hpp"

namespace setup {

namespace {
using ProgressFn = BOOL(WINAPI*)(LPCSTR, ULONGLONG, ULONGLONG);
using ExtractArchiveFn = BOOLEAN(WINAPI*)(LPCSTR, DWORD, LPCSTR, DWORD, DWORD, DWORD, DWORD, DWORD, ProgressFn, DWORD,
                                          DWORD);
using ExtractArchiveErrorFn = const char*(WINAPI*)();

// The library's callback has no context argument: the report of the extraction running on
// this thread.
thread_local const SetupLibrary::ExtractProgress* current_progress = nullptr;

BOOL WINAPI ReportProgress(LPCSTR entry, ULONGLONG done, ULONGLONG total) {
  try {
    // An exception must not unwind through the library's own frames, so one thrown by the report
    // is caught and answered like a report that returns false.
    return (*current_progress)(entry ? entry : "", done, total) ? TRUE : FALSE;
  } catch (...) {
    return FALSE;
  }
}
}  // namespace

Win32SetupLibrary::~Win32SetupLibrary() {
  // Null when no extraction ever loaded the library.
  if (module_) FreeLibrary(module_);
}

bool Win32SetupLibrary::ExtractArchive(const std::string& archive, const std::string& destination,
                                       std::string& reason) {
  return ExtractArchive(archive, destination, reason, nullptr);
}

bool Win32SetupLibrary::ExtractArchive(const std::string& archive, const std::string& destination,
                                       std::string& reason, const ExtractProgress& progress) {
  // Cleared first so that a success never leaves an old reason behind.
  reason.clear();
  if (!module_) module_ = LoadLibraryExA(path_.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  if (!module_) {
    reason = "cannot load " + path_ + ": " + SystemErrorText(GetLastError());
    return false;
  }
  auto extract = reinterpret_cast<ExtractArchiveFn>(reinterpret_cast<void*>(GetProcAddress(module_, "ExtractArchive")));
  if (!extract) {
    reason = path_ + " has no ExtractArchive export";
    return false;
  }
  // Only borrowed, so progress must live until the call returns. With an empty one no callback is
  // passed below, and ReportProgress never meets the null pointer.
  current_progress = progress ? &progress : nullptr;
  const bool extracted =
      extract(archive.c_str(), 0, destination.c_str(), 0, 2, 0, 0, 0, progress ? ReportProgress : nullptr, 0, 0);
  current_progress = nullptr;
  if (extracted) return true;
  // The reason of the failure on this thread, kept by the library until its next call.
  auto last_error = reinterpret_cast<ExtractArchiveErrorFn>(
      reinterpret_cast<void*>(GetProcAddress(module_, "ExtractArchiveError")));
  // Without this export, or when it returns null, the failure is reported with an empty reason.
  if (last_error) {
    const char* text = last_error();
    reason = text ? text : "";
  }
  return false;
}

}  // namespace setup
