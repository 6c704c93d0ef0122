// The Win32 shell pieces the script engine uses: asking for a restart.
#pragma once
#include <windows.h>

#include "platform/shell.hpp"

namespace setup {

class Win32Shell : public Shell {
 public:
  void RequestRestart() override;
};

}  // namespace setup
