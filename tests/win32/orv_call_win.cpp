// orv_call ARCHIVE DEST [cancel]: calls orv.dll's ExtractArchive as the stub does, without
// a callback, or with a callback that cancels at its second call. Prints each callback
// call; exit code 0 when the call returned TRUE, 1 when FALSE.
#include <windows.h>

#include <cstdio>
#include <cstring>

typedef BOOLEAN(WINAPI* ExtractFn)(LPCSTR, DWORD, LPCSTR, DWORD, DWORD, DWORD, DWORD, DWORD, void*, DWORD, DWORD);
typedef const char*(WINAPI* ErrorFn)();

static int g_calls = 0;
static BOOL WINAPI Cancel(LPCSTR name, ULONGLONG done, ULONGLONG total) {
  std::printf("progress %s %llu/%llu\n", name, (unsigned long long)done, (unsigned long long)total);
  return ++g_calls < 2;
}

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: orv_call ARCHIVE DEST [cancel]\n");
    return 2;
  }
  HMODULE m = LoadLibraryA("orv.dll");
  if (!m) return 3;
  ExtractFn extract = reinterpret_cast<ExtractFn>(reinterpret_cast<void*>(GetProcAddress(m, "ExtractArchive")));
  ErrorFn error = reinterpret_cast<ErrorFn>(reinterpret_cast<void*>(GetProcAddress(m, "ExtractArchiveError")));
  if (!extract || !error) return 3;
  void* cb = argc > 3 && std::strcmp(argv[3], "cancel") == 0 ? reinterpret_cast<void*>(&Cancel) : nullptr;
  BOOLEAN ok = extract(argv[1], 0, argv[2], 0, 2, 0, 0, 0, cb, 0, 0);
  std::printf("result %d %s\n", int(ok), error());
  return ok ? 0 : 1;
}
