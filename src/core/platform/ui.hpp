// What the core asks of the user interface outside dialogs: the stub's own message boxes,
// the folder prompt and the window-message pump.
#pragma once
#include <cstdint>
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
  // A message box with the error icon and an OK button, owned by `owner` (a window handle,
  // 0 for none).
  virtual void ErrorBox(const std::string& title, const std::string& text, uintptr_t owner = 0) = 0;
  // The system's folder-browse dialog with `caption`; false when the user cancels it.
  virtual bool BrowseForFolder(const std::string& caption, uintptr_t owner, std::string& folder) = 0;
  // Processes one pending window message, or waits until one arrives when none is pending.
  virtual void ProcessOneMessage() = 0;
  // Called by a worker thread as it ends: wakes a ProcessOneMessage that is waiting.
  virtual void WakeWaitingLoop() = 0;
};

}  // namespace setup
