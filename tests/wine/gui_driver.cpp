// A driver for GUI tests, built for Windows and run under Wine beside the program it drives.
// It finds a visible top-level window by its title and works its controls. A control is
// named by its component name (the form view keeps it on the control's window), else by its
// text, else as CLASS#N (the N-th control of that class, from 1).
//   gui_driver windows                       the visible top-level windows: title, class, rectangle
//   gui_driver wait TITLE [SECONDS]          waits for the window (exit 1 when it does not come)
//   gui_driver gone TITLE [SECONDS]          waits until the window is hidden or gone
//   gui_driver list TITLE                    one line per control, tab-separated: name, class,
//                                            "left top width height" in the window's client
//                                            area, enabled|disabled, state, text
//   gui_driver window TITLE                  "left top width height client_width client_height"
//   gui_driver text TITLE CONTROL            the control's text
//   gui_driver click TITLE CONTROL [X Y]     a left click in the control's middle, or at X,Y of its
//                                            client area
//   gui_driver type TITLE CONTROL TEXT       replaces the edit's text by typing TEXT
//   gui_driver choose TITLE CONTROL ITEM     selects ITEM in a list box or combo box (else the
//                                            first item that begins with ITEM: "z:" for a
//                                            drive shown with its label)
//   gui_driver keys TITLE KEY...             keyboard input to the window: Tab, Shift+Tab, Enter,
//                                            Esc, Space, Up, Down, Alt+F4, Alt+LETTER
//   gui_driver focus TITLE                   the name of the control with the keyboard focus
//   gui_driver close TITLE                   asks the window to close (as its close box does)
//   gui_driver screenshot TITLE FILE.bmp     the window as it is on the screen, 24-bit BMP
//   gui_driver click-icon TITLE TREE NODE    moves the mouse onto the icon of the tree view's node
//                                            with that text and clicks there; prints the point in
//                                            the tree's client area
//   gui_driver menu TITLE KEY [FILE.bmp]     waits for the program's pop-up menu, takes a
//                                            screenshot of the window and the menu together
//                                            when asked, then types KEY (an item's underlined
//                                            letter) into the menu and waits for it to close
//   gui_driver history TITLE TEXT BAR READY [SECONDS [PREFIX ABOVE FILE.bmp]]
//                                            watches the window from inside (no process start
//                                            between two looks) until it is hidden or gone, and
//                                            prints one line for each state of control TEXT and
//                                            progress bar BAR it shows: milliseconds since the
//                                            watching began, the bar's position and the text,
//                                            tab-separated. The file READY is made once the
//                                            window is found and the watching begins. With
//                                            PREFIX ABOVE FILE.bmp, the screenshot is taken the
//                                            first time the text begins with PREFIX while the
//                                            bar is past ABOVE. Exit 1 when the window is still
//                                            shown after SECONDS (default 60)
// Exit codes: 0 done, 1 window or control not found, 2 wrong use.
#include <windows.h>
#include <commctrl.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// The first visible top-level window with the title, in Z order: a setup keeps the hidden
// pages of its wizard, which may carry the same title.
struct TitleSearch {
  const char* title;
  HWND found;
};
BOOL CALLBACK MatchTitle(HWND w, LPARAM data) {
  auto* search = reinterpret_cast<TitleSearch*>(data);
  char text[512] = {};
  if (!IsWindowVisible(w) || !GetWindowTextA(w, text, sizeof text) || std::strcmp(text, search->title) != 0) return TRUE;
  search->found = w;
  return FALSE;
}

HWND FindTop(const char* title, int seconds) {
  for (int i = 0; i <= seconds * 20; ++i) {
    TitleSearch search{title, nullptr};
    EnumWindows(MatchTitle, reinterpret_cast<LPARAM>(&search));
    if (search.found) return search.found;
    if (i < seconds * 20) Sleep(50);
  }
  return nullptr;
}

std::string Text(HWND w) {
  char buffer[4096] = {};
  SendMessageTimeoutA(w, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG, 2000, nullptr);
  return buffer;
}

