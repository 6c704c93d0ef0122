#include "session_win.hpp"

#include <windows.h>
#include <objbase.h>
#include <shellapi.h>

#include <mutex>
#include <vector>

namespace setup {

namespace {

// The shell's execute call wants COM on the calling thread; workers initialise it for the
// length of one launch.
class ComOnThisThread {
 public:
  ComOnThisThread() : ok_(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE))) {}
  ~ComOnThisThread() {
    if (ok_) CoUninitialize();
  }

 private:
  bool ok_;
};

using RunTimeExecuteFn = int32_t(WINAPI*)(HWND, const char*, const char*, void*, int32_t*, char*);

// The progress sink of the entry-point call that is running. The callback a plug-in receives
// has no context argument, so it finds the sink here; the lock keeps a report that is under
// way from outliving the call.
std::mutex active_progress_lock;
PlugInProgress* active_progress = nullptr;

// Makes a sink the active one for the length of one entry-point call.
class ActiveProgress {
 public:
  explicit ActiveProgress(PlugInProgress& progress) { Set(&progress); }
  ~ActiveProgress() { Set(nullptr); }
  ActiveProgress(const ActiveProgress&) = delete;
  ActiveProgress& operator=(const ActiveProgress&) = delete;

 private:
  static void Set(PlugInProgress* progress) {
    std::lock_guard<std::mutex> guard(active_progress_lock);
    active_progress = progress;
  }
};

class Win32PlugIn : public PlugInEntry {
 public:
  Win32PlugIn(HMODULE module, RunTimeExecuteFn entry) : module_(module), entry_(entry) {}
  ~Win32PlugIn() override { FreeLibrary(module_); }
  int32_t Execute(uintptr_t owner, const char* variables, const char* parameter, int32_t* cell, char* buffer,
                  PlugInProgress& progress) override {
    ActiveProgress active(progress);
    return entry_(reinterpret_cast<HWND>(owner), variables, parameter,
                  reinterpret_cast<void*>(&PlugInProgressCallback), cell, buffer);
  }

 private:
  HMODULE module_;
  RunTimeExecuteFn entry_;
};

// A plug-in's own dependencies are looked for beside it and in the system folder, never in
// the current folder. Systems without the search flags take the older altered search path.
HMODULE LoadLibraryBesideItsDependencies(const std::string& path) {
  HMODULE module = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
  if (!module && GetLastError() == ERROR_INVALID_PARAMETER)
    module = LoadLibraryExA(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
  return module;
}

}  // namespace

unsigned char WINAPI PlugInProgressCallback(int32_t position, const char* text) {
  std::lock_guard<std::mutex> guard(active_progress_lock);
  return !active_progress || active_progress->Report(position, text) ? 1 : 0;
}

int32_t Win32Session::RunProgram(const std::string& program, const std::string& arguments, bool hidden,
                                   bool wait) {
  ComOnThisThread com;
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  // The worker leaves COM right after the call, so the shell must finish its work in it.
  info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI | SEE_MASK_NOASYNC;
  info.lpVerb = "open";
  info.lpFile = program.c_str();
  info.lpParameters = arguments.c_str();
  info.nShow = hidden ? SW_HIDE : SW_SHOW;
  if (!ShellExecuteExA(&info)) {
    info.lpVerb = nullptr;  // the file's default action
    info.hProcess = nullptr;
    if (!ShellExecuteExA(&info)) return -1;
  }
  // A document handed to a program that was already running has no process of its own.
  if (!info.hProcess) return 0;
  if (wait)
    while (WaitForSingleObject(info.hProcess, 1000) == WAIT_TIMEOUT) {
    }
  DWORD code = 0;
  const bool known = GetExitCodeProcess(info.hProcess, &code) != 0;
  CloseHandle(info.hProcess);
  return known ? static_cast<int32_t>(code) : -1;
}

std::vector<TopWindow> Win32Session::TopLevelWindows() {
  std::vector<TopWindow> windows;
  for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) {
    char class_name[MAX_PATH] = {}, title[MAX_PATH] = {};
    GetClassNameA(w, class_name, MAX_PATH);
    GetWindowTextA(w, title, MAX_PATH);
    windows.push_back({reinterpret_cast<uintptr_t>(w), class_name, title});
  }
  return windows;
}

void Win32Session::PostClose(uintptr_t window) {
  HWND w = reinterpret_cast<HWND>(window);
  PostMessageA(w, WM_CANCELMODE, 0, 0);
  PostMessageA(w, WM_CLOSE, 0, 0);
}

std::unique_ptr<PlugInEntry> Win32Session::LoadPlugIn(const std::string& path, bool& other_architecture) {
  HMODULE module = LoadLibraryBesideItsDependencies(path);
  other_architecture = !module && GetLastError() == ERROR_BAD_EXE_FORMAT;
  if (!module) return nullptr;
  auto entry = reinterpret_cast<RunTimeExecuteFn>(reinterpret_cast<void*>(GetProcAddress(module, "RunTimeExecute")));
  if (!entry) {
    FreeLibrary(module);
    return nullptr;
  }
  return std::make_unique<Win32PlugIn>(module, entry);
}

std::string Win32Session::ExpandEnvironment(const std::string& text) {
  constexpr DWORD kBufferSize = 0x41000;
  std::vector<char> buffer(kBufferSize, '\0');
  DWORD n = ExpandEnvironmentStringsA(text.c_str(), buffer.data(), kBufferSize);
  if (n == 0 || n > kBufferSize) return "";
  return buffer.data();
}

}  // namespace setup
