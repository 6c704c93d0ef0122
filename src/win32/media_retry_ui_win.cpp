#include "media_retry_ui_win.hpp"

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "support/message_table.hpp"
#include "window_text_win.hpp"

namespace setup {

namespace {

constexpr char kNameProp[] = "OrvComponent";  // the control's name, for test drivers

// A kFirstRadio starts a radio group and the kRadio entries after it join it, so their order in a
// spec decides which buttons exclude one another.
enum class Kind { kLabel, kWrappedLabel, kGroup, kEdit, kPassword, kRadio, kFirstRadio, kButton, kDefaultButton };

struct ControlSpec {
  const char* name;
  Kind kind;
  int x, y, width, height;
  // 0 creates the control without text.
  int text;  // message table line
  int id;    // command id of buttons, 0 otherwise
};

struct WindowSpec {
  int caption;
  int client_width, client_height;
  int note_top;  // where the closing note (and its information sign) begins
  std::vector<ControlSpec> controls;
};

// The controls in tab order, positions in pixels of the client area.
const WindowSpec kProxySpec = {
    msg::RetryDownloadCaption, 310, 290, 200,
    {{"Label1", Kind::kWrappedLabel, 48, 16, 241, 33, msg::RetryDownloadQuestion, 0},
     {"GroupBox1", Kind::kGroup, 16, 64, 273, 129, msg::ProxyGroup, 0},
     {"Label2", Kind::kLabel, 32, 88, 113, 13, msg::ProxyServer, 0},
     {"Server", Kind::kEdit, 32, 104, 113, 21, 0, 0},
     {"Label3", Kind::kLabel, 32, 136, 113, 13, msg::ProxyPort, 0},
     {"Port", Kind::kEdit, 32, 152, 113, 21, 0, 0},
     {"Label5", Kind::kLabel, 160, 88, 113, 13, msg::ProxyUser, 0},
     {"User", Kind::kEdit, 160, 104, 113, 21, 0, 0},
     {"Label6", Kind::kLabel, 160, 136, 113, 13, msg::ProxyPassword, 0},
     {"Password", Kind::kPassword, 160, 152, 113, 21, 0, 0},
     {"Label4", Kind::kWrappedLabel, 40, 200, 241, 41, msg::RetryDownloadNoNote, 0},
     {"BitBtn1", Kind::kDefaultButton, 136, 248, 75, 25, msg::Yes, IDYES},
     {"BitBtn2", Kind::kButton, 216, 248, 75, 25, msg::No, IDNO}}};

const WindowSpec kResumeSpec = {
    msg::RetryDownloadCaption, 387, 207, 128,
    {{"Label1", Kind::kWrappedLabel, 48, 16, 281, 33, msg::DownloadFailedCheckConnection, 0},
     {"Label2", Kind::kLabel, 16, 56, 281, 13, msg::WouldYouLike, 0},
     {"Resume", Kind::kFirstRadio, 16, 80, 201, 17, msg::ResumeDownload, 0},
     {"NewCopy", Kind::kRadio, 16, 96, 233, 17, msg::DownloadNewCopy, 0},
     {"Label4", Kind::kWrappedLabel, 40, 128, 337, 33, msg::RetryResumeCancelNote, 0},
     {"BitBtn1", Kind::kDefaultButton, 216, 168, 75, 25, msg::Ok, IDOK},
     {"BitBtn2", Kind::kButton, 296, 168, 75, 25, msg::Cancel, IDCANCEL}}};

const WindowSpec kExtractSpec = {
    msg::RetryExtractionCaption, 297, 200, 112,
    {{"Label1", Kind::kWrappedLabel, 48, 16, 241, 33, msg::RetryExtractionQuestion, 0},
     {"Download", Kind::kFirstRadio, 16, 64, 249, 17, msg::DownloadFreshCopy, 0},
     {"Extract", Kind::kRadio, 16, 80, 257, 17, msg::ExtractAgain, 0},
     {"Label4", Kind::kWrappedLabel, 40, 112, 249, 33, msg::RetryExtractionCancelNote, 0},
     {"BitBtn1", Kind::kDefaultButton, 128, 160, 75, 25, msg::Ok, IDOK},
     {"BitBtn2", Kind::kButton, 208, 160, 75, 25, msg::Cancel, IDCANCEL}}};

// One showing of a window: its spec, the values going in and out, and what it made.
struct Showing {
  const WindowSpec* spec = nullptr;
  // AskRetryWithProxy reads the results back by position, so the order set there must stay.
  std::vector<std::pair<std::string, std::string>> texts;  // edit name -> text, both ways
  std::string checked;  // the radio button selected at creation, then the one selected at the end
  HFONT font = nullptr;
  // Same order as spec->controls; Control and ReadBack pair the two by index.
  std::vector<HWND> controls;
  // Parallel to controls, with 0 where no atom could be made.
  std::vector<ATOM> atoms;
};

// Finds a window by its name in the spec. It needs the controls to exist already and gives nullptr
// for a name the spec does not hold.
HWND Control(const Showing& s, const char* name) {
  for (size_t i = 0; i < s.spec->controls.size(); ++i)
    if (std::string(s.spec->controls[i].name) == name) return s.controls[i];
  return nullptr;
}

void CreateControls(HWND window, Showing& s) {
  HDC dc = GetDC(window);
  // 8 points at the screen's density: at 96 dpi, 8 * 96 / 72 is 10.67, rounded to 11. The minus
  // sign asks for that character height instead of a cell height.
  const int height = -MulDiv(8, GetDeviceCaps(dc, LOGPIXELSY), 72);
  ReleaseDC(window, dc);
  s.font = CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "Tahoma");
  for (const ControlSpec& c : s.spec->controls) {
    const char* cls = "STATIC";
    DWORD style = WS_CHILD | WS_VISIBLE;
    DWORD ex_style = 0;
    switch (c.kind) {
      case Kind::kLabel: style |= SS_LEFTNOWORDWRAP; break;
      case Kind::kWrappedLabel: style |= SS_LEFT; break;
      case Kind::kGroup: cls = "BUTTON"; style |= BS_GROUPBOX; break;
      case Kind::kEdit:
      case Kind::kPassword:
        cls = "EDIT";
        style |= WS_TABSTOP | ES_AUTOHSCROLL | (c.kind == Kind::kPassword ? ES_PASSWORD : 0);
        ex_style = WS_EX_CLIENTEDGE;
        break;
      // WS_GROUP opens the group here; the next control with WS_GROUP, a push button in both specs
      // with radios, closes it.
      case Kind::kFirstRadio: cls = "BUTTON"; style |= BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP; break;
      case Kind::kRadio: cls = "BUTTON"; style |= BS_AUTORADIOBUTTON; break;
      case Kind::kButton: cls = "BUTTON"; style |= BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP; break;
      case Kind::kDefaultButton: cls = "BUTTON"; style |= BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP; break;
    }
    const std::string text = c.text ? Msg(c.text) : "";
    int height = c.height;
    if (c.kind == Kind::kWrappedLabel) {
      // A word-wrapped label grows to show all of its text (a translation may be longer).
      HDC measure = GetDC(window);
      // The text must be measured in the font the label will use, not in the device context's
      // default one. The old font goes back before the context is released.
      HGDIOBJ old = SelectObject(measure, s.font);
      RECT r{0, 0, c.width, 0};
      // DT_CALCRECT draws nothing: it keeps the width and moves r.bottom to the height the wrapped
      // text needs. The spec's height is the minimum, so a height of 33 stays for text needing 26
      // and becomes 39 for text needing 39.
      DrawTextA(measure, text.c_str(), -1, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
      SelectObject(measure, old);
      ReleaseDC(window, measure);
      height = std::max(height, static_cast<int>(r.bottom));
    }
    // For a child window the menu argument carries the control id, which comes back in WM_COMMAND.
    HWND w = CreateWindowExA(ex_style, cls, text.c_str(), style, c.x, c.y, c.width, height, window,
                             reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), GetModuleHandleA(nullptr), nullptr);
    SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(s.font), FALSE);
    // A window property holds one handle-sized value, so the name is kept as a global atom, which
    // another process can turn back into text.
    const ATOM atom = GlobalAddAtomA(c.name);
    if (atom) SetPropA(w, kNameProp, reinterpret_cast<HANDLE>(static_cast<uintptr_t>(atom)));
    // Stored even when it is 0, so that the indexes of atoms and controls stay in line.
    s.atoms.push_back(atom);
    s.controls.push_back(w);
  }
  // The starting values wait until the loop is done because Control looks windows up in the
  // finished list.
  for (const auto& [name, text] : s.texts) SetWindowTextA(Control(s, name.c_str()), text.c_str());
  if (!s.checked.empty()) SendMessageA(Control(s, s.checked.c_str()), BM_SETCHECK, BST_CHECKED, 0);
}