std::string ClassOf(HWND w) {
  char cls[128] = {};
  GetClassNameA(w, cls, sizeof cls);
  return cls;
}

std::string ComponentName(HWND w) {
  const auto atom = static_cast<ATOM>(reinterpret_cast<uintptr_t>(GetPropA(w, "OrvComponent")));
  char name[256] = {};
  if (atom) GlobalGetAtomNameA(atom, name, sizeof name);
  return name;
}

struct Found {
  std::vector<HWND> all;
};
BOOL CALLBACK Collect(HWND w, LPARAM data) {
  reinterpret_cast<Found*>(data)->all.push_back(w);
  return TRUE;
}
// Every descendant of a window, parents before their children.
std::vector<HWND> Controls(HWND top) {
  Found found;
  EnumChildWindows(top, Collect, reinterpret_cast<LPARAM>(&found));
  return found.all;
}

HWND FindControl(HWND top, const std::string& what) {
  const std::vector<HWND> all = Controls(top);
  for (HWND w : all)
    if (ComponentName(w) == what) return w;
  for (HWND w : all)
    if (Text(w) == what) return w;
  const size_t hash = what.find('#');
  if (hash != std::string::npos) {
    const std::string cls = what.substr(0, hash);
    int n = std::atoi(what.c_str() + hash + 1);
    for (HWND w : all)
      if (_stricmp(ClassOf(w).c_str(), cls.c_str()) == 0 && --n == 0) return w;
  }
  return nullptr;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

std::string State(HWND w) {
  const std::string cls = Lower(ClassOf(w));
  const LONG style = GetWindowLongA(w, GWL_STYLE);
  if (cls == "button") {
    const LONG type = style & BS_TYPEMASK;
    if (type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON ||
        type == BS_3STATE || type == BS_AUTO3STATE)
      return SendMessageA(w, BM_GETCHECK, 0, 0) == BST_CHECKED ? "checked" : "unchecked";
    if (type == BS_DEFPUSHBUTTON) return "default";
    return "-";
  }
  if (cls == "listbox") return "selected=" + std::to_string(SendMessageA(w, LB_GETCURSEL, 0, 0));
  if (cls == "combobox") return "selected=" + std::to_string(SendMessageA(w, CB_GETCURSEL, 0, 0));
  if (cls == "msctls_trackbar32") return "position=" + std::to_string(SendMessageA(w, TBM_GETPOS, 0, 0));
  if (cls == "msctls_progress32") return "position=" + std::to_string(SendMessageA(w, PBM_GETPOS, 0, 0));
  if (cls == "msctls_updown32") return "position=" + std::to_string(SendMessageA(w, UDM_GETPOS32, 0, 0));
  return "-";
}

RECT ClientRectIn(HWND top, HWND w) {
  RECT r;
  GetWindowRect(w, &r);
  MapWindowPoints(nullptr, top, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

std::string OneLine(std::string s) {
  for (char& c : s)
    if (c == '\r' || c == '\n' || c == '\t') c = ' ';
  return s;
}

void Foreground(HWND top) {
  SetForegroundWindow(top);
  for (int i = 0; i < 40 && GetForegroundWindow() != top; ++i) Sleep(25);
  Sleep(100);
}

void Key(WORD vk, bool up) {
  INPUT in{};
  in.type = INPUT_KEYBOARD;
  in.ki.wVk = vk;
  in.ki.wScan = static_cast<WORD>(MapVirtualKeyA(vk, MAPVK_VK_TO_VSC));
  in.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
  SendInput(1, &in, sizeof in);
  Sleep(30);
}

// Presses a key with its modifiers, e.g. "Shift+Tab", "Alt+N", "Enter".
bool Press(const std::string& chord) {
  std::vector<WORD> modifiers;
  std::string key = chord;
  for (size_t plus; (plus = key.find('+')) != std::string::npos && plus + 1 < key.size();) {
    const std::string m = Lower(key.substr(0, plus));
    if (m == "shift") modifiers.push_back(VK_SHIFT);
    else if (m == "alt") modifiers.push_back(VK_MENU);
    else if (m == "ctrl") modifiers.push_back(VK_CONTROL);
    else return false;
    key = key.substr(plus + 1);
  }
  const std::string k = Lower(key);
  WORD vk = 0;
  if (k == "tab") vk = VK_TAB;
  else if (k == "enter") vk = VK_RETURN;
  else if (k == "esc") vk = VK_ESCAPE;
  else if (k == "space") vk = VK_SPACE;
  else if (k == "up") vk = VK_UP;
  else if (k == "down") vk = VK_DOWN;
  else if (k == "left") vk = VK_LEFT;
  else if (k == "right") vk = VK_RIGHT;
  else if (k == "f4") vk = VK_F4;
  else if (k.size() == 1 && std::isalnum(static_cast<unsigned char>(k[0])))
    vk = static_cast<WORD>(std::toupper(static_cast<unsigned char>(k[0])));
  else return false;
  for (WORD m : modifiers) Key(m, false);
  Key(vk, false);
  Key(vk, true);
  for (auto m = modifiers.rbegin(); m != modifiers.rend(); ++m) Key(*m, true);
  return true;
}

// A press and release in the middle of the control, posted like the mouse's own messages,
// so that a control that waits for the release in a loop of its own (a tree view's drag
// detection) finds it in its queue.
void ClickAt(HWND w, int x = -1, int y = -1) {
  RECT r;
  GetClientRect(w, &r);
  const LPARAM at = MAKELPARAM(x >= 0 ? x : r.right / 2, y >= 0 ? y : r.bottom / 2);
  PostMessageA(w, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageA(w, WM_LBUTTONUP, 0, at);
  Sleep(300);
}

bool Grab(RECT r, const char* file);

// False when the window goes before it could be taken.
bool Screenshot(HWND top, const char* file, int settle_ms = 300) {
  Foreground(top);
  RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW | RDW_FRAME);
  Sleep(settle_ms);
  RECT r;
  if (!GetWindowRect(top, &r) || r.right <= r.left || r.bottom <= r.top) {
    std::fprintf(stderr, "the window went before its screenshot\n");
    return false;
  }
  return Grab(r, file);
}

// What is on the screen in that rectangle, as a 24-bit BMP file.
bool Grab(RECT r, const char* file) {
  const int w = r.right - r.left, h = r.bottom - r.top;
  HDC screen = GetDC(nullptr);
  HDC memory = CreateCompatibleDC(screen);
  HBITMAP bitmap = CreateCompatibleBitmap(screen, w, h);
  HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
  SelectObject(memory, old);
  BITMAPINFOHEADER info{};
  info.biSize = sizeof info;
  info.biWidth = w;
  info.biHeight = h;  // bottom-up, as BMP files store rows
  info.biPlanes = 1;
  info.biBitCount = 24;
  info.biCompression = BI_RGB;
  const int stride = (w * 3 + 3) & ~3;
  std::vector<char> pixels(static_cast<size_t>(stride) * h);
  GetDIBits(memory, bitmap, 0, static_cast<UINT>(h), pixels.data(), reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  ReleaseDC(nullptr, screen);
  BITMAPFILEHEADER header{};
  header.bfType = 0x4D42;
  header.bfOffBits = sizeof header + sizeof info;
  header.bfSize = header.bfOffBits + static_cast<DWORD>(pixels.size());
  FILE* out = std::fopen(file, "wb");
  if (!out) return false;
  std::fwrite(&header, sizeof header, 1, out);
  std::fwrite(&info, sizeof info, 1, out);
  std::fwrite(pixels.data(), 1, pixels.size(), out);
  return std::fclose(out) == 0;
}

// Memory in the process that owns a window, for the messages whose parameter points at
// memory (tree-view messages are not carried between processes).
class Remote {
 public:
  Remote(HWND w, size_t size) {
    DWORD pid = 0;
    GetWindowThreadProcessId(w, &pid);
    process_ = OpenProcess(PROCESS_VM_OPERATION | PROCESS_VM_READ | PROCESS_VM_WRITE, FALSE, pid);
    at_ = process_ ? VirtualAllocEx(process_, nullptr, size, MEM_COMMIT, PAGE_READWRITE) : nullptr;
  }
  ~Remote() {
    if (at_) VirtualFreeEx(process_, at_, 0, MEM_RELEASE);
    if (process_) CloseHandle(process_);
  }
  bool Ok() const { return at_ != nullptr; }
  char* At(size_t offset = 0) const { return static_cast<char*>(at_) + offset; }
  void Write(const void* data, size_t size, size_t offset = 0) {
    WriteProcessMemory(process_, At(offset), data, size, nullptr);
  }
  void Read(void* data, size_t size, size_t offset = 0) { ReadProcessMemory(process_, At(offset), data, size, nullptr); }

 private:
  HANDLE process_ = nullptr;
  void* at_ = nullptr;
};

std::string TreeItemText(HWND tree, HTREEITEM item) {
  Remote remote(tree, sizeof(TVITEMA) + 260);
  if (!remote.Ok()) return "";
  TVITEMA tv{};
  tv.mask = TVIF_TEXT;
  tv.hItem = item;
  tv.pszText = remote.At(sizeof tv);
  tv.cchTextMax = 260;
  remote.Write(&tv, sizeof tv);
  SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(remote.At()));
  char text[261] = {};
  remote.Read(text, 260, sizeof tv);
  return text;
}

// The first node with that text, depth first.
HTREEITEM FindTreeItem(HWND tree, HTREEITEM item, const std::string& text) {
  for (; item; item = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)))) {
    if (TreeItemText(tree, item) == text) return item;
    const auto child = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
    if (HTREEITEM found = FindTreeItem(tree, child, text)) return found;
  }
  return nullptr;
}

