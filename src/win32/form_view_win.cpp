// The Win32 form view (form_view_win.hpp): the window with its creation, destruction and
// dispatch, and still most control families' style, creation, update, command and
// notification code side by side. The families move one by one into form_view/, each with
// its hooks in the ControlAdapter table (form_view/control_adapter_win.hpp); the painting of
// containers and graphic controls is there already (form_view/graphics_win.cpp).
#include "form_view_win.hpp"

#include <commctrl.h>
#include <ocidl.h>
#include <olectl.h>
#include <richedit.h>
#include <shellapi.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>
#include <optional>

#include "base/path_text.hpp"
#include "base/text.hpp"
#include "forms/edit_mask.hpp"
#include "forms/picture_data.hpp"
#include "forms/published_properties.hpp"
#include "forms/tree_nodes.hpp"
#include "form_view/buttons_win.hpp"
#include "form_view/graphics_win.hpp"
#include "form_view/picture_win.hpp"
#include "movie_frame_win.hpp"
#include "html_viewer_win.hpp"
#include "system_library_win.hpp"
#include "system_path_win.hpp"

namespace setup {

using forms::ControlClass;
using forms::FormModel;
using forms::IsGraphic;
using forms::RecordOf;

namespace {

constexpr char kFormClass[] = "TPoolTemplate";
constexpr char kContainerClass[] = "OrvFormContainer";  // panels and group boxes
constexpr char kGraphicClass[] = "OrvFormGraphic";      // images, shapes, bevels, placeholders
// Window properties: the view on its top-level window, the component index + 1 on every
// control, and a global atom holding the component's name (for test drivers).
constexpr const char* kViewProp = kFormViewProperty;
constexpr char kIndexProp[] = "OrvFormIndex";
constexpr char kNameProp[] = "OrvComponent";
constexpr UINT_PTR kTimerId = 1;
constexpr int kFirstControlId = 100;  // above IDOK and IDCANCEL, which keys send

bool FolderExists(const std::string& path) {
  const DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY);
}

// The folder part of a path with a trailing backslash ("C:\a\b\" → "C:\a\", "C:\" → "C:\").
std::string ParentFolder(const std::string& folder) {
  std::string f = folder;
  if (f.size() > 3 && f.back() == '\\') f.pop_back();
  const size_t slash = f.find_last_of('\\');
  if (slash == std::string::npos) return folder;
  return f.substr(0, slash + 1);
}

// The folder a file or folder list starts in: the current folder in its ANSI form.
std::string CurrentFolder() { return AnsiCurrentFolder(); }

// The entries of a folder: sub-folders or files matching `mask`, sorted ignoring case.
std::vector<std::string> FolderEntries(const std::string& folder, bool folders, const std::string& mask = "*") {
  std::vector<std::string> names;
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((IncludeTrailingBackslash(folder) + (folders ? "*" : mask)).c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return names;
  do {
    const bool dir = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    if (dir != folders) continue;
    if (std::strcmp(data.cFileName, ".") == 0 || std::strcmp(data.cFileName, "..") == 0) continue;
    if (data.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) continue;
    names.push_back(data.cFileName);
  } while (FindNextFileA(find, &data));
  FindClose(find);
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return _stricmp(a.c_str(), b.c_str()) < 0;
  });
  return names;
}

