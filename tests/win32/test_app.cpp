// A small GUI program that end-to-end tests start from scripts (no console window).
//   test_app exit CODE SLEEP_MS RECORD_FILE [ARGS...]
//       writes its whole command line and CR LF to RECORD_FILE (replaced), sleeps SLEEP_MS
//       milliseconds and exits with CODE (decimal, may be negative).
//   test_app window CLASS TITLE MARKER_FILE
//       shows a top-level window of class CLASS titled TITLE, then writes "ready" to
//       MARKER_FILE.ready. WM_CANCELMODE appends "cancelmode" and WM_CLOSE appends "close" to
//       MARKER_FILE; WM_CLOSE then ends the program with 0. After 60 s it ends by itself
//       with 3, so a failed test never leaves it running.
//   test_app gate FILE
//       writes "waiting" to FILE.waiting, then waits until FILE exists and exits with 0. After
//       300 s without it, it ends by itself with 3, so a failed test never leaves it waiting.
//       An installer package runs it as a custom action to hold its installation at a known
//       point until the test lets it go.
//   test_app load NAME...
//       loads each library by name with the default search order (the program's folder
//       first) and exits with the number of libraries that could not be loaded.
// Every line written ends with CR LF. Wrong arguments end the program with 2.
#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr UINT_PTR kGiveUpTimer = 1;
constexpr UINT kGiveUpMs = 60000;

std::string g_marker;
int g_exit_code = 0;

bool WriteText(const std::string& path, const std::string& text, bool append) {
  HANDLE f = CreateFileA(path.c_str(), append ? FILE_APPEND_DATA : GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                         append ? OPEN_ALWAYS : CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (f == INVALID_HANDLE_VALUE) return false;
  DWORD written = 0;
  BOOL ok = WriteFile(f, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(f);
  return ok && written == text.size();
}

LRESULT CALLBACK WindowProc(HWND w, UINT msg, WPARAM wp, LPARAM lp) {
  switch (msg) {
    case WM_CANCELMODE:
      WriteText(g_marker, "cancelmode\r\n", true);
      break;
    case WM_CLOSE:
      WriteText(g_marker, "close\r\n", true);
      g_exit_code = 0;
      DestroyWindow(w);
      return 0;
    case WM_TIMER:
      if (wp == kGiveUpTimer) {
        g_exit_code = 3;
        DestroyWindow(w);
        return 0;
      }
      break;
    case WM_DESTROY:
      PostQuitMessage(g_exit_code);
      return 0;
  }
  return DefWindowProcA(w, msg, wp, lp);
}

int RunWindow(const char* cls, const char* title, const char* marker) {
  g_marker = marker;
  HINSTANCE inst = GetModuleHandleA(nullptr);
  WNDCLASSA wc = {};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = inst;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = cls;
  if (!RegisterClassA(&wc)) return 2;
  HWND w = CreateWindowExA(0, cls, title, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 320, 200, nullptr,
                           nullptr, inst, nullptr);
  if (!w) return 2;
  ShowWindow(w, SW_SHOW);
  UpdateWindow(w);
  SetTimer(w, kGiveUpTimer, kGiveUpMs, nullptr);
  if (!WriteText(g_marker + ".ready", "ready\r\n", false)) {
    DestroyWindow(w);
    return 2;
  }
  MSG m;
  int got;
  while ((got = GetMessageA(&m, nullptr, 0, 0)) > 0) {
    TranslateMessage(&m);
    DispatchMessageA(&m);
  }
  return got == 0 ? static_cast<int>(m.wParam) : 2;
}

int RunExit(const char* code, const char* sleep_ms, const char* record) {
  std::string line = GetCommandLineA();
  line += "\r\n";
  if (!WriteText(record, line, false)) return 2;
  Sleep(static_cast<DWORD>(std::strtoul(sleep_ms, nullptr, 10)));
  // Through 64 bits so both "-1" and "4294967295" give the same 32-bit exit code.
  return static_cast<int>(static_cast<UINT>(std::strtoll(code, nullptr, 10)));
}

int RunGate(const std::string& file) {
  if (!WriteText(file + ".waiting", "waiting\r\n", false)) return 2;
  const DWORD start = GetTickCount();
  while (GetFileAttributesA(file.c_str()) == INVALID_FILE_ATTRIBUTES) {
    if (GetTickCount() - start > 300000) return 3;
    Sleep(20);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 5 && std::strcmp(argv[1], "exit") == 0) return RunExit(argv[2], argv[3], argv[4]);
  if (argc >= 5 && std::strcmp(argv[1], "window") == 0) return RunWindow(argv[2], argv[3], argv[4]);
  if (argc == 3 && std::strcmp(argv[1], "gate") == 0) return RunGate(argv[2]);
  if (argc >= 3 && std::strcmp(argv[1], "load") == 0) {
    int failed = 0;
    for (int i = 2; i < argc; ++i) failed += LoadLibraryA(argv[i]) ? 0 : 1;
    return failed;
  }
  return 2;
}
