// The setup stub's program entry. It reads the project file appended to its own image; the
// rest of the start-up sequence is built on top of this.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>

#include "base/text.hpp"
#include "file_system_win.hpp"
#include "project/pe_overlay.hpp"
#include "project/setup_project.hpp"

namespace {

constexpr int kExitFailure = 1603;  // ERROR_INSTALL_FAILURE

std::string ModulePath() {
  char buffer[MAX_PATH + 1] = {};
  DWORD n = GetModuleFileNameA(nullptr, buffer, MAX_PATH);
  return std::string(buffer, n);
}

bool SilentSwitch() {
  for (int i = 1; i < __argc; ++i) {
    const std::string arg = __argv[i];
    if (arg.size() == 2 && (arg[0] == '/' || arg[0] == '-') && setup::AsciiLower(arg[1]) == 's')
      return true;
  }
  return false;
}

void ErrorBox(bool silent, const std::string& text) {
  if (!silent) MessageBoxA(nullptr, text.c_str(), "Corvane", MB_OK | MB_ICONERROR);
}

}  // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
  const bool silent = SilentSwitch();
  try {
    const std::string project_copy = setup::TempFolderPath() + "orv.tmp";
    if (!setup::CopyFileOverlay(ModulePath(), project_copy)) {
      ErrorBox(silent, "For internal use only");
      return kExitFailure;
    }
    setup::SetupProject project;
    setup::LoadSetupProject(project_copy, project);
    DeleteFileA(project_copy.c_str());
    return 0;
  } catch (const std::exception& e) {
    ErrorBox(silent, std::string("Runtime error in install: ") + e.what());
    return kExitFailure;
  }
}