// Sizes the window to its client area and centres it on its owner (on the screen when it
// has none), kept inside the work area.
void Place(HWND window, const WindowSpec& spec) {
  // The rectangle grows outwards from the client area by caption and borders, so its left and top
  // may become negative; the differences give the outer size.
  RECT frame{0, 0, spec.client_width, spec.client_height};
  AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE)), FALSE,
                     static_cast<DWORD>(GetWindowLongPtrA(window, GWL_EXSTYLE)));
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  RECT around{};
  HWND owner = GetWindow(window, GW_OWNER);
  // A hidden owner counts as none, as does one whose rectangle cannot be read.
  if (!owner || !IsWindowVisible(owner) || !GetWindowRect(owner, &around))
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &around, 0);
  // For an owner from 100 to 900 and a window 320 wide this gives 100 + (800 - 320) / 2 = 340.
  int left = around.left + (around.right - around.left - width) / 2;
  int top = around.top + (around.bottom - around.top - height) / 2;
  RECT work{};
  SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
  // Right and bottom are corrected first, left and top last. A window larger than the work area
  // therefore keeps its top-left corner, with the caption, in view.
  if (left + width > work.right) left = work.right - width;
  if (top + height > work.bottom) top = work.bottom - height;
  if (left < work.left) left = work.left;
  if (top < work.top) top = work.top;
  SetWindowPos(window, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Must run while the controls still exist. If no radio button is checked, s.checked keeps the
// value it came in with.
void ReadBack(HWND window, Showing& s) {
  for (auto& [name, text] : s.texts) text = WindowText(Control(s, name.c_str()));
  for (size_t i = 0; i < s.spec->controls.size(); ++i) {
    const Kind k = s.spec->controls[i].kind;
    if ((k == Kind::kRadio || k == Kind::kFirstRadio) && SendMessageA(s.controls[i], BM_GETCHECK, 0, 0) == BST_CHECKED)
      s.checked = s.spec->controls[i].name;
  }
}

INT_PTR CALLBACK RetryProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  auto* s = reinterpret_cast<Showing*>(GetWindowLongPtrA(window, DWLP_USER));
  switch (message) {
    case WM_INITDIALOG: {
      s = reinterpret_cast<Showing*>(lparam);
      // Later messages find the Showing here. Until it is stored s is null, which is why painting
      // and destruction test it.
      SetWindowLongPtrA(window, DWLP_USER, lparam);
      SetWindowTextA(window, Msg(s->spec->caption).c_str());
      CreateControls(window, *s);
      Place(window, *s->spec);
      // The proxy window's default button is Yes; the other two specs have OK.
      SetFocus(GetDlgItem(window, s->spec == &kProxySpec ? IDYES : IDOK));
      return FALSE;  // the focus is set
    }
    case WM_PAINT: {
      if (!s) return FALSE;
      PAINTSTRUCT paint;
      HDC dc = BeginPaint(window, &paint);
      // The two signs are painted, not controls, so they are missing from the specs; the labels
      // beside them start further right to leave room.
      DrawIconEx(dc, 16, 16, LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_QUESTION)), 24, 24, 0, nullptr, DI_NORMAL);
      DrawIconEx(dc, 16, s->spec->note_top, LoadIconA(nullptr, reinterpret_cast<LPCSTR>(IDI_INFORMATION)), 17, 17,
                 0, nullptr, DI_NORMAL);
      EndPaint(window, &paint);
      return TRUE;
    }
    case WM_COMMAND: {
      const int id = LOWORD(wparam);
      // The dialog manager sends IDCANCEL for Esc and the close box even when the window has no
      // Cancel button, as in the proxy window.
      if (id == IDOK || id == IDCANCEL || id == IDYES || id == IDNO) {
        ReadBack(window, *s);
        EndDialog(window, id);
        return TRUE;
      }
      return FALSE;
    }
    case WM_DESTROY:
      if (s) {
        // A parent gets WM_DESTROY before its children are destroyed, so the properties can still
        // be removed here. Global atoms are counted by the system and outlive the window unless
        // deleted.
        for (size_t i = 0; i < s->controls.size(); ++i) {
          RemovePropA(s->controls[i], kNameProp);
          if (s->atoms[i]) GlobalDeleteAtom(s->atoms[i]);
        }
        if (s->font) DeleteObject(s->font);
        s->font = nullptr;
      }
      return FALSE;
    default:
      return FALSE;
  }
}

