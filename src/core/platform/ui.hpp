// What the core asks of the user interface outside dialogs: the stub's own error box and
// the window-message pump.
#pragma once
#include <string>

namespace setup {

// Something a waiting loop can block on until it has finished (a worker thread).
class Waitable {
 public:
  virtual ~Waitable() = default;
  virtual void Wait() = 0;
};

class Ui {
 public:
  virtual ~Ui() = default;
  // A message box without owner, with the error icon and an OK button.
  virtual void ErrorBox(const std::string& title, const std::string& text) = 0;
  // Processes one pending window message, or waits until one arrives when none is pending.
  virtual void ProcessOneMessage() = 0;
};

}  // namespace setup
