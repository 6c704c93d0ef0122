// The HTML viewer control: a window class of our own that shows a page read and laid out
// by core/html, paints it (fonts, colours, pictures through the system's picture loader,
// rules, lists and tables), scrolls it vertically and follows the mouse over its links.
//
// It reports to its parent window through WM_NOTIFY: a clicked link (kHtmlLinkClick, the
// parent answers non-zero when it handled the click; otherwise the viewer follows a link to
// a local page itself and ignores what it cannot follow) and, once after a page was loaded,
// the page's meta refresh (kHtmlMetaRefresh). Its window text is the full path of the file
// shown ("" for a document loaded from text).
#pragma once
#include <windows.h>

#include <commctrl.h>

#include <string>

#include "platform/dialog_view.hpp"

namespace setup {

inline constexpr char kHtmlViewerClass[] = "OrvHtmlViewer";

// Notification codes (WM_NOTIFY) of the viewer.
constexpr UINT kHtmlLinkClick = 0x0F00u - 1;    // HtmlLinkNotify
constexpr UINT kHtmlMetaRefresh = 0x0F00u - 2;  // HtmlRefreshNotify

struct HtmlLinkNotify {
  NMHDR header;
  const char* link;  // as the page writes it
};
struct HtmlRefreshNotify {
  NMHDR header;
  int delay;        // seconds
  const char* url;  // as the page writes it
};

// Registers the window class (once).
void RegisterHtmlViewerClass();

// The viewer of a window of kHtmlViewerClass, nullptr for any other window.
HtmlViewer* HtmlViewerOf(HWND window);

}  // namespace setup
