// A small driver for GUI tests: waits for top-level windows and reports or operates them.
//   window_probe wait CLASS [SECONDS]      prints "left top width height client_w client_h"
//   window_probe press-ok [SECONDS]         presses OK in the first message box that appears
//   window_probe short-path PATH            prints the system's short form of PATH
// Exits 0 on success, 1 when the window did not appear in time.
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

HWND WaitForClass(const char* cls, int seconds) {
  for (int i = 0; i < seconds * 20; ++i) {
    HWND w = FindWindowA(cls, nullptr);
    if (w && IsWindowVisible(w)) return w;
    Sleep(50);
  }
  return nullptr;
}

BOOL CALLBACK PrintWindowClass(HWND window, LPARAM) {
  char cls[128] = {};
  GetClassNameA(window, cls, sizeof cls);
  std::printf("top-level window: %s%s\n", cls, IsWindowVisible(window) ? " (visible)" : "");
  return TRUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  if (std::strcmp(argv[1], "wait") == 0 && argc >= 3) {
    HWND w = WaitForClass(argv[2], argc >= 4 ? std::atoi(argv[3]) : 20);
    if (!w) {
      // What was there instead, so that a failed wait explains itself.
      EnumWindows(PrintWindowClass, 0);
      return 1;
    }
    RECT r, c;
    GetWindowRect(w, &r);
    GetClientRect(w, &c);
    std::printf("%ld %ld %ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top, c.right, c.bottom);
    return 0;
  }
  if (std::strcmp(argv[1], "press-ok") == 0) {
    HWND box = WaitForClass("#32770", argc >= 3 ? std::atoi(argv[2]) : 20);
    if (!box) return 1;
    char text[512] = {};
    HWND label = GetDlgItem(box, 0xFFFF);
    if (label) GetWindowTextA(label, text, sizeof text);
    std::printf("%s\n", text);
    PostMessageA(box, WM_COMMAND, IDOK, 0);
    return 0;
  }
  if (std::strcmp(argv[1], "short-path") == 0 && argc >= 3) {
    // The path in its wide form: its name may hold what the code page lacks.
    int count = 0;
    LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
    wchar_t short_form[MAX_PATH] = {};
    if (!args || count < 3 || GetShortPathNameW(args[2], short_form, MAX_PATH) == 0) return 1;
    char ansi[MAX_PATH * 2] = {};
    WideCharToMultiByte(CP_ACP, 0, short_form, -1, ansi, sizeof ansi, nullptr, nullptr);
    std::printf("%s\n", ansi);
    return 0;
  }
  return 2;
}
