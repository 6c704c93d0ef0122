#include "ui_win.hpp"

#include <shlobj.h>

#include "form_view/dialog_keys_win.hpp"
#include "support/message_table.hpp"
#include "support/system_path.hpp"
#include "system_path_win.hpp"

namespace setup {

Win32Ui::Win32Ui() : thread_id_(GetCurrentThreadId()) {}

void Win32Ui::ErrorBox(const std::string& title, const std::string& text, uintptr_t owner) {
  MessageBoxA(reinterpret_cast<HWND>(owner), text.c_str(), title.c_str(), MB_OK | MB_ICONERROR);
}

// The chosen folder is taken in its ANSI form like every path the system gives; one without
// such a form is refused with its message and the picker opens again.
bool Win32Ui::BrowseForFolder(const std::string& caption, uintptr_t owner, std::string& folder) {
  for (;;) {
    BROWSEINFOA info{};
    char display[MAX_PATH] = {};
    info.hwndOwner = reinterpret_cast<HWND>(owner);
    info.pszDisplayName = display;
    info.lpszTitle = caption.c_str();
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    LPITEMIDLIST items = SHBrowseForFolderA(&info);
    if (!items) return false;
    wchar_t path[MAX_PATH] = {};
    const bool ok = SHGetPathFromIDListW(items, path) != 0;
    CoTaskMemFree(items);
    try {
      folder = ok ? AnsiPathOf(WideText(path), "folder") : "";
      return true;
    } catch (const UnusablePathError& e) {
      ErrorBox(kErrorBoxTitle, e.what(), owner);
    }
  }
}

void Win32Ui::ProcessOneMessage() {
  MSG message;
  if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
    // Keyboard navigation of a displayed dialog (Tab, Enter, Esc, mnemonics).
    if (FormViewDialogMessage(message)) return;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  } else {
    WaitMessage();
  }
}

void Win32Ui::WakeWaitingLoop() { PostThreadMessageA(thread_id_, WM_NULL, 0, 0); }

}  // namespace setup