bool HasSubfolder(const std::string& folder) {
  WIN32_FIND_DATAA data;
  HANDLE find = FindFirstFileA((IncludeTrailingBackslash(folder) + "*").c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  bool found = false;
  do {
    found = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) && std::strcmp(data.cFileName, ".") != 0 &&
            std::strcmp(data.cFileName, "..") != 0 &&
            !(data.dwFileAttributes & (FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  } while (!found && FindNextFileA(find, &data));
  FindClose(find);
  return found;
}

std::vector<std::string> DriveRoots() {
  std::vector<std::string> roots;
  char buffer[512] = {};
  const DWORD n = GetLogicalDriveStringsA(sizeof buffer, buffer);
  for (const char* p = buffer; p < buffer + n && *p; p += std::strlen(p) + 1) roots.push_back(p);
  return roots;
}

// The folders from the drive root down to `folder`, each with a trailing backslash.
std::vector<std::string> FolderChain(const std::string& folder) {
  std::vector<std::string> chain;
  std::string f = IncludeTrailingBackslash(folder);
  while (true) {
    chain.insert(chain.begin(), f);
    const std::string parent = ParentFolder(f);
    if (parent == f) break;
    f = parent;
  }
  return chain;
}

// The last name of a folder path ("C:\a\b\" → "b", "C:\" → "C:\").
std::string FolderName(const std::string& folder) {
  std::string f = folder;
  if (f.size() > 3 && f.back() == '\\') f.pop_back();
  const size_t slash = f.find_last_of('\\');
  return slash == std::string::npos || f.size() <= 3 ? folder : f.substr(slash + 1);
}

// The system's small-icon list for the shell controls, shared and never destroyed.
HIMAGELIST SystemSmallIcons() {
  SHFILEINFOA info{};
  return reinterpret_cast<HIMAGELIST>(
      SHGetFileInfoA("C:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
}
int SmallIconIndex(const std::string& path) {
  SHFILEINFOA info{};
  if (!SHGetFileInfoA(path.c_str(), 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON)) return 0;
  return info.iIcon;
}

const char* RichEditClass() {
  static const char* cls = SystemLibrary("riched20.dll") ? "RichEdit20A" : nullptr;
  return cls;
}

}  // namespace


// A window procedure that lets no exception out: a failure inside falls back to the default
// processing.
template <LRESULT (*Body)(HWND, UINT, WPARAM, LPARAM)>
LRESULT CALLBACK Guarded(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  try {
    return Body(window, message, wparam, lparam);
  } catch (...) {
    return DefWindowProcA(window, message, wparam, lparam);
  }
}

struct Win32FormView::Impl {
  static LRESULT MaskEditProcBody(HWND, UINT, WPARAM, LPARAM);
  static LRESULT FormProcBody(HWND, UINT, WPARAM, LPARAM);
  static LRESULT ContainerProcBody(HWND, UINT, WPARAM, LPARAM);
  static LRESULT GraphicProcBody(HWND, UINT, WPARAM, LPARAM);
  static LRESULT CheckListProcBody(HWND, UINT, WPARAM, LPARAM);
  // Fonts are shared between controls with the same description.
  static std::map<std::string, HFONT>& Fonts() {
    static std::map<std::string, HFONT> fonts;
    return fonts;
  }

  static Win32FormView* From(HWND window) {
    HWND root = GetAncestor(window, GA_ROOT);
    return static_cast<Win32FormView*>(GetPropA(root ? root : window, kViewProp));
  }

  static Control* ControlOf(Win32FormView& v, HWND w) {
    for (int depth = 0; w && depth < 3; ++depth, w = GetParent(w)) {
      const auto index = reinterpret_cast<uintptr_t>(GetPropA(w, kIndexProp));
      if (index > 0 && index - 1 < v.controls_.size() && v.controls_[index - 1]) return v.controls_[index - 1].get();
    }
    return nullptr;
  }

  // ---- the model, read as text (form_view/control_adapter_win.hpp) ----
  static const FormProperties& Props(const Win32FormView& v) { return v.props_; }
  static std::string Text(const Win32FormView& v, size_t i, const char* property) { return Props(v).Text(i, property); }
  static int Int(const Win32FormView& v, size_t i, const char* property, int fallback = 0) {
    return Props(v).Int(i, property, fallback);
  }
  static bool Bool(const Win32FormView& v, size_t i, const char* property) { return Props(v).Bool(i, property); }
  static bool Has(const Win32FormView& v, size_t i, const char* property) { return Props(v).Has(i, property); }
  static int Scale(const Win32FormView& v, int n) { return Props(v).Scale(n); }
  // The class of a control; the form itself is no control and reads as Unknown.
  static ControlClass KindAt(const Win32FormView& v, size_t i) {
    return i == 0 ? ControlClass::Unknown : v.model_.components[i].control_class;
  }

  static COLORREF Color(const Win32FormView& v, size_t i, const char* property, COLORREF fallback) {
    return Props(v).Color(i, property, fallback);
  }
  // Paints a control the view draws itself, through its family's hook.
  static void Paint(const Win32FormView& v, Control& c, HDC dc) {
    if (auto paint = AdapterOf(c.kind).paint) paint(Props(v), c, dc);
  }

  static int Charset(const Win32FormView& v, size_t i) {
    const forms::ClassInfo* info =
        forms::ClassInfoOf(i == 0 ? forms::ControlClass::PoolForm : v.model_.components[i].control_class);
    const forms::PropertyInfo* p = info ? info->Find("Font.Charset") : nullptr;
    if (!p) return DEFAULT_CHARSET;
    std::string error;
    auto value = forms::TextToStoredValue(*p, Text(v, i, "Font.Charset"), error);
    return value ? static_cast<int>(value->integer) : DEFAULT_CHARSET;
  }

  static HFONT FontFor(const Win32FormView& v, size_t i) {
    LOGFONTA lf{};
    lf.lfHeight = Scale(v, Int(v, i, "Font.Height", -11));
    const std::string style = Text(v, i, "Font.Style");
    lf.lfWeight = style.find("fsBold") != std::string::npos ? FW_BOLD : FW_NORMAL;
    lf.lfItalic = style.find("fsItalic") != std::string::npos;
    lf.lfUnderline = style.find("fsUnderline") != std::string::npos;
    lf.lfStrikeOut = style.find("fsStrikeOut") != std::string::npos;
    lf.lfCharSet = static_cast<BYTE>(Charset(v, i));
    lf.lfQuality = DEFAULT_QUALITY;
    std::string face = Text(v, i, "Font.Name");
    if (face.empty()) face = "MS Sans Serif";
    lstrcpynA(lf.lfFaceName, face.c_str(), LF_FACESIZE);
    const std::string key = face + "|" + std::to_string(lf.lfHeight) + "|" + std::to_string(lf.lfWeight) + "|" +
                            std::to_string(lf.lfItalic) + std::to_string(lf.lfUnderline) +
                            std::to_string(lf.lfStrikeOut) + "|" + std::to_string(lf.lfCharSet);
    HFONT& font = Fonts()[key];
    if (!font) font = CreateFontIndirectA(&lf);
    return font;
  }

  static bool HasFont(ControlClass k) {
    return !(k == ControlClass::Image || k == ControlClass::Shape || k == ControlClass::Bevel || k == ControlClass::TrackBar ||
             k == ControlClass::ProgressBar || k == ControlClass::UpDown || k == ControlClass::Animate || k == ControlClass::Html);
  }
  static bool HasColor(ControlClass k) {
    return !(k == ControlClass::Button || k == ControlClass::BitBtn || k == ControlClass::SpeedButton || k == ControlClass::Image ||
             k == ControlClass::Shape || k == ControlClass::Bevel || k == ControlClass::TrackBar || k == ControlClass::ProgressBar ||
             k == ControlClass::UpDown || k == ControlClass::Html);
  }

  // The background colour a control shows: its own Color, or its parent's for controls
  // that have none.
  static COLORREF BackColor(const Win32FormView& v, size_t i) {
    const ControlClass k = KindAt(v, i);
    if (i == 0 || HasColor(k)) return Color(v, i, "Color", GetSysColor(COLOR_BTNFACE));
    const int parent = v.model_.components[i].parent;
    return parent >= 0 ? BackColor(v, static_cast<size_t>(parent)) : GetSysColor(COLOR_BTNFACE);
  }

  // ---- layout ----
  // The client area a container offers to aligned children (bevels and borders inside).
  static RECT InnerRect(const Win32FormView& v, size_t i, RECT r) {
    return ContainerInnerRect(Props(v), i, KindAt(v, i), r);
  }

  static SIZE LabelSize(const Win32FormView& v, size_t i, int width) {
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, FontFor(v, i));
    std::string text = Text(v, i, "Caption");
    if (text.empty()) text = " ";
    RECT r = {0, 0, width, 0};
    UINT flags = DT_CALCRECT | (Bool(v, i, "WordWrap") ? DT_WORDBREAK : DT_SINGLELINE);
    if (!Bool(v, i, "ShowAccelChar")) flags |= DT_NOPREFIX;
    DrawTextA(dc, text.c_str(), -1, &r, flags);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    return {r.right - r.left, r.bottom - r.top};
  }

  // Places the children of component `parent` inside the client rectangle `client`.
  static void LayoutChildren(Win32FormView& v, size_t parent, RECT client) {
    RECT avail = InnerRect(v, parent, client);
    std::vector<size_t> children = v.model_.Children(parent);
    // Aligned controls take their side in this order; the rest keep their own bounds.
    // Controls of one alignment stack in the order of their designed positions (the top-most
    // alTop first, the bottom-most alBottom first, ...); invisible ones take no room.
    for (const char* align : {"alTop", "alBottom", "alLeft", "alRight", "alClient", "alNone"}) {
      std::vector<size_t> group;
      for (size_t c : children) {
        std::string a = Text(v, c, "Align");
        if (a.empty() || a == "alCustom") a = "alNone";
        if (a == align && v.controls_[c]) group.push_back(c);
      }
      const std::string_view side = align;
      auto edge = [&](size_t c) {
        const int left = Int(v, c, "Left"), top = Int(v, c, "Top");
        if (side == "alTop") return top;
        if (side == "alBottom") return -(top + Int(v, c, "Height"));
        if (side == "alLeft") return left;
        if (side == "alRight") return -(left + Int(v, c, "Width"));
        return 0;
      };
      std::stable_sort(group.begin(), group.end(), [&](size_t a, size_t b) { return edge(a) < edge(b); });
      for (size_t c : group) {
        Control* control = v.controls_[c].get();
        const RECT before = avail;
        RECT r;
        r.left = Scale(v, Int(v, c, "Left"));
        r.top = Scale(v, Int(v, c, "Top"));
        int w = Scale(v, Int(v, c, "Width")), h = Scale(v, Int(v, c, "Height"));
        if (control->kind == ControlClass::Label && Bool(v, c, "AutoSize")) {
          const SIZE s = LabelSize(v, c, w);
          if (!Bool(v, c, "WordWrap")) w = s.cx;
          h = s.cy;
        }
        const std::string_view al = align;
        if (al == "alTop") {
          r = {avail.left, avail.top, avail.right, avail.top + h};
          avail.top += h;
        } else if (al == "alBottom") {
          r = {avail.left, avail.bottom - h, avail.right, avail.bottom};
          avail.bottom -= h;
        } else if (al == "alLeft") {
          r = {avail.left, avail.top, avail.left + w, avail.bottom};
          avail.left += w;
        } else if (al == "alRight") {
          r = {avail.right - w, avail.top, avail.right, avail.bottom};
          avail.right -= w;
        } else if (al == "alClient") {
          r = avail;
        } else {
          r.right = r.left + w;
          r.bottom = r.top + h;
        }
        if (al != "alNone" && !Bool(v, c, "Visible")) avail = before;
        control->bounds = r;
        int height = r.bottom - r.top;
        // A drop-down's window includes its list.
        if (RecordOf(control->kind).combo_like && Text(v, c, "Style") != "csSimple")
          height += Scale(v, Int(v, c, "ItemHeight", 13)) * std::max(1, Int(v, c, "DropDownCount", 8)) + 4;
        SetWindowPos(control->hwnd, nullptr, r.left, r.top, r.right - r.left, height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
        if (RecordOf(control->kind).container) LayoutChildren(v, c, {0, 0, r.right - r.left, r.bottom - r.top});
        if (control->movie) control->movie->Layout();
      }
    }
  }

  static void Layout(Win32FormView& v) {
    RECT client;
    GetClientRect(v.window_, &client);
    LayoutChildren(v, 0, client);
  }

  // ---- creation ----
  static DWORD Style(const Win32FormView& v, size_t i, ControlClass k, DWORD& ex, const char*& cls) {
    DWORD s = WS_CHILD | WS_CLIPSIBLINGS;
    ex = 0;
    if (auto style = AdapterOf(k).style) return s | style(Props(v), i, k, ex, cls);
    auto tabstop = [&] { return Bool(v, i, "TabStop") ? WS_TABSTOP : 0; };
    auto border = [&] {
      if (Text(v, i, "BorderStyle") != "bsNone") ex |= WS_EX_CLIENTEDGE;
    };
    switch (k) {
      case ControlClass::Label: {
        cls = "STATIC";
        s |= SS_NOTIFY;
        const std::string a = Text(v, i, "Alignment");
        s |= a == "taCenter" ? SS_CENTER : a == "taRightJustify" ? SS_RIGHT
             : Bool(v, i, "WordWrap")                          ? SS_LEFT
                                                               : SS_LEFTNOWORDWRAP;
        if (!Bool(v, i, "ShowAccelChar")) s |= SS_NOPREFIX;
        if (Text(v, i, "Layout") == "tlCenter" && !Bool(v, i, "WordWrap")) s |= SS_CENTERIMAGE;
        break;
      }
      case ControlClass::StaticText: {
        cls = "STATIC";
        s |= SS_NOTIFY | tabstop();
        const std::string a = Text(v, i, "Alignment");
        s |= a == "taCenter" ? SS_CENTER : a == "taRightJustify" ? SS_RIGHT : SS_LEFT;
        if (!Bool(v, i, "ShowAccelChar")) s |= SS_NOPREFIX;
        const std::string b = Text(v, i, "BorderStyle");
        if (b == "sbsSunken") s |= SS_SUNKEN;
        if (b == "sbsSingle") s |= WS_BORDER;
        break;
      }
      case ControlClass::Edit:
      case ControlClass::MaskEdit: {
        cls = "EDIT";
        s |= ES_AUTOHSCROLL | tabstop();
        border();
        if (Bool(v, i, "ReadOnly")) s |= ES_READONLY;
        const std::string c = Text(v, i, "CharCase");
        if (c == "ecUpperCase") s |= ES_UPPERCASE;
        if (c == "ecLowerCase") s |= ES_LOWERCASE;
        if (Text(v, i, "PasswordChar") != "#0") s |= ES_PASSWORD;
        break;
      }
      case ControlClass::Memo:
      case ControlClass::RichEdit: {
        cls = k == ControlClass::RichEdit && RichEditClass() ? RichEditClass() : "EDIT";
        s |= ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | tabstop();
        border();
        const std::string sb = Text(v, i, "ScrollBars");
        if (k == ControlClass::RichEdit || sb == "ssVertical" || sb == "ssBoth") s |= WS_VSCROLL;
        if (k == ControlClass::RichEdit || sb == "ssHorizontal" || sb == "ssBoth") s |= WS_HSCROLL;
        if (!Bool(v, i, "WordWrap")) s |= ES_AUTOHSCROLL;
        const std::string a = Text(v, i, "Alignment");
        if (a == "taCenter") s |= ES_CENTER;
        if (a == "taRightJustify") s |= ES_RIGHT;
        break;
      }
      case ControlClass::ListBox:
      case ControlClass::FileList:
      case ControlClass::DirList:
      case ControlClass::CheckListBox:
        cls = "LISTBOX";
        s |= LBS_NOTIFY | WS_VSCROLL | LBS_NOINTEGRALHEIGHT | tabstop();
        ex |= WS_EX_CLIENTEDGE;
        if (k == ControlClass::CheckListBox) s |= LBS_OWNERDRAWFIXED | LBS_HASSTRINGS;
        if ((k == ControlClass::ListBox || k == ControlClass::CheckListBox) && Bool(v, i, "Sorted")) s |= LBS_SORT;
        if (k == ControlClass::ListBox && Bool(v, i, "MultiSelect")) s |= LBS_EXTENDEDSEL;
        if (k == ControlClass::ListBox && Int(v, i, "Columns") > 0) s |= LBS_MULTICOLUMN | WS_HSCROLL;
        break;
      case ControlClass::ComboBox: {
        cls = "COMBOBOX";
        s |= WS_VSCROLL | CBS_AUTOHSCROLL | tabstop();
        const std::string st = Text(v, i, "Style");
        s |= st == "csSimple" ? CBS_SIMPLE : st == "csDropDown" ? CBS_DROPDOWN : CBS_DROPDOWNLIST;
        if (Bool(v, i, "Sorted")) s |= CBS_SORT;
        break;
      }
      case ControlClass::DriveCombo:
      case ControlClass::FilterCombo:
      case ControlClass::ShellCombo:
        cls = "COMBOBOX";
        s |= WS_VSCROLL | CBS_DROPDOWNLIST | tabstop();
        break;
      case ControlClass::GroupBox:
      case ControlClass::Panel:
        cls = kContainerClass;
        ex |= WS_EX_CONTROLPARENT;
        s |= WS_CLIPCHILDREN | tabstop();
        if (k == ControlClass::Panel && Text(v, i, "BorderStyle") == "bsSingle") ex |= WS_EX_CLIENTEDGE;
        break;
      case ControlClass::Image:
      case ControlClass::Shape:
      case ControlClass::Bevel:
        cls = kGraphicClass;
        break;
      case ControlClass::Flash:  // a panel without bevels, the player's parent
        cls = kContainerClass;
        s |= WS_CLIPCHILDREN;
        break;
      case ControlClass::Html:
        cls = kHtmlViewerClass;
        ex |= WS_EX_CLIENTEDGE;
        s |= WS_VSCROLL | tabstop();
        break;
      case ControlClass::TrackBar: {
        cls = TRACKBAR_CLASSA;
        s |= tabstop();
        if (Text(v, i, "Orientation") == "trVertical") s |= TBS_VERT;
        const std::string ticks = Text(v, i, "TickStyle");
        if (ticks == "tsNone") s |= TBS_NOTICKS;
        else if (ticks == "tsAuto") s |= TBS_AUTOTICKS;
        const std::string marks = Text(v, i, "TickMarks");
        if (marks == "tmBoth") s |= TBS_BOTH;
        else if (marks == "tmTopLeft") s |= TBS_TOP;
        if (Int(v, i, "SelEnd") > Int(v, i, "SelStart")) s |= TBS_ENABLESELRANGE;
        break;
      }
      case ControlClass::ProgressBar:
        cls = PROGRESS_CLASSA;
        if (Bool(v, i, "Smooth")) s |= PBS_SMOOTH;
        if (Text(v, i, "Orientation") == "pbVertical") s |= PBS_VERTICAL;
        break;
      case ControlClass::UpDown:
        cls = UPDOWN_CLASSA;
        s |= UDS_SETBUDDYINT | tabstop();
        if (Bool(v, i, "ArrowKeys")) s |= UDS_ARROWKEYS;
        if (Text(v, i, "Orientation") == "udHorizontal") s |= UDS_HORZ;
        if (Bool(v, i, "Wrap")) s |= UDS_WRAP;
        if (!Bool(v, i, "Thousands")) s |= UDS_NOTHOUSANDS;
        break;
      case ControlClass::Animate:
        cls = ANIMATE_CLASSA;
        s |= ACS_TRANSPARENT;
        if (Bool(v, i, "Center")) s |= ACS_CENTER;
        break;
      case ControlClass::TreeView:
      case ControlClass::ShellTree:
        cls = WC_TREEVIEWA;
        s |= TVS_SHOWSELALWAYS | tabstop();
        ex |= WS_EX_CLIENTEDGE;
        if (k == ControlClass::ShellTree || Bool(v, i, "ShowButtons")) s |= TVS_HASBUTTONS;
        if (k == ControlClass::ShellTree || Bool(v, i, "ShowLines")) s |= TVS_HASLINES;
        if (k == ControlClass::ShellTree || Bool(v, i, "ShowRoot")) s |= TVS_LINESATROOT;
        break;
      case ControlClass::ShellList:
        cls = WC_LISTVIEWA;
        s |= LVS_LIST | LVS_SINGLESEL | LVS_SHOWSELALWAYS | LVS_SHAREIMAGELISTS | tabstop();
        ex |= WS_EX_CLIENTEDGE;
        break;
      default:  // the form is no control
        cls = nullptr;
        break;
    }
    return s;
  }

  static void CreateChildren(Win32FormView& v, size_t parent, HWND parent_window) {
    std::vector<size_t> windowed, graphic;
    for (size_t c : v.model_.Children(parent)) {
      const ControlClass k = KindAt(v, c);
      if (k == ControlClass::Unknown) continue;
      (IsGraphic(k) ? graphic : windowed).push_back(c);
    }
    // Windowed controls in tab order: the dialog manager walks siblings in creation order.
    std::stable_sort(windowed.begin(), windowed.end(),
                     [&](size_t a, size_t b) { return Int(v, a, "TabOrder") < Int(v, b, "TabOrder"); });
    bool after_radio = false;
    HWND last_windowed = nullptr;
    for (size_t c : windowed) {
      const bool radio = KindAt(v, c) == ControlClass::RadioButton;
      CreateControl(v, c, parent_window, radio && after_radio ? 0 : WS_GROUP);
      after_radio = radio;
      if (v.controls_[c]) last_windowed = v.controls_[c]->hwnd;
    }
    for (size_t c : graphic) CreateControl(v, c, parent_window, 0);
    // Graphic controls lie beneath the windowed ones, a later one above an earlier one.
    HWND below = last_windowed ? last_windowed : HWND_TOP;
    for (size_t c : graphic)
      if (v.controls_[c]) SetWindowPos(v.controls_[c]->hwnd, below, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    for (size_t c : windowed)
      if (v.controls_[c] && RecordOf(v.controls_[c]->kind).container) CreateChildren(v, c, v.controls_[c]->hwnd);
  }

  static void CreateControl(Win32FormView& v, size_t i, HWND parent, DWORD extra) {
    const ControlClass k = KindAt(v, i);
    DWORD ex = 0;
    const char* cls = nullptr;
    const DWORD style = Style(v, i, k, ex, cls) | extra;
    if (!cls) return;
    auto control = std::make_unique<Control>();
    control->index = i;
    control->kind = k;
    Control* c = control.get();
    v.controls_[i] = std::move(control);
    c->hwnd = CreateWindowExA(ex, cls, "", style, 0, 0, 10, 10, parent,
                              reinterpret_cast<HMENU>(static_cast<uintptr_t>(kFirstControlId + i)),
                              GetModuleHandleA(nullptr), nullptr);
    if (!c->hwnd) {
      v.controls_[i].reset();
      return;
    }
    SetPropA(c->hwnd, kIndexProp, reinterpret_cast<HANDLE>(static_cast<uintptr_t>(i + 1)));
    const std::string& name = v.model_.components[i].name;
    if (!name.empty() && (c->name_atom = GlobalAddAtomA(name.c_str())) != 0)
      SetPropA(c->hwnd, kNameProp, reinterpret_cast<HANDLE>(static_cast<uintptr_t>(c->name_atom)));
    if (k == ControlClass::MaskEdit) {
      forms::EditMask mask(Text(v, i, "EditMask"));
      if (!mask.Empty()) {
        c->edit_mask = std::make_unique<forms::EditMask>(mask);
        c->old_proc = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(c->hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Guarded<Impl::MaskEditProcBody>)));
      }
    }
    if (k == ControlClass::CheckListBox) {
      c->old_proc = reinterpret_cast<WNDPROC>(
          SetWindowLongPtrA(c->hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Guarded<Impl::CheckListProcBody>)));
    }
    if (k == ControlClass::RichEdit) SendMessageA(c->hwnd, EM_SETBKGNDCOLOR, 0, Color(v, i, "Color", GetSysColor(COLOR_WINDOW)));
    if (k == ControlClass::ShellTree)
      SendMessageA(c->hwnd, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(SystemSmallIcons()));
    if (k == ControlClass::ShellList)
      SendMessageA(c->hwnd, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(SystemSmallIcons()));
    if (auto create = AdapterOf(k).create) create(v.site_, *c);
    if (k == ControlClass::TreeView) LoadTreeNodes(v, *c);
    if (k == ControlClass::FileList || k == ControlClass::DirList || k == ControlClass::ShellTree || k == ControlClass::ShellList ||
        k == ControlClass::ShellCombo) {
      c->folder = CurrentFolder();
      if (k == ControlClass::FileList) c->mask = Text(v, i, "Mask").empty() ? "*.*" : Text(v, i, "Mask");
      FillFolder(v, *c);
    }
    if (k == ControlClass::DriveCombo) FillDrives(v, *c, CurrentFolder());
    if (k == ControlClass::FilterCombo) FillFilters(v, *c);
  }

  static void LoadTreeNodes(Win32FormView& v, Control& c) {
    const forms::FormValue* data = v.model_.components[c.index].Stored("Items.Data");
    if (!data || data->type != forms::ValueType::Binary) return;
    const auto nodes = forms::ParseTreeNodes(data->text, c.data_error);
    if (nodes) FillTree(c, *nodes);
  }

  static void FillTree(Control& c, const std::vector<forms::TreeNodeData>& nodes) {
    SendMessageA(c.hwnd, TVM_DELETEITEM, 0, reinterpret_cast<LPARAM>(TVI_ROOT));
    c.nodes.clear();
    std::vector<HTREEITEM> parents;  // the last node at each depth
    for (const forms::TreeNodeData& node : nodes) {
      const size_t depth = std::min(static_cast<size_t>(std::max(node.depth, 0)), parents.size());
      parents.resize(depth);
      TVINSERTSTRUCTA insert{};
      insert.hParent = depth == 0 ? TVI_ROOT : parents.back();
      insert.hInsertAfter = TVI_LAST;
      insert.item.mask = TVIF_TEXT;
      insert.item.pszText = const_cast<char*>(node.text.c_str());
      HTREEITEM item =
          reinterpret_cast<HTREEITEM>(SendMessageA(c.hwnd, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
      c.nodes.push_back(item);
      parents.push_back(item);
    }
  }

  static std::string TreeItemText(const Control& c, HTREEITEM item) {
    char text[1024] = {};
    TVITEMA tv{};
    tv.mask = TVIF_TEXT;
    tv.hItem = item;
    tv.pszText = text;
    tv.cchTextMax = sizeof text;
    if (!item || !SendMessageA(c.hwnd, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv))) return "";
    return text;
  }

  // ---- lists, folders and drives ----
  static void SetItems(Control& c, const std::vector<std::string>& items) {
    const bool combo = RecordOf(c.kind).combo_like;
    SendMessageA(c.hwnd, combo ? CB_RESETCONTENT : LB_RESETCONTENT, 0, 0);
    for (const std::string& item : items)
      SendMessageA(c.hwnd, combo ? CB_ADDSTRING : LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
  }
  static std::vector<std::string> GetItems(const Control& c) {
    const bool combo = RecordOf(c.kind).combo_like;
    std::vector<std::string> items;
    const int n = static_cast<int>(SendMessageA(c.hwnd, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0));
    for (int i = 0; i < n; ++i) items.push_back(ItemText(c, i));
    return items;
  }
  static std::string ItemText(const Control& c, int item) {
    const bool combo = RecordOf(c.kind).combo_like;
    const LRESULT n = SendMessageA(c.hwnd, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, item, 0);
    if (n < 0) return "";
    std::string s(static_cast<size_t>(n) + 1, '\0');
    SendMessageA(c.hwnd, combo ? CB_GETLBTEXT : LB_GETTEXT, item, reinterpret_cast<LPARAM>(s.data()));
    s.resize(static_cast<size_t>(n));
    return s;
  }

  static void FillFolder(Win32FormView& v, Control& c) {
    c.paths.clear();
    switch (c.kind) {
      case ControlClass::FileList: {
        std::vector<std::string> names;
        size_t start = 0;
        while (start <= c.mask.size()) {  // "*.txt;*.ini"
          size_t end = c.mask.find(';', start);
          if (end == std::string::npos) end = c.mask.size();
          for (auto& n : FolderEntries(c.folder, false, c.mask.substr(start, end - start))) names.push_back(n);
          start = end + 1;
        }
        std::sort(names.begin(), names.end());
        names.erase(std::unique(names.begin(), names.end()), names.end());
        SetItems(c, names);
        break;
      }
      case ControlClass::DirList: {
        SendMessageA(c.hwnd, LB_RESETCONTENT, 0, 0);
        int depth = 0;
        for (const std::string& f : FolderChain(c.folder)) {
          c.paths.push_back(f);
          SendMessageA(c.hwnd, LB_ADDSTRING, 0,
                       reinterpret_cast<LPARAM>((std::string(depth * 2, ' ') + FolderName(f)).c_str()));
          ++depth;
        }
        SendMessageA(c.hwnd, LB_SETCURSEL, depth - 1, 0);
        for (const std::string& sub : FolderEntries(c.folder, true)) {
          c.paths.push_back(c.folder + sub + "\\");
          SendMessageA(c.hwnd, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>((std::string(depth * 2, ' ') + sub).c_str()));
        }
        break;
      }
      case ControlClass::ShellCombo: {
        SendMessageA(c.hwnd, CB_RESETCONTENT, 0, 0);
        const std::vector<std::string> chain = FolderChain(c.folder);
        int selected = 0;
        for (const std::string& root : DriveRoots()) {
          const bool on_path = _strnicmp(root.c_str(), c.folder.c_str(), 3) == 0;
          if (!on_path) {
            c.paths.push_back(root);
            SendMessageA(c.hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(root.c_str()));
            continue;
          }
          // The folders from the root down, each by its full path.
          for (const std::string& f : chain) {
            c.paths.push_back(f);
            selected = static_cast<int>(c.paths.size()) - 1;
            const std::string text = f.size() > 3 ? f.substr(0, f.size() - 1) : f;
            SendMessageA(c.hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
          }
        }
        SendMessageA(c.hwnd, CB_SETCURSEL, selected, 0);
        break;
      }
      case ControlClass::ShellList: {
        SendMessageA(c.hwnd, LVM_DELETEALLITEMS, 0, 0);
        int row = 0;
        for (bool folders : {true, false})
          for (const std::string& name : FolderEntries(c.folder, folders)) {
            const std::string path = c.folder + name + (folders ? "\\" : "");
            c.paths.push_back(path);
            LVITEMA item{};
            item.mask = LVIF_TEXT | LVIF_PARAM | LVIF_IMAGE;
            item.iItem = row++;
            item.pszText = const_cast<char*>(name.c_str());
            item.lParam = static_cast<LPARAM>(c.paths.size() - 1);
            item.iImage = SmallIconIndex(path);
            SendMessageA(c.hwnd, LVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&item));
          }
        break;
      }
      case ControlClass::ShellTree:
        ShowTreeFolder(c, c.folder);
        break;
      default:
        break;
    }
  }

  // Adds a folder node to a shell tree; a folder with sub-folders gets a placeholder child
  // so that it shows an expand button until it is opened.
  static HTREEITEM AddTreeFolder(Control& c, HTREEITEM parent, const std::string& path, const std::string& text) {
    c.paths.push_back(path);
    TVINSERTSTRUCTA insert{};
    insert.hParent = parent;
    insert.hInsertAfter = TVI_LAST;
    insert.item.mask = TVIF_TEXT | TVIF_PARAM | TVIF_CHILDREN | TVIF_IMAGE | TVIF_SELECTEDIMAGE;
    insert.item.pszText = const_cast<char*>(text.c_str());
    insert.item.lParam = static_cast<LPARAM>(c.paths.size() - 1);
    insert.item.cChildren = I_CHILDRENCALLBACK;
    insert.item.iImage = insert.item.iSelectedImage = SmallIconIndex(path);
    return reinterpret_cast<HTREEITEM>(SendMessageA(c.hwnd, TVM_INSERTITEMA, 0, reinterpret_cast<LPARAM>(&insert)));
  }

  static std::string TreePath(const Control& c, HTREEITEM item) {
    TVITEMA tv{};
    tv.mask = TVIF_PARAM;
    tv.hItem = item;
    if (!item || !SendMessageA(c.hwnd, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&tv))) return "";
    const size_t n = static_cast<size_t>(tv.lParam);
    return n < c.paths.size() ? c.paths[n] : "";
  }

  static void ExpandTreeFolder(Control& c, HTREEITEM item) {
    if (SendMessageA(c.hwnd, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item))) return;  // filled
    const std::string path = TreePath(c, item);
    for (const std::string& sub : FolderEntries(path, true)) AddTreeFolder(c, item, path + sub + "\\", sub);
  }

  static void ShowTreeFolder(Control& c, const std::string& folder) {
    if (!SendMessageA(c.hwnd, TVM_GETNEXTITEM, TVGN_ROOT, 0)) {
      c.paths.clear();
      for (const std::string& root : DriveRoots()) AddTreeFolder(c, TVI_ROOT, root, root.substr(0, 2));
    }
    HTREEITEM item = reinterpret_cast<HTREEITEM>(SendMessageA(c.hwnd, TVM_GETNEXTITEM, TVGN_ROOT, 0));
    HTREEITEM found = nullptr;
    for (const std::string& step : FolderChain(folder)) {
      while (item && _stricmp(TreePath(c, item).c_str(), step.c_str()) != 0)
        item = reinterpret_cast<HTREEITEM>(SendMessageA(c.hwnd, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(item)));
      if (!item) break;
      found = item;
      ExpandTreeFolder(c, item);
      if (_stricmp(step.c_str(), IncludeTrailingBackslash(folder).c_str()) != 0)
        SendMessageA(c.hwnd, TVM_EXPAND, TVE_EXPAND, reinterpret_cast<LPARAM>(item));
      item = reinterpret_cast<HTREEITEM>(SendMessageA(c.hwnd, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(item)));
    }
    if (found) {
      SendMessageA(c.hwnd, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(found));
      SendMessageA(c.hwnd, TVM_ENSUREVISIBLE, 0, reinterpret_cast<LPARAM>(found));
      SendMessageA(c.hwnd, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);  // the left edge stays in view
      c.folder = TreePath(c, found);
    }
  }

  static void FillDrives(Win32FormView& v, Control& c, const std::string& folder) {
    SendMessageA(c.hwnd, CB_RESETCONTENT, 0, 0);
    c.paths.clear();
    const bool upper = Text(v, c.index, "TextCase") == "tcUpperCase";
    int selected = -1;
    for (const std::string& root : DriveRoots()) {
      char label[MAX_PATH + 1] = {};
      const UINT type = GetDriveTypeA(root.c_str());
      if (type == DRIVE_FIXED || type == DRIVE_RAMDISK)
        GetVolumeInformationA(root.c_str(), label, sizeof label, nullptr, nullptr, nullptr, nullptr, 0);
      std::string text = root.substr(0, 2);
      for (char& ch : text) ch = static_cast<char>(upper ? std::toupper(static_cast<unsigned char>(ch))
                                                         : std::tolower(static_cast<unsigned char>(ch)));
      if (label[0]) text += std::string(" [") + label + "]";
      if (_strnicmp(root.c_str(), folder.c_str(), 1) == 0) selected = static_cast<int>(c.paths.size());
      c.paths.push_back(root);
      SendMessageA(c.hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    }
    SendMessageA(c.hwnd, CB_SETCURSEL, selected, 0);
    if (selected >= 0) c.folder = c.paths[static_cast<size_t>(selected)];
  }

  static void FillFilters(Win32FormView& v, Control& c) {
    SendMessageA(c.hwnd, CB_RESETCONTENT, 0, 0);
    c.paths.clear();
    const std::string filter = Text(v, c.index, "Filter");
    size_t start = 0;
    while (start < filter.size()) {
      size_t bar = filter.find('|', start);
      if (bar == std::string::npos) bar = filter.size();
      size_t end = filter.find('|', bar + 1);
      if (end == std::string::npos) end = filter.size();
      const std::string text = filter.substr(start, bar - start);
      c.paths.push_back(bar < filter.size() ? filter.substr(bar + 1, end - bar - 1) : "*.*");
      SendMessageA(c.hwnd, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
      start = end + 1;
    }
    SendMessageA(c.hwnd, CB_SETCURSEL, 0, 0);
  }

  static Control* Linked(Win32FormView& v, size_t i, const char* property) { return v.site_.Linked(i, property); }

  // A folder control changed its folder: the controls linked to it follow. A directory list
  // that a drive change moves raises its Change, as a double-click in it does (nothing while
  // the view changes windows itself).
  static void FolderChanged(Win32FormView& v, Control& c) {
    if (c.kind == ControlClass::DirList) {
      if (Control* files = Linked(v, c.index, "FileList")) {
        files->folder = c.folder;
        FillFolder(v, *files);
      }
      if (Control* label = Linked(v, c.index, "DirLabel")) {
        v.model_.SetPropertyText(label->index, "Caption", c.folder);
        v.Update(label->index);
      }
    }
    if (c.kind == ControlClass::DriveCombo)
      if (Control* dirs = Linked(v, c.index, "DirList")) {
        const bool moved = _stricmp(dirs->folder.c_str(), c.folder.c_str()) != 0;
        dirs->folder = c.folder;
        FillFolder(v, *dirs);
        FolderChanged(v, *dirs);
        if (moved) Change(v, dirs->index);
      }
    if (c.kind == ControlClass::FilterCombo)
      if (Control* files = Linked(v, c.index, "FileList")) {
        const int sel = static_cast<int>(SendMessageA(c.hwnd, CB_GETCURSEL, 0, 0));
        if (sel >= 0 && static_cast<size_t>(sel) < c.paths.size()) files->mask = c.paths[static_cast<size_t>(sel)];
        FillFolder(v, *files);
      }
  }

  // Formatted text (RTF) into a rich edit, replacing what it shows.
  struct RichSource {
    const std::string* text;
    size_t at;
  };
  static DWORD CALLBACK ReadRichSource(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* given) {
    auto* s = reinterpret_cast<RichSource*>(cookie);
    const size_t n = std::min(static_cast<size_t>(std::max<LONG>(wanted, 0)), s->text->size() - s->at);
    std::memcpy(buffer, s->text->data() + s->at, n);
    s->at += n;
    *given = static_cast<LONG>(n);
    return 0;
  }
  static void StreamRichText(HWND w, const std::string& rtf) {
    RichSource source{&rtf, 0};
    EDITSTREAM stream{};
    stream.dwCookie = reinterpret_cast<DWORD_PTR>(&source);
    stream.pfnCallback = ReadRichSource;
    SendMessageA(w, EM_STREAMIN, SF_RTF, reinterpret_cast<LPARAM>(&stream));
  }

  // ---- bringing a window in step with the model ----
  static void UpdateControl(Win32FormView& v, Control& c) {
    const size_t i = c.index;
    const ControlClass k = c.kind;
    HWND w = c.hwnd;
    if (HasFont(k)) {
      HFONT font = FontFor(v, i);
      if (font != c.font) {
        c.font = font;
        SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
      }
      c.font_color = Color(v, i, "Font.Color", GetSysColor(COLOR_WINDOWTEXT));
    }
    const COLORREF back = BackColor(v, i);
    if (!c.brush || back != c.color) {
      if (c.brush) DeleteObject(c.brush);
      c.color = back;
      c.brush = CreateSolidBrush(back);
      if (k == ControlClass::RichEdit) SendMessageA(w, EM_SETBKGNDCOLOR, 0, back);
    }
    c.transparent = Bool(v, i, "Transparent");
    auto set_text = [&](const std::string& text) {
      if (WindowText(w) != text) SetWindowTextA(w, text.c_str());
    };
    if (c.movie) c.movie->Follow(v.model_, i, v.props_.dpi, v.props_.design_dpi);
    if (auto update = AdapterOf(k).update) update(v.site_, c);
    else switch (k) {
      case ControlClass::Label:
      case ControlClass::StaticText:
        set_text(Text(v, i, "Caption"));
        break;
      case ControlClass::Edit:
      case ControlClass::MaskEdit: {
        if (c.edit_mask) {
          // A masked edit shows its literals and blanks around the text.
          c.edit_mask->SetText(Text(v, i, "Text"));
          set_text(c.edit_mask->Display());
        } else {
          set_text(Text(v, i, "Text"));
        }
        SendMessageA(w, EM_SETREADONLY, Bool(v, i, "ReadOnly"), 0);
        SendMessageA(w, EM_SETLIMITTEXT, static_cast<WPARAM>(std::max(0, Int(v, i, "MaxLength"))), 0);
        const std::string pc = Text(v, i, "PasswordChar");
        if (pc != "#0" && !pc.empty()) SendMessageA(w, EM_SETPASSWORDCHAR, static_cast<unsigned char>(pc[0]), 0);
        break;
      }
      case ControlClass::Memo:
      case ControlClass::RichEdit: {
        const std::string& rich = v.model_.components[i].state.rich_text;
        if (k == ControlClass::RichEdit && !rich.empty() && RichEditClass()) {
          if (c.rich_shown != rich) StreamRichText(w, rich);
          c.rich_shown = rich;
          break;
        }
        c.rich_shown.clear();
        std::string lines = Text(v, i, "Lines");
        if (lines.size() >= 2 && lines.compare(lines.size() - 2, 2, "\r\n") == 0) lines.resize(lines.size() - 2);
        set_text(lines);
        break;
      }
      case ControlClass::ListBox:
      case ControlClass::CheckListBox: {
        const std::vector<std::string> items = SplitLines(Text(v, i, "Items"));
        if (GetItems(c) != items) {
          SetItems(c, items);
          c.checks.assign(items.size(), false);
        }
        break;
      }
      case ControlClass::ComboBox: {
        const std::vector<std::string> items = SplitLines(Text(v, i, "Items"));
        if (GetItems(c) != items) SetItems(c, items);
        const int index = Int(v, i, "ItemIndex", -1);
        const std::string text = Text(v, i, "Text");
        if (index >= 0 && index < static_cast<int>(items.size())) {
          SendMessageA(w, CB_SETCURSEL, index, 0);
        } else if (Text(v, i, "Style") == "csDropDownList") {
          SendMessageA(w, CB_SETCURSEL, SendMessageA(w, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1),
                                                     reinterpret_cast<LPARAM>(text.c_str())), 0);
        } else {
          SendMessageA(w, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
          set_text(text);
        }
        SendMessageA(w, CB_LIMITTEXT, static_cast<WPARAM>(std::max(0, Int(v, i, "MaxLength"))), 0);
        break;
      }
      case ControlClass::TrackBar:
        SendMessageA(w, TBM_SETRANGEMIN, FALSE, Int(v, i, "Min"));
        SendMessageA(w, TBM_SETRANGEMAX, FALSE, Int(v, i, "Max", 10));
        SendMessageA(w, TBM_SETTICFREQ, std::max(1, Int(v, i, "Frequency", 1)), 0);
        SendMessageA(w, TBM_SETLINESIZE, 0, Int(v, i, "LineSize", 1));
        SendMessageA(w, TBM_SETPAGESIZE, 0, Int(v, i, "PageSize", 2));
        if (Int(v, i, "SelEnd") > Int(v, i, "SelStart"))
          SendMessageA(w, TBM_SETSEL, FALSE, MAKELPARAM(Int(v, i, "SelStart"), Int(v, i, "SelEnd")));
        SendMessageA(w, TBM_SETPOS, TRUE, Int(v, i, "Position"));
        break;
      case ControlClass::ProgressBar:
        SendMessageA(w, PBM_SETRANGE32, Int(v, i, "Min"), Int(v, i, "Max", 100));
        SendMessageA(w, PBM_SETSTEP, Int(v, i, "Step", 10), 0);
        SendMessageA(w, PBM_SETPOS, Int(v, i, "Position"), 0);
        break;
      case ControlClass::UpDown: {
        if (Control* buddy = Linked(v, i, "Associate"))
          if (reinterpret_cast<HWND>(SendMessageA(w, UDM_GETBUDDY, 0, 0)) != buddy->hwnd)
            SendMessageA(w, UDM_SETBUDDY, reinterpret_cast<WPARAM>(buddy->hwnd), 0);
        SendMessageA(w, UDM_SETRANGE32, Int(v, i, "Min"), Int(v, i, "Max", 100));
        UDACCEL accel = {0, static_cast<UINT>(std::max(1, Int(v, i, "Increment", 1)))};
        SendMessageA(w, UDM_SETACCEL, 1, reinterpret_cast<LPARAM>(&accel));
        SendMessageA(w, UDM_SETPOS32, 0, Int(v, i, "Position"));
        break;
      }
      case ControlClass::Animate: {
        // A file, or one of the shell's common animations (resources of shell32.dll where
        // the system has them).
        const std::string file = Text(v, i, "FileName");
        static const std::pair<const char*, int> common[] = {
            {"aviFindFolder", 150}, {"aviFindFile", 151},     {"aviFindComputer", 152}, {"aviCopyFiles", 160},
            {"aviCopyFile", 161},   {"aviRecycleFile", 162}, {"aviEmptyRecycle", 163}, {"aviDeleteFile", 164}};
        int resource = 0;
        for (const auto& [name, id] : common)
          if (Text(v, i, "CommonAVI") == name) resource = id;
        // Opened and started again only when what to show or whether to play changed.
        const std::string source = file + "|" + std::to_string(resource) + "|" + Text(v, i, "Active");
        if (source == c.animation) break;
        c.animation = source;
        LRESULT opened = 0;
        if (!file.empty())
          opened = SendMessageA(w, ACM_OPENA, 0, reinterpret_cast<LPARAM>(file.c_str()));
        else if (resource)
          opened = SendMessageA(w, ACM_OPENA, reinterpret_cast<WPARAM>(GetModuleHandleA("shell32.dll")),
                                reinterpret_cast<LPARAM>(MAKEINTRESOURCEA(resource)));
        if (opened && Bool(v, i, "Active"))
          SendMessageA(w, ACM_PLAY, static_cast<WPARAM>(Int(v, i, "Repetitions") == 0 ? -1 : Int(v, i, "Repetitions")),
                       MAKELPARAM(std::max(0, Int(v, i, "StartFrame", 1) - 1),
                                  Int(v, i, "StopFrame") == 0 ? 0xFFFF : Int(v, i, "StopFrame") - 1));
        break;
      }
      case ControlClass::TreeView:
        SendMessageA(w, TVM_SETINDENT, static_cast<WPARAM>(Scale(v, Int(v, i, "Indent", 19))), 0);
        break;
      default:
        break;
    }
    const bool enabled = Bool(v, i, "Enabled");
    if ((IsWindowEnabled(w) != FALSE) != enabled) EnableWindow(w, enabled);
    const bool visible = Bool(v, i, "Visible");
    if (((GetWindowLongA(w, GWL_STYLE) & WS_VISIBLE) != 0) != visible) ShowWindow(w, visible ? SW_SHOWNA : SW_HIDE);
    InvalidateRect(w, nullptr, TRUE);
  }

  static void UpdateForm(Win32FormView& v) {
    SetWindowTextA(v.window_, Text(v, 0, "Caption").c_str());
    if (v.form_brush_) DeleteObject(v.form_brush_);
    v.form_brush_ = CreateSolidBrush(Color(v, 0, "Color", GetSysColor(COLOR_BTNFACE)));
    InvalidateRect(v.window_, nullptr, TRUE);
  }

  // ---- writing the user's changes into the model ----
  static void Store(Win32FormView& v, size_t i, const char* property, const std::string& text) {
    v.site_.Store(i, property, text);
  }
  static void Click(Win32FormView& v, size_t i) { v.site_.Click(i); }
  static void Change(Win32FormView& v, size_t i) { v.site_.Change(i); }
  static void MouseUp(Win32FormView& v, size_t i, FormMouseButton b) { v.site_.MouseUp(i, b); }

  static Control* DefaultOrCancel(Win32FormView& v, const char* property) {
    for (auto& c : v.controls_)
      if (c && (c->kind == ControlClass::Button || c->kind == ControlClass::BitBtn) && ButtonRole(Props(v), c->index, property) &&
          IsWindowEnabled(c->hwnd) && IsWindowVisible(c->hwnd))
        return c.get();
    return nullptr;
  }

  static void OnCommand(Win32FormView& v, WPARAM wparam, LPARAM lparam) {
    const int id = LOWORD(wparam);
    const int code = HIWORD(wparam);
    if (id == IDOK || id == IDCANCEL) {
      // Enter and Esc from the dialog manager when no control of that id exists.
      if (Control* b = DefaultOrCancel(v, id == IDOK ? "Default" : "Cancel")) SendMessageA(b->hwnd, BM_CLICK, 0, 0);
      return;
    }
    if (id < kFirstControlId || static_cast<size_t>(id - kFirstControlId) >= v.controls_.size()) return;
    Control* c = v.controls_[static_cast<size_t>(id - kFirstControlId)].get();
    if (!c || v.updating_) return;
    if (auto command = AdapterOf(c->kind).command) return command(v.site_, *c, code);
    const size_t i = c->index;
    switch (c->kind) {
      case ControlClass::Label:
      case ControlClass::StaticText:
        if (code == STN_CLICKED && c->kind == ControlClass::Label) Click(v, i);
        break;
      case ControlClass::Edit:
      case ControlClass::MaskEdit:
        if (code == EN_CHANGE) {
          Store(v, i, "Text", c->edit_mask ? c->edit_mask->Text() : WindowText(c->hwnd));
          Change(v, i);
        }
        break;
      case ControlClass::ListBox:
      case ControlClass::CheckListBox:
        if (code == LBN_SELCHANGE) Click(v, i);
        break;
      case ControlClass::FileList:
        if (code == LBN_SELCHANGE) Change(v, i);
        break;
      case ControlClass::DirList:
        if (code == LBN_DBLCLK) {
          const int sel = static_cast<int>(SendMessageA(c->hwnd, LB_GETCURSEL, 0, 0));
          if (sel >= 0 && static_cast<size_t>(sel) < c->paths.size() && c->paths[static_cast<size_t>(sel)] != c->folder) {
            c->folder = c->paths[static_cast<size_t>(sel)];
            FillFolder(v, *c);
            FolderChanged(v, *c);
            Change(v, i);
          }
        }
        break;
      case ControlClass::ComboBox:
        if (code == CBN_SELCHANGE) {
          const int sel = static_cast<int>(SendMessageA(c->hwnd, CB_GETCURSEL, 0, 0));
          Store(v, i, "ItemIndex", std::to_string(sel));
          Store(v, i, "Text", sel >= 0 ? ItemText(*c, sel) : WindowText(c->hwnd));
          Change(v, i);
          Click(v, i);
        } else if (code == CBN_EDITCHANGE) {
          Store(v, i, "Text", WindowText(c->hwnd));
          Store(v, i, "ItemIndex", std::to_string(SendMessageA(c->hwnd, CB_GETCURSEL, 0, 0)));
          Change(v, i);
        }
        break;
      case ControlClass::DriveCombo:
      case ControlClass::FilterCombo:
      case ControlClass::ShellCombo:
        if (code == CBN_SELCHANGE) {
          const int sel = static_cast<int>(SendMessageA(c->hwnd, CB_GETCURSEL, 0, 0));
          if (sel >= 0 && static_cast<size_t>(sel) < c->paths.size() && c->kind != ControlClass::FilterCombo) {
            c->folder = c->paths[static_cast<size_t>(sel)];
            if (c->kind == ControlClass::ShellCombo) FillFolder(v, *c);
          }
          FolderChanged(v, *c);
          Change(v, i);
        }
        break;
      default:
        break;
    }
  }

  // The HTML viewer's link clicks and refresh requests.
  static LRESULT HtmlNotify(Win32FormView& v, size_t i, NMHDR* n) {
    if (!v.events_ || v.updating_) return 0;
    try {
      if (n->code == kHtmlLinkClick)
        return v.events_->OnLinkClick(i, reinterpret_cast<HtmlLinkNotify*>(n)->link) ? 1 : 0;
      if (n->code == kHtmlMetaRefresh) {
        const auto* r = reinterpret_cast<HtmlRefreshNotify*>(n);
        v.events_->OnMetaRefresh(i, r->delay, r->url);
      }
    } catch (...) {
      // An exception never leaves a window procedure.
    }
    return 0;
  }

  static LRESULT OnNotify(Win32FormView& v, NMHDR* n) {
    Control* c = ControlOf(v, n->hwndFrom);
    if (!c) return 0;
    const size_t i = c->index;
    if (c->kind == ControlClass::Html) return HtmlNotify(v, i, n);
    if (c->kind == ControlClass::TreeView || c->kind == ControlClass::ShellTree) {
      if (n->code == TVN_SELCHANGEDA || n->code == TVN_SELCHANGEDW) {
        if (c->kind == ControlClass::ShellTree) c->folder = TreePath(*c, reinterpret_cast<NMTREEVIEWA*>(n)->itemNew.hItem);
        Change(v, i);
      } else if (n->code == TVN_ITEMEXPANDINGA || n->code == TVN_ITEMEXPANDINGW) {
        if (c->kind == ControlClass::ShellTree) ExpandTreeFolder(*c, reinterpret_cast<NMTREEVIEWA*>(n)->itemNew.hItem);
      } else if (n->code == TVN_GETDISPINFOA || n->code == TVN_GETDISPINFOW) {
        auto* info = reinterpret_cast<NMTVDISPINFOA*>(n);
        if (info->item.mask & TVIF_CHILDREN) {
          const size_t p = static_cast<size_t>(info->item.lParam);
          info->item.cChildren = p < c->paths.size() && HasSubfolder(c->paths[p]);
          info->item.mask |= TVIF_DI_SETITEM;  // the tree keeps the answer
        }
      } else if (n->code == NM_CLICK || n->code == NM_RCLICK) {
        MouseUp(v, i, n->code == NM_CLICK ? FormMouseButton::Left : FormMouseButton::Right);
      }
    } else if (c->kind == ControlClass::ShellList) {
      if (n->code == LVN_ITEMCHANGED) {
        auto* item = reinterpret_cast<NMLISTVIEW*>(n);
        if ((item->uChanged & LVIF_STATE) && (item->uNewState & LVIS_SELECTED) && !(item->uOldState & LVIS_SELECTED))
          Change(v, i);
      } else if (n->code == NM_DBLCLK) {
        const std::string path = SelectedPath(*c);
        if (!path.empty() && path.back() == '\\') {
          c->folder = path;
          FillFolder(v, *c);
        }
      }
    }
    return 0;
  }

  static std::string SelectedPath(const Control& c) {
    const int sel = static_cast<int>(SendMessageA(c.hwnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
    if (sel < 0) return "";
    LVITEMA item{};
    item.mask = LVIF_PARAM;
    item.iItem = sel;
    SendMessageA(c.hwnd, LVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&item));
    const size_t p = static_cast<size_t>(item.lParam);
    return p < c.paths.size() ? c.paths[p] : "";
  }

  static void OnScroll(Win32FormView& v, HWND from) {
    Control* c = ControlOf(v, from);
    if (!c || v.updating_) return;
    if (c->kind == ControlClass::TrackBar) {
      const std::string pos = std::to_string(SendMessageA(c->hwnd, TBM_GETPOS, 0, 0));
      if (pos == Text(v, c->index, "Position")) return;
      Store(v, c->index, "Position", pos);
      Change(v, c->index);
    } else if (c->kind == ControlClass::UpDown) {
      Store(v, c->index, "Position", std::to_string(SendMessageA(c->hwnd, UDM_GETPOS32, 0, 0)));
      Click(v, c->index);
    }
  }

  // ---- colours ----
  static LRESULT OnColor(Win32FormView& v, UINT message, HDC dc, HWND from) {
    Control* c = ControlOf(v, from);
    if (!c || !c->brush) return 0;
    SetTextColor(dc, IsWindowEnabled(c->hwnd) ? c->font_color : GetSysColor(COLOR_GRAYTEXT));
    SetBkColor(dc, c->color);
    if (c->transparent && (c->kind == ControlClass::Label || c->kind == ControlClass::StaticText || c->kind == ControlClass::CheckBox ||
                           c->kind == ControlClass::RadioButton)) {
      // See-through controls show what lies beneath them: their parent's colour and the
      // graphic controls created before them (an image under a label).
      SetBkMode(dc, TRANSPARENT);
      if (c->see_through) DeleteObject(c->see_through);
      c->see_through = Beneath(v, *c);
      return reinterpret_cast<LRESULT>(c->see_through);
    }
    return reinterpret_cast<LRESULT>(c->brush);
  }

  // A brush holding the picture of what lies beneath a control, aligned with its client
  // area.
  static HBRUSH Beneath(Win32FormView& v, Control& c) {
    const int parent = v.model_.components[c.index].parent;
    const Control* container = parent > 0 ? v.controls_[static_cast<size_t>(parent)].get() : nullptr;
    HBRUSH back = container ? container->brush : v.form_brush_;
    RECT own;
    GetClientRect(c.hwnd, &own);
    if (own.right <= 0 || own.bottom <= 0) return CreateSolidBrush(container ? container->color : GetSysColor(COLOR_BTNFACE));
    HDC screen = GetDC(c.hwnd);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP picture = CreateCompatibleBitmap(screen, own.right, own.bottom);
    ReleaseDC(c.hwnd, screen);
    HGDIOBJ old = SelectObject(memory, picture);
    FillRect(memory, &own, back);
    for (size_t i = 0; i < c.index; ++i) {
      Control* below = v.controls_[i].get();
      if (!below || v.model_.components[i].parent != parent || !IsGraphic(below->kind) ||
          below->kind == ControlClass::Label || below->kind == ControlClass::SpeedButton || !IsWindowVisible(below->hwnd))
        continue;
      RECT overlap;
      if (!IntersectRect(&overlap, &below->bounds, &c.bounds)) continue;
      POINT origin;
      SetViewportOrgEx(memory, below->bounds.left - c.bounds.left, below->bounds.top - c.bounds.top, &origin);
      PaintGraphic(Props(v), *below, memory);
      SetViewportOrgEx(memory, origin.x, origin.y, nullptr);
    }
    SelectObject(memory, old);
    DeleteDC(memory);
    HBRUSH brush = CreatePatternBrush(picture);
    DeleteObject(picture);
    return brush;
  }

  // ---- owner-drawn items ----
  static void DrawCheckItem(Win32FormView& v, Control& c, DRAWITEMSTRUCT& d) {
    if (d.itemID == static_cast<UINT>(-1)) return;
    const bool selected = d.itemState & ODS_SELECTED;
    const bool enabled = IsWindowEnabled(c.hwnd);
    FillRect(d.hDC, &d.rcItem, selected ? GetSysColorBrush(COLOR_HIGHLIGHT) : c.brush);
    const int box = std::min<int>(d.rcItem.bottom - d.rcItem.top - 2, Scale(v, 13));
    RECT check = {d.rcItem.left + 2, d.rcItem.top + (d.rcItem.bottom - d.rcItem.top - box) / 2, 0, 0};
    check.right = check.left + box;
    check.bottom = check.top + box;
    RECT back = check;
    InflateRect(&back, 1, 1);
    FillRect(d.hDC, &back, c.brush);
    const bool on = d.itemID < c.checks.size() && c.checks[d.itemID];
    UINT state = DFCS_BUTTONCHECK | (on ? DFCS_CHECKED : 0) | (enabled ? 0 : DFCS_INACTIVE);
    if (Bool(v, c.index, "Flat")) state |= DFCS_FLAT;
    DrawFrameControl(d.hDC, &check, DFC_BUTTON, state);
    RECT text = d.rcItem;
    text.left = check.right + 4;
    SetBkMode(d.hDC, TRANSPARENT);
    SetTextColor(d.hDC, !enabled ? GetSysColor(COLOR_GRAYTEXT) : selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : c.font_color);
    const std::string s = ItemText(c, static_cast<int>(d.itemID));
    DrawTextA(d.hDC, s.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (d.itemState & ODS_FOCUS) DrawFocusRect(d.hDC, &d.rcItem);
  }

};

using Impl = Win32FormView::Impl;

LRESULT Impl::FormProcBody(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  Win32FormView* v = static_cast<Win32FormView*>(GetPropA(window, kViewProp));
  if (!v) return DefWindowProcA(window, message, wparam, lparam);
  switch (message) {
    case WM_COMMAND:
      Impl::OnCommand(*v, wparam, lparam);
      return 0;
    case WM_NOTIFY:
      return Impl::OnNotify(*v, reinterpret_cast<NMHDR*>(lparam));
    case WM_HSCROLL:
    case WM_VSCROLL:
      if (lparam) Impl::OnScroll(*v, reinterpret_cast<HWND>(lparam));
      return 0;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
      if (LRESULT brush = Impl::OnColor(*v, message, reinterpret_cast<HDC>(wparam), reinterpret_cast<HWND>(lparam)))
        return brush;
      break;
    case WM_DRAWITEM: {
      auto* d = reinterpret_cast<DRAWITEMSTRUCT*>(lparam);
      if (Win32FormView::Control* c = Impl::ControlOf(*v, d->hwndItem)) {
        if (c->kind == ControlClass::CheckListBox) Impl::DrawCheckItem(*v, *c, *d);
        else if (auto draw = AdapterOf(c->kind).draw) draw(v->site_, *c, *d);
        return TRUE;
      }
      break;
    }
    case WM_MEASUREITEM: {
      auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lparam);
      const size_t i = m->CtlID - kFirstControlId;
      if (m->CtlType == ODT_LISTBOX && i < v->model_components()) {
        const int font = std::abs(Impl::Scale(*v, Impl::Int(*v, i, "Font.Height", -11)));
        m->itemHeight = static_cast<UINT>(std::max(Impl::Scale(*v, Impl::Int(*v, i, "ItemHeight", 13)), font + 3));
        return TRUE;
      }
      break;
    }
    case WM_ERASEBKGND:
    case WM_PRINTCLIENT: {  // themed controls ask their parent to paint what lies beneath them
      RECT r;
      GetClientRect(window, &r);
      FillRect(reinterpret_cast<HDC>(wparam), &r, v->form_brush_);
      return 1;
    }
    case WM_NEXTDLGCTL:
      // The dialog manager's Tab and mnemonic moves. A label passes the focus on to its
      // FocusControl, or to the next control created after it.
      v->keys_.NextControl(window, wparam, lparam, [v](HWND target) -> std::optional<HWND> {
        Win32FormView::Control* c = Impl::ControlOf(*v, target);
        if (!c || c->kind != ControlClass::Label) return std::nullopt;
        return v->LabelTarget(c->index);
      });
      return 0;
    case DM_GETDEFID:
      if (Win32FormView::Control* b = Impl::DefaultOrCancel(*v, "Default"))
        return MAKELRESULT(GetDlgCtrlID(b->hwnd), DC_HASDEFID);
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wparam) == WA_INACTIVE) {
        v->keys_.SaveFocus(window);
      } else {
        v->RestoreFocus();
        return 0;
      }
      break;
    case WM_SETFOCUS:
      v->RestoreFocus();
      return 0;
    case WM_SHOWWINDOW:
      if (wparam) {
        // Back to the default system menu, with Close greyed: the close box does nothing.
        GetSystemMenu(window, TRUE);
        EnableMenuItem(GetSystemMenu(window, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
        if (v->events_) try {
            v->events_->OnShown();
          } catch (...) {
          }
      }
      break;
    case WM_TIMER:
      if (wparam == kTimerId && v->events_) {
        try {
          v->events_->OnTimer();
        } catch (...) {
        }
        return 0;
      }
      break;
    case WM_CLOSE:
      if (!v->CanClose()) return 0;  // refused
      v->Hide();
      if (v->events_) try {
          v->events_->OnClosed();
        } catch (...) {
        }
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

// Panels and group boxes: they paint themselves and pass their children's notifications on
// to the form, which handles every control.
LRESULT Impl::ContainerProcBody(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_COMMAND:
    case WM_NOTIFY:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
      if (HWND root = GetAncestor(window, GA_ROOT)) return SendMessageA(root, message, wparam, lparam);
      break;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      if (Win32FormView* v = Impl::From(window))
        if (Win32FormView::Control* c = Impl::ControlOf(*v, window)) Impl::Paint(*v, *c, dc);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      if (Win32FormView* v = Impl::From(window))
        if (Win32FormView::Control* c = Impl::ControlOf(*v, window)) Impl::Paint(*v, *c, reinterpret_cast<HDC>(wparam));
      return 0;
    case WM_GETDLGCODE:
      return DLGC_STATIC;
    case WM_SETTEXT:
    case WM_ENABLE: {
      const LRESULT r = DefWindowProcA(window, message, wparam, lparam);
      InvalidateRect(window, nullptr, TRUE);
      return r;
    }
    default:
      break;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

LRESULT Impl::GraphicProcBody(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  Win32FormView* v = Impl::From(window);
  Win32FormView::Control* c = v ? Impl::ControlOf(*v, window) : nullptr;
  switch (message) {
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window, &ps);
      if (c) Impl::Paint(*v, *c, dc);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_PRINTCLIENT:
      if (c) Impl::Paint(*v, *c, reinterpret_cast<HDC>(wparam));
      return 0;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      if (c && !v->updating_) {
        const size_t i = c->index;
        const FormMouseButton b = message == WM_LBUTTONUP   ? FormMouseButton::Left
                                  : message == WM_RBUTTONUP ? FormMouseButton::Right
                                                            : FormMouseButton::Middle;
        if (c->kind == ControlClass::Shape) Impl::MouseUp(*v, i, b);
        else if (c->kind == ControlClass::Image && b == FormMouseButton::Left) Impl::Click(*v, i);
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

// A check list box toggles an item's mark on a click in its box or on the space bar.
LRESULT Impl::CheckListProcBody(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  Win32FormView* v = Impl::From(window);
  Win32FormView::Control* c = v ? Impl::ControlOf(*v, window) : nullptr;
  if (!c || !c->old_proc) return DefWindowProcA(window, message, wparam, lparam);
  const WNDPROC old = c->old_proc;
  int toggle = -1;
  if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
    const LRESULT hit = SendMessageA(window, LB_ITEMFROMPOINT, 0, lparam);
    const int item = LOWORD(hit);
    const int box = Impl::Scale(*v, 13) + 4;
    if (!HIWORD(hit) && static_cast<short>(LOWORD(lparam)) < box) toggle = item;
  } else if (message == WM_KEYDOWN && wparam == VK_SPACE) {
    toggle = static_cast<int>(SendMessageA(window, LB_GETCURSEL, 0, 0));
  } else if (message == WM_CHAR && wparam == ' ') {
    return 0;
  }
  const LRESULT result = CallWindowProcA(old, window, message, wparam, lparam);
  if (toggle >= 0 && static_cast<size_t>(toggle) < c->checks.size() && IsWindowEnabled(window)) {
    c->checks[static_cast<size_t>(toggle)] = !c->checks[static_cast<size_t>(toggle)];
    RECT r;
    SendMessageA(window, LB_GETITEMRECT, static_cast<WPARAM>(toggle), reinterpret_cast<LPARAM>(&r));
    InvalidateRect(window, &r, FALSE);
    Impl::Change(*v, c->index);
  }
  return result;
}

// A masked edit takes typed characters only where its mask allows them, skips literals and
// blanks what is erased; the window shows the mask's text, and the change notification that
// setting it sends writes the model.
LRESULT Impl::MaskEditProcBody(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  Win32FormView* v = Impl::From(window);
  Win32FormView::Control* c = v ? Impl::ControlOf(*v, window) : nullptr;
  if (!c || !c->old_proc) return DefWindowProcA(window, message, wparam, lparam);
  const WNDPROC old = c->old_proc;
  forms::EditMask* mask = c->edit_mask.get();
  if (!mask || (GetWindowLongA(window, GWL_STYLE) & ES_READONLY))
    return CallWindowProcA(old, window, message, wparam, lparam);
  DWORD start = 0, end = 0;
  CallWindowProcA(old, window, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  auto show = [&](size_t caret) {
    const std::string text = mask->Display();
    CallWindowProcA(old, window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    CallWindowProcA(old, window, EM_SETSEL, caret, static_cast<LPARAM>(caret));
  };
  auto type = [&](std::string_view keys) {
    size_t caret = start;
    if (end > start) mask->Clear(start, end);
    bool typed = false;
    for (char ch : keys)
      if (auto next = mask->Type(caret, ch)) {
        caret = *next;
        typed = true;
      }
    if (!typed && end <= start) {
      MessageBeep(MB_OK);
      return;
    }
    show(caret);
  };
  switch (message) {
    case WM_CHAR: {
      const char ch = static_cast<char>(wparam);
      if (ch == '\b') {
        if (end > start) {
          mask->Clear(start, end);
          show(start);
        } else {
          show(mask->Backspace(start));
        }
        return 0;
      }
      if (static_cast<unsigned char>(ch) < 32) break;  // copy, cut, paste and the like
      type(std::string_view(&ch, 1));
      return 0;
    }
    case WM_KEYDOWN:
      if (wparam == VK_DELETE) {
        mask->Clear(start, end > start ? end : start + 1);
        show(start);
        return 0;
      }
      break;
    case WM_PASTE:
      if (OpenClipboard(window)) {
        std::string text;
        if (HANDLE data = GetClipboardData(CF_TEXT)) {
          if (const char* p = static_cast<const char*>(GlobalLock(data))) text = p;
          GlobalUnlock(data);
        }
        CloseClipboard();
        type(text);
      }
      return 0;
    case WM_CUT:
      CallWindowProcA(old, window, WM_COPY, 0, 0);
      mask->Clear(start, end);
      show(start);
      return 0;
    default:
      break;
  }
  return CallWindowProcA(old, window, message, wparam, lparam);
}

namespace {
void RegisterClasses() {
  static bool done = false;
  if (done) return;
  done = true;
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA wc{};
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpfnWndProc = Guarded<Impl::FormProcBody>;
  wc.lpszClassName = kFormClass;
  wc.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
  RegisterClassA(&wc);
  wc.hIcon = nullptr;
  wc.lpfnWndProc = Guarded<Impl::ContainerProcBody>;
  wc.lpszClassName = kContainerClass;
  RegisterClassA(&wc);
  wc.lpfnWndProc = Guarded<Impl::GraphicProcBody>;
  wc.lpszClassName = kGraphicClass;
  wc.style = CS_DBLCLKS;
  RegisterClassA(&wc);
  RegisterHtmlViewerClass();
  InitCommonControlClasses(ICC_BAR_CLASSES | ICC_PROGRESS_CLASS | ICC_UPDOWN_CLASS | ICC_TREEVIEW_CLASSES |
                           ICC_LISTVIEW_CLASSES | ICC_ANIMATE_CLASS | ICC_STANDARD_CLASSES);
}

}  // namespace

Win32FormView::Win32FormView(forms::FormModel& model, FormViewEvents* events) : model_(model), events_(events) {}

Win32FormView::~Win32FormView() { Destroy(); }

size_t Win32FormView::model_components() const { return model_.components.size(); }

std::string Win32FormView::Create() {
  if (window_) return "";
  if (model_.Empty()) return "the form has no components";
  // For the rest of the run a drive without a medium (an empty card reader or floppy drive)
  // fails quietly instead of raising the system's box when a folder, file, drive or shell
  // control looks at it.
  SetErrorMode(SetErrorMode(0) | SEM_FAILCRITICALERRORS);
  RegisterClasses();
  if (!com_) com_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  HDC screen = GetDC(nullptr);
  props_.dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  props_.design_dpi =
      Impl::Bool(*this, 0, "Scaled") ? std::max(1, Impl::Int(*this, 0, "PixelsPerInch", 96)) : props_.dpi;

  // A dialog frame with a system menu, its own taskbar button, and child windows that the
  // dialog manager walks into.
  const std::string border = Impl::Text(*this, 0, "BorderStyle");
  const std::string icons = Impl::Text(*this, 0, "BorderIcons");
  DWORD style = WS_POPUP | WS_CAPTION | WS_CLIPCHILDREN;
  DWORD ex = WS_EX_APPWINDOW | WS_EX_CONTROLPARENT;
  if (icons.find("biSystemMenu") != std::string::npos) style |= WS_SYSMENU;
  if (border == "bsDialog" || border == "bsNone") {
    ex |= WS_EX_DLGMODALFRAME;
  } else {
    if (border == "bsSizeable" || border == "bsSizeToolWin") style |= WS_THICKFRAME;
    if (icons.find("biMinimize") != std::string::npos) style |= WS_MINIMIZEBOX;
    if (icons.find("biMaximize") != std::string::npos && border == "bsSizeable") style |= WS_MAXIMIZEBOX;
    if (border == "bsToolWindow" || border == "bsSizeToolWin") ex |= WS_EX_TOOLWINDOW;
  }
  // The client size: stored ClientWidth/ClientHeight, else the outer size, else the default.
  RECT frame = {0, 0, 0, 0};
  AdjustWindowRectEx(&frame, style, FALSE, ex);
  const int frame_w = frame.right - frame.left, frame_h = frame.bottom - frame.top;
  int client_w = Impl::Scale(*this, Impl::Int(*this, 0, "ClientWidth", 462));
  int client_h = Impl::Scale(*this, Impl::Int(*this, 0, "ClientHeight", 181));
  if (!Impl::Has(*this, 0, "ClientWidth") && Impl::Has(*this, 0, "Width"))
    client_w = Impl::Scale(*this, Impl::Int(*this, 0, "Width")) - frame_w;
  if (!Impl::Has(*this, 0, "ClientHeight") && Impl::Has(*this, 0, "Height"))
    client_h = Impl::Scale(*this, Impl::Int(*this, 0, "Height")) - frame_h;

  window_ = CreateWindowExA(ex, kFormClass, Impl::Text(*this, 0, "Caption").c_str(), style,
                            Impl::Scale(*this, Impl::Int(*this, 0, "Left")), Impl::Scale(*this, Impl::Int(*this, 0, "Top")),
                            client_w + frame_w, client_h + frame_h, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (!window_) return "the form's window could not be created (error " + std::to_string(GetLastError()) + ")";
  SetPropA(window_, kViewProp, this);
  const std::string& name = model_.Root().name;
  if (!name.empty() && (form_atom_ = GlobalAddAtomA(name.c_str())) != 0)
    SetPropA(window_, kNameProp, reinterpret_cast<HANDLE>(static_cast<uintptr_t>(form_atom_)));
  form_brush_ = CreateSolidBrush(Impl::Color(*this, 0, "Color", GetSysColor(COLOR_BTNFACE)));

  controls_.clear();
  controls_.resize(model_.components.size());
  updating_ = true;
  Impl::CreateChildren(*this, 0, window_);
  for (auto& c : controls_)
    if (c) Impl::UpdateControl(*this, *c);
  Impl::Layout(*this);
  // Trees were filled while their windows were small: their selection comes back into view
  // with the left edge showing.
  for (auto& c : controls_)
    if (c && c->kind == ControlClass::ShellTree) {
      SendMessageA(c->hwnd, TVM_ENSUREVISIBLE, 0, SendMessageA(c->hwnd, TVM_GETNEXTITEM, TVGN_CARET, 0));
      SendMessageA(c->hwnd, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);
    }
  updating_ = false;
  SetTimer(window_, kTimerId, 1000, nullptr);
  return "";
}

void Win32FormView::Destroy() {
  if (!window_) return;
  KillTimer(window_, kTimerId);
  for (auto& c : controls_)
    if (c) {
      RemovePropA(c->hwnd, kIndexProp);
      RemovePropA(c->hwnd, kNameProp);
      if (c->name_atom) GlobalDeleteAtom(c->name_atom);
      if (c->old_proc) SetWindowLongPtrA(c->hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(c->old_proc));
      c->movie.reset();  // the player goes while its frame is still there
    }
  RemovePropA(window_, kNameProp);
  if (form_atom_) GlobalDeleteAtom(form_atom_);
  form_atom_ = 0;
  RemovePropA(window_, kViewProp);
  DestroyWindow(window_);
  window_ = nullptr;
  controls_.clear();
  if (form_brush_) DeleteObject(form_brush_);
  form_brush_ = nullptr;
  keys_.Forget();
  if (com_) CoUninitialize();
  com_ = false;
}

HtmlViewer* Win32FormView::Html(size_t component) const {
  if (component >= controls_.size() || !controls_[component] || controls_[component]->kind != ControlClass::Html) return nullptr;
  return HtmlViewerOf(controls_[component]->hwnd);
}

HWND Win32FormView::ControlWindow(size_t component) const {
  if (component == 0) return window_;
  return component < controls_.size() && controls_[component] ? controls_[component]->hwnd : nullptr;
}

void Win32FormView::Show() {
  if (!window_) return;
  // Drawn double buffered while it appears (the whole window with its controls, painted off
  // screen first), so that it does not flicker over the window it replaces.
  const LONG_PTR ex = GetWindowLongPtrA(window_, GWL_EXSTYLE);
  SetWindowLongPtrA(window_, GWL_EXSTYLE, ex | WS_EX_COMPOSITED);
  ShowWindow(window_, SW_SHOW);
  SetForegroundWindow(window_);
  RestoreFocus();
  UpdateWindow(window_);
  SetWindowLongPtrA(window_, GWL_EXSTYLE, ex & ~static_cast<LONG_PTR>(WS_EX_COMPOSITED));
}

void Win32FormView::Hide() {
  if (window_) ShowWindow(window_, SW_HIDE);
}

bool Win32FormView::Visible() const { return window_ && IsWindowVisible(window_); }

void Win32FormView::CenterOnScreen() {
  if (!window_) return;
  RECT r;
  GetWindowRect(window_, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  SetWindowPos(window_, nullptr, (GetSystemMetrics(SM_CXSCREEN) - w) / 2, (GetSystemMetrics(SM_CYSCREEN) - h) / 2, 0,
               0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void Win32FormView::MoveTo(int left, int top) {
  if (!window_) return;
  RECT r;
  GetWindowRect(window_, &r);
  const int w = r.right - r.left, h = r.bottom - r.top;
  MONITORINFO info{};
  info.cbSize = sizeof info;
  GetMonitorInfoA(MonitorFromPoint(POINT{left, top}, MONITOR_DEFAULTTONEAREST), &info);
  const RECT& work = info.rcWork;
  const Rect area = {static_cast<int>(work.left), static_cast<int>(work.top), static_cast<int>(work.right - work.left),
                     static_cast<int>(work.bottom - work.top)};
  const Rect placed = PlaceInsideWorkArea({left, top, w, h}, area);
  SetWindowPos(window_, nullptr, placed.left, placed.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

POINT Win32FormView::Position() const {
  RECT r{};
  if (window_) GetWindowRect(window_, &r);
  return {r.left, r.top};
}

void Win32FormView::Update(size_t component) {
  if (!window_ || component >= model_.components.size()) return;
  const bool was = updating_;
  updating_ = true;
  if (component == 0) {
    Impl::UpdateForm(*this);
  } else if (Control* c = controls_[component].get()) {
    Impl::UpdateControl(*this, *c);
    Impl::Layout(*this);
  }
  updating_ = was;
}

void Win32FormView::UpdateAll() {
  if (!window_) return;
  const bool was = updating_;
  updating_ = true;
  Impl::UpdateForm(*this);
  for (auto& c : controls_)
    if (c) Impl::UpdateControl(*this, *c);
  Impl::Layout(*this);
  updating_ = was;
}

std::string Win32FormView::SelectedText(size_t component) const {
  const Control* c = component < controls_.size() ? controls_[component].get() : nullptr;
  if (!c) return "";
  switch (c->kind) {
    case ControlClass::ListBox:
    case ControlClass::CheckListBox:
    case ControlClass::ComboBox: {
      const int sel = ItemIndex(component);
      if (c->kind == ControlClass::ComboBox && sel < 0) return WindowText(c->hwnd);
      return sel >= 0 ? Impl::ItemText(*c, sel) : "";
    }
    case ControlClass::FileList: {
      const int sel = ItemIndex(component);
      return sel >= 0 ? c->folder + Impl::ItemText(*c, sel) : "";
    }
    case ControlClass::TreeView:
      return Impl::TreeItemText(*c, reinterpret_cast<HTREEITEM>(SendMessageA(c->hwnd, TVM_GETNEXTITEM, TVGN_CARET, 0)));
    case ControlClass::ShellList:
      return Impl::SelectedPath(*c);
    case ControlClass::FilterCombo: {
      const int sel = ItemIndex(component);
      return sel >= 0 && static_cast<size_t>(sel) < c->paths.size() ? c->paths[static_cast<size_t>(sel)] : "";
    }
    case ControlClass::DirList:
    case ControlClass::DriveCombo:
    case ControlClass::ShellTree:
    case ControlClass::ShellCombo:
      return c->folder;
    default:
      return "";
  }
}

int Win32FormView::ItemIndex(size_t component) const {
  const Control* c = component < controls_.size() ? controls_[component].get() : nullptr;
  if (!c) return -1;
  if (RecordOf(c->kind).combo_like) return static_cast<int>(SendMessageA(c->hwnd, CB_GETCURSEL, 0, 0));
  if (RecordOf(c->kind).list_like) return static_cast<int>(SendMessageA(c->hwnd, LB_GETCURSEL, 0, 0));
  if (c->kind == ControlClass::ShellList)
    return static_cast<int>(SendMessageA(c->hwnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  return -1;
}

bool Win32FormView::ItemChecked(size_t component, int item) const {
  const Control* c = component < controls_.size() ? controls_[component].get() : nullptr;
  return c && item >= 0 && static_cast<size_t>(item) < c->checks.size() && c->checks[static_cast<size_t>(item)];
}

void Win32FormView::SetItemChecked(size_t component, int item, bool checked) {
  Control* c = component < controls_.size() ? controls_[component].get() : nullptr;
  if (!c || item < 0 || static_cast<size_t>(item) >= c->checks.size()) return;
  c->checks[static_cast<size_t>(item)] = checked;
  InvalidateRect(c->hwnd, nullptr, FALSE);
}

std::vector<forms::TreeNodeData> Win32FormView::TreeNodes(size_t component) const {
  std::vector<forms::TreeNodeData> nodes;
  const Control* c = component < controls_.size() ? controls_[component].get() : nullptr;
  if (!c || c->kind != ControlClass::TreeView) return nodes;
  for (HTREEITEM item : c->nodes) {
    int depth = 0;
    for (HTREEITEM p = item; (p = reinterpret_cast<HTREEITEM>(
                                  SendMessageA(c->hwnd, TVM_GETNEXTITEM, TVGN_PARENT, reinterpret_cast<LPARAM>(p))));)
      ++depth;
    forms::TreeNodeData node;
    node.text = Impl::TreeItemText(*c, item);
    node.depth = depth;
    nodes.push_back(node);
  }
  return nodes;
}

void Win32FormView::SetTreeNodes(size_t component, const std::vector<forms::TreeNodeData>& nodes) {
  Control* c = component < controls_.size() ? controls_[component].get() : nullptr;
  if (!c || c->kind != ControlClass::TreeView) return;
  const bool was = updating_;
  updating_ = true;
  Impl::FillTree(*c, nodes);
  updating_ = was;
}

void Win32FormView::SelectTreeNode(size_t component, int node) {
  Control* c = component < controls_.size() ? controls_[component].get() : nullptr;
  if (!c || c->kind != ControlClass::TreeView) return;
  HTREEITEM item = node >= 0 && static_cast<size_t>(node) < c->nodes.size() ? c->nodes[static_cast<size_t>(node)] : nullptr;
  const bool was = updating_;
  updating_ = true;
  SendMessageA(c->hwnd, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
  updating_ = was;
}

void Win32FormView::SetItemIndex(size_t component, int item) {
  Control* c = component < controls_.size() ? controls_[component].get() : nullptr;
  if (!c || (c->kind != ControlClass::ListBox && c->kind != ControlClass::CheckListBox)) return;
  const bool was = updating_;
  updating_ = true;
  SendMessageA(c->hwnd, LB_SETCURSEL, static_cast<WPARAM>(item), 0);
  updating_ = was;
}

int Win32FormView::SelectedTreeNode(size_t component) const {
  const Control* c = component < controls_.size() ? controls_[component].get() : nullptr;
  if (!c || c->kind != ControlClass::TreeView) return -1;
  const auto item = reinterpret_cast<HTREEITEM>(SendMessageA(c->hwnd, TVM_GETNEXTITEM, TVGN_CARET, 0));
  for (size_t i = 0; i < c->nodes.size(); ++i)
    if (c->nodes[i] == item) return static_cast<int>(i);
  return -1;
}

std::string Win32FormView::DataError(size_t component) const {
  const Control* c = component < controls_.size() ? controls_[component].get() : nullptr;
  return c ? c->data_error : "";
}

std::string Win32FormView::Folder(size_t component) const {
  const Control* c = component < controls_.size() ? controls_[component].get() : nullptr;
  return c ? c->folder : "";
}

bool Win32FormView::SetFolder(size_t component, const std::string& folder) {
  Control* c = component < controls_.size() ? controls_[component].get() : nullptr;
  if (!c || !FolderExists(folder)) return false;
  const bool was = updating_;
  updating_ = true;
  switch (c->kind) {
    case ControlClass::FileList:
    case ControlClass::DirList:
    case ControlClass::ShellList:
    case ControlClass::ShellCombo:
    case ControlClass::ShellTree:
      c->folder = IncludeTrailingBackslash(folder);
      Impl::FillFolder(*this, *c);
      Impl::FolderChanged(*this, *c);
      break;
    case ControlClass::DriveCombo:
      Impl::FillDrives(*this, *c, folder);
      Impl::FolderChanged(*this, *c);
      break;
    default:
      updating_ = was;
      return false;
  }
  updating_ = was;
  return true;
}

HWND Win32FormView::LabelTarget(size_t label) const {
  auto usable = [](HWND w) {
    return w && IsWindowVisible(w) && IsWindowEnabled(w) && (GetWindowLongA(w, GWL_STYLE) & WS_TABSTOP);
  };
  const forms::PropertyResult focus = model_.GetPropertyText(label, "FocusControl");
  if (focus.ok && !focus.text.empty())
    if (auto target = model_.FindComponent(focus.text); target && usable(ControlWindow(*target)))
      return ControlWindow(*target);
  for (size_t i = label + 1; i < controls_.size(); ++i)
    if (controls_[i] && usable(controls_[i]->hwnd)) return controls_[i]->hwnd;
  return nullptr;
}

void Win32FormView::RestoreFocus() {
  if (!window_) return;
  HWND active = nullptr;
  const forms::PropertyResult named = model_.GetPropertyText(0, "ActiveControl");
  if (named.ok && !named.text.empty())
    if (auto c = model_.FindComponent(named.text)) active = ControlWindow(*c);
  keys_.RestoreFocus(window_, active);
}

}  // namespace setup
