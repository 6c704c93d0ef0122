// Programs, top-level windows, plug-in libraries and the environment on Win32.
#pragma once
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

}  // namespace setup