UINT TreeHitFlags(HWND tree, int x, int y, HTREEITEM& item) {
  Remote remote(tree, sizeof(TVHITTESTINFO));
  TVHITTESTINFO hit{};
  hit.pt = {x, y};
  remote.Write(&hit, sizeof hit);
  item = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(remote.At())));
  remote.Read(&hit, sizeof hit);
  return hit.flags;
}

// The middle of a node's icon in the tree's client area; false when it shows none.
bool TreeIconPoint(HWND tree, HTREEITEM item, POINT& at) {
  Remote remote(tree, sizeof(RECT));
  RECT label{};
  *reinterpret_cast<HTREEITEM*>(&label) = item;
  remote.Write(&label, sizeof label);
  if (!SendMessageA(tree, TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(remote.At()))) return false;
  remote.Read(&label, sizeof label);
  const int y = (label.top + label.bottom) / 2;
  int right = -1, left = -1;
  for (int x = label.left - 1; x >= 0; --x) {
    HTREEITEM hit = nullptr;
    const bool on_icon = (TreeHitFlags(tree, x, y, hit) & TVHT_ONITEMICON) && hit == item;
    if (on_icon && right < 0) right = x;
    if (on_icon) left = x;
    if (!on_icon && right >= 0) break;
  }
  if (right < 0) return false;
  at = {(left + right) / 2, y};
  return true;
}

