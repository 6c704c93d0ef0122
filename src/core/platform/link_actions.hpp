// What the HTML viewer's link clicks ask of the machine: open a link with the shell, play a
// sound file, start a program. None of them reports a failure: a link that leads nowhere
// does nothing.
#pragma once
#include <string>

namespace setup {

class LinkActions {
 public:
  virtual ~LinkActions() = default;
  // Opens the link with the shell's default verb, no parameters, shown normally.
  virtual void ShellOpen(const std::string& link) = 0;
  // Starts playing a sound file and returns at once.
  virtual void PlaySoundFile(const std::string& path) = 0;
  // Starts the program at `path` (a full path) with the parameter text, shown.
  virtual void StartProgram(const std::string& path, const std::string& parameters) = 0;
};

}  // namespace setup
