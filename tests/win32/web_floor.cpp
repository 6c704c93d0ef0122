// web_floor URL FOLDER: the floor of a web media run (bench/web), the two calls that the
// stub's download and extraction cannot do without, bare: urlmon's URLDownloadToCacheFileA
// of URL without a callback, then orv.dll's ExtractArchive of the file it returns into FOLDER
// (with a trailing backslash), without a callback. Prints "download SECONDS",
// "extract SECONDS" and "cache FILE"; exit code 0 when both calls succeeded.
#include <windows.h>
#include <objbase.h>

#include <cstdio>

typedef HRESULT(WINAPI* DownloadFn)(LPUNKNOWN, LPCSTR, LPSTR, DWORD, DWORD, LPVOID);
typedef BOOLEAN(WINAPI* ExtractFn)(LPCSTR, DWORD, LPCSTR, DWORD, DWORD, DWORD, DWORD, DWORD, void*, DWORD, DWORD);

static double Seconds(const LARGE_INTEGER& from, const LARGE_INTEGER& to) {
  LARGE_INTEGER frequency;
  QueryPerformanceFrequency(&frequency);
  return double(to.QuadPart - from.QuadPart) / double(frequency.QuadPart);
}

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: web_floor URL FOLDER\\\n");
    return 2;
  }
  HMODULE urlmon = LoadLibraryA("urlmon.dll");
  HMODULE orv = LoadLibraryA("orv.dll");
  DownloadFn download =
      urlmon ? reinterpret_cast<DownloadFn>(reinterpret_cast<void*>(GetProcAddress(urlmon, "URLDownloadToCacheFileA")))
             : nullptr;
  ExtractFn extract =
      orv ? reinterpret_cast<ExtractFn>(reinterpret_cast<void*>(GetProcAddress(orv, "ExtractArchive"))) : nullptr;
  if (!download || !extract) {
    std::fprintf(stderr, "urlmon.dll or orv.dll (beside the program) is missing\n");
    return 3;
  }
  CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  char cache[MAX_PATH + 1] = {};
  LARGE_INTEGER start, downloaded, extracted;
  QueryPerformanceCounter(&start);
  const HRESULT result = download(nullptr, argv[1], cache, MAX_PATH, 0, nullptr);
  QueryPerformanceCounter(&downloaded);
  if (result != S_OK) {
    std::fprintf(stderr, "URLDownloadToCacheFileA failed: 0x%08lx\n", static_cast<unsigned long>(result));
    return 1;
  }
  const BOOLEAN ok = extract(cache, 0, argv[2], 0, 2, 0, 0, 0, nullptr, 0, 0);
  QueryPerformanceCounter(&extracted);
  std::printf("download %.3f\nextract %.3f\ncache %s\n", Seconds(start, downloaded), Seconds(downloaded, extracted),
              cache);
  CoUninitialize();
  if (!ok) std::fprintf(stderr, "ExtractArchive failed\n");
  return ok ? 0 : 1;
}
