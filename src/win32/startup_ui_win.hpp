// The start-up windows on Win32: a borderless splash holding setup.bmp and the progress
// window (client area 385 x 89, white, caption and label from the message table).
#pragma once
#include <windows.h>

#include "platform/startup_ui.hpp"

namespace setup {

class Win32StartupUi : public StartupUi {
 public:
  ~Win32StartupUi() override;
  void ShowStartupWindows(const std::string& splash_picture) override;
  void SetProgress(int maximum, int position) override;
  void StepProgress() override;
  // Idempotent: closing twice does nothing the second time.
  void CloseStartupWindows() override;
  void ErrorBox(const std::string& text, bool owned) override;

  HWND InitWindow() const { return init_; }
  HWND SplashWindow() const { return splash_; }

 private:
  void Paint();
  HWND splash_ = nullptr;
  HWND init_ = nullptr;
  HWND progress_ = nullptr;
  HBITMAP picture_ = nullptr;
};

}  // namespace setup
