// The keyboard manager's moves, over windows alone.
#include "form_view/dialog_keys_win.hpp"

namespace setup {

namespace {

// An edit that takes the focus shows its text selected, as the dialog manager does.
void SelectAllOfAnEdit(HWND w) {
  if (SendMessageA(w, WM_GETDLGCODE, 0, 0) & DLGC_HASSETSEL) SendMessageA(w, EM_SETSEL, 0, -1);
}

}  // namespace

bool FormViewDialogMessage(MSG& message) {
  if (!message.hwnd) return false;
  HWND root = GetAncestor(message.hwnd, GA_ROOT);
  if (!root || !GetPropA(root, kFormViewProperty)) return false;
  // The dialog manager translates and dispatches every message it is given.
  return IsDialogMessageA(root, &message) != FALSE;
}

void DialogKeys::NextControl(HWND form, WPARAM wparam, LPARAM lparam, const LabelTarget& label_target) {
  HWND target = nullptr;
  if (LOWORD(lparam)) {
    target = reinterpret_cast<HWND>(wparam);
    // A label passes the focus on; the dialog manager's following "next" step is then not
    // taken.
    if (const std::optional<HWND> passed = label_target(target)) {
      target = *passed;
      skip_next_ = target != nullptr;
    }
  } else {
    if (skip_next_) {
      skip_next_ = false;
      return;
    }
    target = GetNextDlgTabItem(form, GetFocus(), wparam != 0);
  }
  if (target) {
    SetFocus(target);
    SelectAllOfAnEdit(target);
  }
}

void DialogKeys::SaveFocus(HWND form) {
  HWND focus = GetFocus();
  if (focus && IsChild(form, focus)) saved_focus_ = focus;
}

void DialogKeys::RestoreFocus(HWND form, HWND active) {
  HWND target = saved_focus_ && IsWindow(saved_focus_) && IsWindowVisible(saved_focus_) ? saved_focus_ : nullptr;
  if (!target) target = active;
  if (!target) target = GetNextDlgTabItem(form, nullptr, FALSE);
  if (!target) return;
  SetFocus(target);
  if (target != saved_focus_) SelectAllOfAnEdit(target);
}

}  // namespace setup
