#include "form_view_win.hpp"

namespace setup {

bool FormViewDialogMessage(MSG& message) {
  if (!message.hwnd) return false;
  HWND root = GetAncestor(message.hwnd, GA_ROOT);
  if (!root || !GetPropA(root, kFormViewProperty)) return false;
  // The dialog manager translates and dispatches every message it is given.
  return IsDialogMessageA(root, &message) != FALSE;
}

}  // namespace setup