// Shows the window modally and gives the id of the button that ended it (IDCANCEL for the
// close box and Esc), 0 when the window could not be shown.
int ShowModal(uintptr_t owner, Showing& s) {
  // A dialog template without controls: the window procedure creates them in pixels.
  struct alignas(4) Template {
    // The three words must follow the DLGTEMPLATE directly; as zeros they mean no menu, the
    // standard dialog class and an empty title. The template must start on a 4-byte boundary. Its
    // size stays zero because Place sets the real one.
    DLGTEMPLATE dialog;
    WORD menu, window_class, title;
  } t{};
  t.dialog.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
  t.dialog.dwExtendedStyle = WS_EX_DLGMODALFRAME;
  const INT_PTR result = DialogBoxIndirectParamA(GetModuleHandleA(nullptr), &t.dialog,
                                                 reinterpret_cast<HWND>(owner), RetryProc, reinterpret_cast<LPARAM>(&s));
  // DialogBoxIndirectParamA gives -1 on failure and 0 for an invalid owner; both become 0, which
  // is no button's id.
  return result <= 0 ? 0 : static_cast<int>(result);
}

}  // namespace

bool Win32MediaRetryUi::AskRetryDownload(uintptr_t owner, bool& resume) {
  Showing s;
  s.spec = &kResumeSpec;
  s.checked = "Resume";
  if (ShowModal(owner, s) != IDOK) return false;
  // Resuming is the answer unless NewCopy was selected. The caller's variable is left alone when
  // the window ends without OK.
  resume = s.checked != "NewCopy";
  return true;
}

bool Win32MediaRetryUi::AskRetryWithProxy(uintptr_t owner, ProxySettings& proxy) {
  Showing s;
  s.spec = &kProxySpec;
  s.texts = {{"Server", proxy.server}, {"Port", proxy.port}, {"User", proxy.user}, {"Password", proxy.password}};
  const int answer = ShowModal(owner, s);
  if (answer == IDNO || answer == 0) return false;
  proxy.server = s.texts[0].second;
  proxy.port = s.texts[1].second;
  proxy.user = s.texts[2].second;
  proxy.password = s.texts[3].second;
  // Wipes this copy of the password before its memory is freed; unlike a plain memset, the call is
  // not optimized away. The copy in proxy remains.
  SecureZeroMemory(s.texts[3].second.data(), s.texts[3].second.size());
  return true;
}

bool Win32MediaRetryUi::AskRetryExtraction(uintptr_t owner, bool& fresh_download) {
  Showing s;
  s.spec = &kExtractSpec;
  s.checked = "Download";
  if (ShowModal(owner, s) != IDOK) return false;
  // Same pattern as AskRetryDownload: the preselected choice holds unless the other one was
  // picked, and without OK nothing is written.
  fresh_download = s.checked != "Extract";
  return true;
}

}  // namespace setup
