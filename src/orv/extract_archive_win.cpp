// The companion library's export. The archive reader is not part of this library yet, so
// every call reports failure.
#include <windows.h>

extern "C" __declspec(dllexport) BOOLEAN WINAPI ExtractArchive(LPCSTR archive, DWORD, LPCSTR destination, DWORD,
                                                               DWORD, DWORD, DWORD, DWORD, void* callback,
                                                               DWORD, DWORD) {
  return FALSE;
}
