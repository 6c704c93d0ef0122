// Programs, top-level windows, plug-in libraries and the environment on Win32.
#pragma once
#include <windows.h>

#include "platform/session.hpp"

namespace setup {

class Win32Session : public Session {
 public:
  int32_t RunProgram(const std::string& program, const std::string& arguments, bool hidden, bool wait) override;
  std::vector<TopWindow> TopLevelWindows() override;
  void PostClose(uintptr_t window) override;
  std::unique_ptr<PlugInEntry> LoadPlugIn(const std::string& path, bool& other_architecture) override;
  std::string ExpandEnvironment(const std::string& text) override;
};

// The stdcall progress callback every plug-in receives: reports to the sink of the entry-point
// call that is running, and answers 1 (go on) when none is.
unsigned char WINAPI PlugInProgressCallback(int32_t position, const char* text);

}  // namespace setup
