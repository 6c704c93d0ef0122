// The Win32 user-interface pieces the script engine uses: error boxes, the folder browser
// and the waiting loop workers wake.
#pragma once
#include <windows.h>

#include "platform/ui.hpp"

namespace setup {

class Win32Ui : public Ui {
 public:
  // Remembers the calling thread as the one whose waiting loop workers wake.
  Win32Ui();
  void ErrorBox(const std::string& title, const std::string& text, uintptr_t owner) override;
  bool BrowseForFolder(const std::string& caption, uintptr_t owner, std::string& folder) override;
  void ProcessOneMessage() override;
  void WakeWaitingLoop() override;

 private:
  DWORD thread_id_;
};

}  // namespace setup
