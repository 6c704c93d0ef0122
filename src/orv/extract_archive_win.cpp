// orv.dll's export: ExtractArchive, the stub's one entry into the 7-Zip reader.
//
//   BOOLEAN WINAPI ExtractArchive(LPCSTR archive, DWORD, LPCSTR destination, DWORD, DWORD,
//                                 DWORD, DWORD, DWORD, ProgressCallback callback, DWORD, DWORD)
//
// The numeric arguments are reserved (callers pass 0, and 2 as the fifth) and ignored.
// Returns TRUE only when every entry was written. The callback (may be null) receives the
// current entry's relative name in the ANSI code page, bytes done and total bytes; FALSE
// from it stops the extraction, which then fails. ExtractArchiveError returns the reason
// for the last failure on the calling thread ("" after a success).
#include <windows.h>

#include <new>
#include <string>

#include "file_target_win.hpp"

typedef BOOL(WINAPI* OrvProgressCallback)(LPCSTR fileName, ULONGLONG done, ULONGLONG total);

namespace {
thread_local std::string g_last_error;
}

extern "C" __declspec(dllexport) BOOLEAN WINAPI ExtractArchive(LPCSTR archive, DWORD, LPCSTR destination, DWORD,
                                                               DWORD, DWORD, DWORD, DWORD, void* callback,
                                                               DWORD, DWORD) {
  std::string error;
  bool ok = false;
  try {
    if (!archive || !destination) {
      error = "no archive or destination given";
    } else {
      OrvProgressCallback cb = reinterpret_cast<OrvProgressCallback>(callback);
      orv::AnsiProgress progress;
      if (cb)
        progress = [cb](const std::string& name, uint64_t done, uint64_t total) {
          return cb(name.c_str(), done, total) != FALSE;
        };
      orv::FileSource source(archive);
      auto target = orv::MakeWindowsTarget(destination, progress);
      ok = orv::Extract(source, *target, &error);
    }
  } catch (const std::bad_alloc&) {
    error = "out of memory";
  } catch (const std::exception& e) {
    error = e.what();
  } catch (...) {
    error = "unknown failure";
  }
  g_last_error = ok ? std::string() : error;
  if (!ok) OutputDebugStringA(("orv.dll: ExtractArchive failed: " + error + "\n").c_str());
  return ok ? TRUE : FALSE;
}

extern "C" __declspec(dllexport) const char* WINAPI ExtractArchiveError() { return g_last_error.c_str(); }