struct MenuSearch {
  HWND found = nullptr;
};
BOOL CALLBACK MatchMenu(HWND w, LPARAM data) {
  if (!IsWindowVisible(w) || ClassOf(w) != "#32768") return TRUE;
  reinterpret_cast<MenuSearch*>(data)->found = w;
  return FALSE;
}
HWND FindMenuWindow(int seconds) {
  for (int i = 0; i <= seconds * 20; ++i) {
    MenuSearch search;
    EnumWindows(MatchMenu, reinterpret_cast<LPARAM>(&search));
    if (search.found) return search.found;
    Sleep(50);
  }
  return nullptr;
}

}  // namespace

BOOL CALLBACK PrintTop(HWND w, LPARAM) {
  if (IsWindowVisible(w)) {
    RECT r;
    GetWindowRect(w, &r);
    std::printf("%s\t%s\t%ld %ld %ld %ld\n", Text(w).c_str(), ClassOf(w).c_str(), r.left, r.top, r.right - r.left,
                r.bottom - r.top);
  }
  return TRUE;
}

int main(int argc, char** argv) {
  if (argc == 2 && std::string(argv[1]) == "windows") return EnumWindows(PrintTop, 0) ? 0 : 1;
  if (argc < 3) return 2;
  const std::string command = argv[1];
  const char* title = argv[2];
  if (command == "wait") {
    return FindTop(title, argc >= 4 ? std::atoi(argv[3]) : 20) ? 0 : 1;
  }
  if (command == "gone") {
    const int seconds = argc >= 4 ? std::atoi(argv[3]) : 20;
    for (int i = 0; i <= seconds * 20; ++i) {
      if (!FindTop(title, 0)) return 0;
      Sleep(50);
    }
    return 1;
  }
  HWND top = FindTop(title, 10);
  if (!top) {
    std::fprintf(stderr, "no visible window titled '%s'\n", title);
    return 1;
  }
  if (command == "list") {
    for (HWND w : Controls(top)) {
      const RECT r = ClientRectIn(top, w);
      std::printf("%s\t%s\t%ld %ld %ld %ld\t%s\t%s\t%s\n", ComponentName(w).c_str(), ClassOf(w).c_str(), r.left, r.top,
                  r.right - r.left, r.bottom - r.top, IsWindowEnabled(w) ? "enabled" : "disabled", State(w).c_str(),
                  OneLine(Text(w)).c_str());
    }
    return 0;
  }
  if (command == "window") {
    RECT r, c;
    GetWindowRect(top, &r);
    GetClientRect(top, &c);
    std::printf("%ld %ld %ld %ld %ld %ld\n", r.left, r.top, r.right - r.left, r.bottom - r.top, c.right, c.bottom);
    return 0;
  }
  if (command == "focus") {
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(top, nullptr), &info);
    const std::string name = info.hwndFocus ? ComponentName(info.hwndFocus) : "";
    std::printf("%s\n", name.empty() && info.hwndFocus ? ClassOf(info.hwndFocus).c_str() : name.c_str());
    return 0;
  }
  if (command == "keys") {
    Foreground(top);
    for (int i = 3; i < argc; ++i) {
      if (!Press(argv[i])) {
        std::fprintf(stderr, "unknown key '%s'\n", argv[i]);
        return 2;
      }
      Sleep(150);
    }
    Sleep(200);
    return 0;
  }
  if (command == "close") {
    PostMessageA(top, WM_SYSCOMMAND, SC_CLOSE, 0);
    Sleep(300);
    return 0;
  }
  if (command == "screenshot" && argc >= 4) return Screenshot(top, argv[3]) ? 0 : 1;
  if (command == "menu" && argc >= 4) {
    HWND menu = FindMenuWindow(10);
    if (!menu) {
      std::fprintf(stderr, "no pop-up menu\n");
      return 1;
    }
    Sleep(300);  // drawn
    if (argc >= 5) {
      RECT a, b, both;
      GetWindowRect(top, &a);
      GetWindowRect(menu, &b);
      UnionRect(&both, &a, &b);
      if (!Grab(both, argv[4])) return 1;
    }
    PostMessageA(menu, WM_CHAR, static_cast<unsigned char>(argv[3][0]), 1);
    for (int i = 0; i < 100 && IsWindowVisible(menu); ++i) Sleep(50);
    Sleep(200);
    return IsWindowVisible(menu) ? 1 : 0;
  }
  if (command == "history" && argc >= 6) {
    const DWORD begin = GetTickCount();
    const DWORD limit = 1000u * static_cast<DWORD>(argc >= 7 ? std::atoi(argv[6]) : 60);
    const bool shot = argc >= 10;
    HANDLE ready = CreateFileA(argv[5], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (ready == INVALID_HANDLE_VALUE) return 1;
    CloseHandle(ready);
    std::string shown;
    LRESULT shown_at = -2;
    bool taken = false;
    while (IsWindow(top) && IsWindowVisible(top)) {
      if (GetTickCount() - begin > limit) return 1;
      HWND label = FindControl(top, argv[3]), bar = FindControl(top, argv[4]);
      const std::string text = label ? OneLine(Text(label)) : "";
      const LRESULT at = bar ? SendMessageA(bar, PBM_GETPOS, 0, 0) : -1;
      if (text != shown || at != shown_at) {
        shown = text;
        shown_at = at;
        std::printf("%lu\t%ld\t%s\n", static_cast<unsigned long>(GetTickCount() - begin), static_cast<long>(at),
                    text.c_str());
        std::fflush(stdout);
        if (shot && !taken && text.rfind(argv[7], 0) == 0 && at > std::atoi(argv[8]))
          taken = Screenshot(top, argv[9], 50);
      }
      Sleep(10);
    }
    return 0;
  }

  if (argc < 4) return 2;
  HWND control = FindControl(top, argv[3]);
  if (!control) {
    std::fprintf(stderr, "no control '%s' in '%s'\n", argv[3], title);
    return 1;
  }
  const std::string cls = Lower(ClassOf(control));
  if (command == "text") {
    std::printf("%s\n", Text(control).c_str());
    return 0;
  }
  if (command == "click") {
    if (argc >= 6) ClickAt(control, std::atoi(argv[4]), std::atoi(argv[5]));
    else if (cls == "button") SendMessageA(control, BM_CLICK, 0, 0);
    else ClickAt(control);
    Sleep(100);
    return 0;
  }
  if (command == "click-icon" && argc >= 5) {
    const auto root = reinterpret_cast<HTREEITEM>(SendMessageA(control, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    HTREEITEM item = FindTreeItem(control, root, argv[4]);
    POINT at{};
    if (!item || !TreeIconPoint(control, item, at)) {
      std::fprintf(stderr, "no node '%s' with an icon in '%s'\n", argv[4], argv[3]);
      return 1;
    }
    std::printf("%ld %ld\n", at.x, at.y);
    Foreground(top);
    POINT screen = at;
    ClientToScreen(control, &screen);
    SetCursorPos(screen.x, screen.y);
    Sleep(100);
    PostMessageA(control, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(at.x, at.y));
    PostMessageA(control, WM_LBUTTONUP, 0, MAKELPARAM(at.x, at.y));
    Sleep(300);
    return 0;
  }
  if (command == "type" && argc >= 5) {
    HWND edit = cls == "combobox" ? GetWindow(control, GW_CHILD) : control;
    SendMessageA(edit, EM_SETSEL, 0, -1);
    for (const char* p = argv[4]; *p; ++p) SendMessageA(edit, WM_CHAR, static_cast<unsigned char>(*p), 1);
    Sleep(100);
    return 0;
  }
  if (command == "choose" && argc >= 5) {
    const bool combo = cls == "combobox";
    LRESULT index = SendMessageA(control, combo ? CB_FINDSTRINGEXACT : LB_FINDSTRINGEXACT,
                                 static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(argv[4]));
    if (index < 0)
      index = SendMessageA(control, combo ? CB_FINDSTRING : LB_FINDSTRING, static_cast<WPARAM>(-1),
                           reinterpret_cast<LPARAM>(argv[4]));
    if (index < 0) {
      std::fprintf(stderr, "no item '%s' in '%s'\n", argv[4], argv[3]);
      return 1;
    }
    SendMessageA(control, combo ? CB_SETCURSEL : LB_SETCURSEL, static_cast<WPARAM>(index), 0);
    // The notification a user's choice sends to the control's parent.
    SendMessageA(GetParent(control), WM_COMMAND,
                 MAKEWPARAM(GetDlgCtrlID(control), combo ? CBN_SELCHANGE : LBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(control));
    Sleep(100);
    return 0;
  }
  return 2;
}
