// What the core asks of Windows as a whole: the restart. Programs, windows, plug-ins and the
// environment are the Session's.
#pragma once

namespace setup {

class Shell {
 public:
  virtual ~Shell() = default;
  // Asks Windows to restart (not forced). On the NT family the process first enables its
  // shutdown privilege. The outcome is not reported: the caller goes on with its clean-up.
  virtual void RequestRestart() = 0;
};

}  // namespace setup
