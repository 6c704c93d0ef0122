// The Windows dialog view of the dialog runtime: each dialog becomes a Win32FormView, and
// the control state that published properties do not hold (list selections, check marks,
// folders, tree nodes) is carried between the model and the windows in both directions.
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "form_view_win.hpp"
#include "platform/dialog_view.hpp"
#include "platform/ui.hpp"

namespace setup {

class Win32DialogView : public DialogView {
 public:
  // `ui` provides the shell's folder browser.
  explicit Win32DialogView(Ui& ui);
  ~Win32DialogView() override;

  // Throws std::runtime_error when the window cannot be created.
  uintptr_t Create(forms::FormModel& form, DialogEvents& events) override;
  void Destroy(uintptr_t window) override;
  void Show(uintptr_t window) override;
  void Hide(uintptr_t window) override;
  void HideWindow(uintptr_t window) override;
  void LockDrawing(uintptr_t window) override;
  void CenterOnScreen(uintptr_t window) override;
  void MoveTo(uintptr_t window, int left, int top) override;
  Rect Position(uintptr_t window) override;
  void Update(forms::FormModel& form, size_t component) override;
  int ShowMessageBox(const std::string& text, const std::string& caption, uint32_t type, uintptr_t owner) override;
  bool BrowseForFolder(std::string& folder) override;
  int PopupFeatureMenu(uintptr_t window) override;
  HtmlViewer* Html(forms::FormModel& form, size_t component) override;
  // A thread timer of the program (no window of its own), so that it outlives no dialog: a
  // dialog destroyed before it fires is simply not found then.
  void StartMetaTimer(uintptr_t window, uint32_t milliseconds) override;
  void StopMetaTimer() override;

  // The form view of a window created here, nullptr for any other.
  Win32FormView* ViewOf(uintptr_t window);

 private:
  struct Dialog;
  static void CALLBACK MetaTimerFired(HWND, UINT, UINT_PTR, DWORD);
  Ui& ui_;
  UINT_PTR meta_timer_ = 0;
  uintptr_t meta_window_ = 0;
  std::map<uintptr_t, std::unique_ptr<Dialog>> dialogs_;
};

}  // namespace setup
