// The form view's keyboard manager. A form view's window is no dialog-class window, so the
// system's dialog manager reaches it through the message loop (FormViewDialogMessage) and asks
// it for the moves: DialogKeys answers WM_NEXTDLGCTL (Tab and mnemonic moves, a label passing
// the focus on) and keeps the focused control while the form is inactive. It knows windows
// only; the view tells it which window a label's mnemonic leads to. Enter and Esc reach the
// view as the IDOK and IDCANCEL commands, which its Default and Cancel buttons answer.
#pragma once
#include <windows.h>

#include <functional>
#include <optional>

namespace setup {

// The window property that marks a form view's top-level window.
inline constexpr char kFormViewProperty[] = "OrvFormView";

// Lets a form view handle keyboard navigation: call it for every message before
// TranslateMessage/DispatchMessage, and skip those two when it returns true.
bool FormViewDialogMessage(MSG& message);

class DialogKeys {
 public:
  // Where a mnemonic that lands on `target` leads: nullopt when `target` is no label, else
  // the control the label passes the focus to (nullptr for none).
  using LabelTarget = std::function<std::optional<HWND>(HWND target)>;

  // WM_NEXTDLGCTL sent to the form `form`.
  void NextControl(HWND form, WPARAM wparam, LPARAM lparam, const LabelTarget& label_target);
  // The form goes inactive: keeps the control that has the focus.
  void SaveFocus(HWND form);
  // Focus to the control that had it, else to `active` (the form's ActiveControl), else to
  // the first control in tab order.
  void RestoreFocus(HWND form, HWND active);
  void Forget() { saved_focus_ = nullptr; }

 private:
  HWND saved_focus_ = nullptr;
  bool skip_next_ = false;  // a label's mnemonic already placed the focus
};

}  // namespace setup
