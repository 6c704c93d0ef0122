#include "platform_win.hpp"

namespace setup {

void Win32Ui::ErrorBox(const std::string& title, const std::string& text) {
  MessageBoxA(nullptr, text.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
}

void Win32Ui::ProcessOneMessage() {
  MSG message;
  if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  } else {
    WaitMessage();
  }
}

}  // namespace setup
