// The HTML viewer's link actions on Windows: the shell's open, sounds played by the system's
// multimedia library, and programs started by full path.
#pragma once
#include "platform/link_actions.hpp"

namespace setup {

class Win32LinkActions : public LinkActions {
 public:
  void ShellOpen(const std::string& link) override;
  // winmm.dll is loaded from the system folder on first use.
  void PlaySoundFile(const std::string& path) override;
  // CreateProcess with the path as the application and "\"path\" parameters" as the
  // command line: the program started is always the file the link names, whatever blanks
  // its path holds.
  void StartProgram(const std::string& path, const std::string& parameters) override;
};

}  // namespace setup
