/*
 * Asks the shell, winmm and CreateProcess to start something and returns without waiting; no
 * failure is reported to the caller.
 */
#include "link_actions_win.hpp"

#include <windows.h>

#include <shellapi.h>

#include <vector>

#include "system_library_win.hpp"

namespace setup {

void Win32LinkActions::ShellOpen(const std::string& link) {
  ShellExecuteA(nullptr, nullptr, link.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
}

void Win32LinkActions::PlaySoundFile(const std::string& path) {
  using SndPlaySoundFn = BOOL(WINAPI*)(LPCSTR, UINT);
  static const auto play = SystemFunction<SndPlaySoundFn>("winmm.dll", "sndPlaySoundA");
  constexpr UINT kAsync = 0x0001;  // SND_ASYNC
  if (play) play(path.c_str(), kAsync);
}

void Win32LinkActions::StartProgram(const std::string& path, const std::string& parameters) {
  std::string line = "\"" + path + "\" " + parameters;
  // CreateProcessA takes a non-const command line, so the text goes into a writable buffer with
  // its own terminator.
  std::vector<char> command(line.begin(), line.end());
  command.push_back('\0');
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESHOWWINDOW;
  startup.wShowWindow = SW_SHOW;
  PROCESS_INFORMATION process{};
  if (CreateProcessA(path.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    // Closing the handles does not end the program; it gives up this process's references to it.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
  }
}

}  // namespace setup
