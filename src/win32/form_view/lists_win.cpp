// The lists family: list boxes, check list boxes (their marks, drawn and toggled here) and
// combo boxes; their window styles, items, selections and notifications, and the item
// access the folder controls share.
#include "form_view/lists_win.hpp"

#include <algorithm>
#include <string>

#include "base/text.hpp"

namespace setup {

using forms::ControlClass;
using forms::RecordOf;

// The reset also drops the selection, so UpdateList sets the selection after this call and not
// before. In a window with a sort style each added string goes to its sorted place, so the
// window's order can differ from the vector's.
void SetItems(FormControl& c, const std::vector<std::string>& items) {
  const bool combo = RecordOf(c.kind).combo_like;
  SendMessageA(c.hwnd, combo ? CB_RESETCONTENT : LB_RESETCONTENT, 0, 0);
  for (const std::string& item : items)
    SendMessageA(c.hwnd, combo ? CB_ADDSTRING : LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item.c_str()));
}
std::vector<std::string> GetItems(const FormControl& c) {
  const bool combo = RecordOf(c.kind).combo_like;
  std::vector<std::string> items;
  // A failed count is negative (LB_ERR and CB_ERR are -1), so the loop below does not run and the
  // result is empty.
  const int n = static_cast<int>(SendMessageA(c.hwnd, combo ? CB_GETCOUNT : LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) items.push_back(ItemText(c, i));
  return items;
}
std::string ItemText(const FormControl& c, int item) {
  const bool combo = RecordOf(c.kind).combo_like;
  const LRESULT n = SendMessageA(c.hwnd, combo ? CB_GETLBTEXTLEN : LB_GETTEXTLEN, item, 0);
  // A negative length is the control's answer to an index it does not have, such as -1 or one past
  // the last item; the caller gets an empty string.
  if (n < 0) return "";
  // The length leaves out the terminating null that the control writes too. For "abc" n is 3, the
  // buffer has 4 bytes, and the resize below cuts it back to 3.
  std::string s(static_cast<size_t>(n) + 1, '\0');
  SendMessageA(c.hwnd, combo ? CB_GETLBTEXT : LB_GETTEXT, item, reinterpret_cast<LPARAM>(s.data()));
  s.resize(static_cast<size_t>(n));
  return s;
}

// A list box's selected item is its state (a combo box keeps its selection in published
// properties).
static void StoreSelection(FormSite& site, FormControl& c) {
  // With nothing selected LB_GETCURSEL gives -1, which is stored as it is; UpdateList can hand it
  // back to LB_SETCURSEL, where -1 clears the selection.
  if (c.kind == ControlClass::ListBox || c.kind == ControlClass::CheckListBox)
    site.model.components[c.index].state.item_index = static_cast<int>(SendMessageA(c.hwnd, LB_GETCURSEL, 0, 0));
}

// Returns only the bits special to the class and fills in the window class; Impl::Style in
// form_view_win.cpp adds WS_CHILD and WS_CLIPSIBLINGS.
static DWORD ListStyle(const FormProperties& p, size_t i, ControlClass k, DWORD& ex, const char*& cls) {
  if (k == ControlClass::ComboBox) {
    cls = "COMBOBOX";
    DWORD s = WS_VSCROLL | CBS_AUTOHSCROLL | TabStop(p, i);
    const std::string st = p.Text(i, "Style");
    // Any text other than the two tested here, an empty one included, gives a drop-down list
    // without an edit field.
    s |= st == "csSimple" ? CBS_SIMPLE : st == "csDropDown" ? CBS_DROPDOWN : CBS_DROPDOWNLIST;
    if (p.Bool(i, "Sorted")) s |= CBS_SORT;
    return s;
  }
  cls = "LISTBOX";
  DWORD s = kListBoxStyle | TabStop(p, i);
  ex |= WS_EX_CLIENTEDGE;
  // Owner drawing brings the WM_DRAWITEM messages that end in DrawCheckItem. An owner-drawn list
  // box keeps its strings only with LBS_HASSTRINGS, and ItemText reads them back.
  if (k == ControlClass::CheckListBox) s |= LBS_OWNERDRAWFIXED | LBS_HASSTRINGS;
  if (p.Bool(i, "Sorted")) s |= LBS_SORT;
  if (k == ControlClass::ListBox && p.Bool(i, "MultiSelect")) s |= LBS_EXTENDEDSEL;
  // A multi-column list box scrolls sideways, hence the horizontal scroll bar.
  if (k == ControlClass::ListBox && p.Int(i, "Columns") > 0) s |= LBS_MULTICOLUMN | WS_HSCROLL;
  return s;
}

// A check list box toggles an item's mark on a click in its box or on the space bar.
static LRESULT CheckListProcBody(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  FormSite* site = SiteOf(window);
  FormControl* c = site ? site->ControlOf(window) : nullptr;
  // Covers messages that come while CreateCheckList has installed this procedure but not yet
  // stored the old one.
  if (!c || !c->old_proc) return DefWindowProcA(window, message, wparam, lparam);
  const WNDPROC old = c->old_proc;
  int toggle = -1;
  if (message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) {
    const LRESULT hit = SendMessageA(window, LB_ITEMFROMPOINT, 0, lparam);
    const int item = LOWORD(hit);
    // DrawCheckItem starts the box 2 pixels from the left edge. With a scaled width of 13 the box
    // ends at 15 and clicks count up to 16, so the mark is a little easier to hit than it looks.
    const int box = site->props.Scale(13) + 4;
    // A nonzero high word means that the point lies outside the client area. The cast to short
    // keeps a negative x negative.
    if (!HIWORD(hit) && static_cast<short>(LOWORD(lparam)) < box) toggle = item;
  } else if (message == WM_KEYDOWN && wparam == VK_SPACE) {
    toggle = static_cast<int>(SendMessageA(window, LB_GETCURSEL, 0, 0));
  } else if (message == WM_CHAR && wparam == ' ') {
    // The mark was already toggled on WM_KEYDOWN; passing the character on would let the list box
    // search for an item that starts with a space.
    return 0;
  }
  const LRESULT result = CallWindowProcA(old, window, message, wparam, lparam);
  // With no current item toggle is -1, and in an empty list the count is 0, so neither gets past
  // this test. A disabled list keeps its marks.
  if (toggle >= 0 && toggle < SendMessageA(window, LB_GETCOUNT, 0, 0) && IsWindowEnabled(window)) {
    std::vector<bool>& checks = site->model.components[c->index].state.item_checked;
    const auto k = static_cast<size_t>(toggle);
    // The vector may be shorter than the list; missing entries count as unchecked. With 2 entries,
    // a click on item 4 grows it to 5 and then sets the last one.
    if (checks.size() <= k) checks.resize(k + 1, false);
    checks[k] = !checks[k];
    RECT r;
    SendMessageA(window, LB_GETITEMRECT, static_cast<WPARAM>(toggle), reinterpret_cast<LPARAM>(&r));
    // No erase is needed, because DrawCheckItem fills the whole row itself.
    InvalidateRect(window, &r, FALSE);
    site->CheckToggled(c->index, toggle);
  }
  return result;
}

// Puts CheckListProcBody in front of the list box's own procedure. The old one is kept for passing
// messages on, and Win32FormView::Destroy puts it back.
static void CreateCheckList(FormSite&, FormControl& c) {
  if (c.kind != ControlClass::CheckListBox) return;
  c.old_proc = reinterpret_cast<WNDPROC>(
      SetWindowLongPtrA(c.hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(Guarded<CheckListProcBody>)));
}

static void UpdateList(FormSite& site, FormControl& c) {
  const FormProperties& p = site.props;
  const size_t i = c.index;
  HWND w = c.hwnd;
  switch (c.kind) {
    case ControlClass::ListBox:
    case ControlClass::CheckListBox: {
      const std::vector<std::string> items = SplitLines(p.Text(i, "Items"));
      // Refilled only on a difference, since SetItems would lose the selection and the scroll
      // position.
      if (GetItems(c) != items) SetItems(c, items);
      const int index = site.model.components[i].state.item_index;
      if (SendMessageA(w, LB_GETCURSEL, 0, 0) != index) SendMessageA(w, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
      break;  // the marks are drawn from the model's state when the view repaints the window
    }
    case ControlClass::ComboBox: {
      const std::vector<std::string> items = SplitLines(p.Text(i, "Items"));
      if (GetItems(c) != items) SetItems(c, items);
      const int index = p.Int(i, "ItemIndex", -1);
      const std::string text = p.Text(i, "Text");
      // With three items 0 to 2 are taken by index; -1 or 3 falls through to the text.
      if (index >= 0 && index < static_cast<int>(items.size())) {
        SendMessageA(w, CB_SETCURSEL, index, 0);
      } else if (p.Text(i, "Style") == "csDropDownList") {
        // The search from -1 covers the whole list. When nothing matches it gives CB_ERR, which is
        // -1 and clears the selection.
        SendMessageA(
            w, CB_SETCURSEL,
            SendMessageA(w, CB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(text.c_str())), 0);
      } else {
        // Clearing the selection also empties the edit field, so the text has to be shown after
        // it.
        SendMessageA(w, CB_SETCURSEL, static_cast<WPARAM>(-1), 0);
        ShowText(w, text);
      }
      // A limit of 0 stands for the control's largest length, so a missing or negative MaxLength
      // does not block typing.
      SendMessageA(w, CB_LIMITTEXT, static_cast<WPARAM>(std::max(0, p.Int(i, "MaxLength"))), 0);
      break;
    }
    default:
      break;
  }
}

static void ListCommand(FormSite& site, FormControl& c, int code) {
  const size_t i = c.index;
  switch (c.kind) {
    case ControlClass::ListBox:
    case ControlClass::CheckListBox:
      if (code == LBN_SELCHANGE) site.Click(i);
      break;
    case ControlClass::ComboBox:
      if (code == CBN_SELCHANGE) {
        const int sel = static_cast<int>(SendMessageA(c.hwnd, CB_GETCURSEL, 0, 0));
        site.Store(i, "ItemIndex", std::to_string(sel));
        // When CBN_SELCHANGE arrives the edit field still shows the former text, so the new text
        // is read from the item. Both properties are stored before Change and Click report the
        // event.
        site.Store(i, "Text", sel >= 0 ? ItemText(c, sel) : WindowText(c.hwnd));
        site.Change(i);
        site.Click(i);
      } else if (code == CBN_EDITCHANGE) {
        site.Store(i, "Text", WindowText(c.hwnd));
        site.Store(i, "ItemIndex", std::to_string(SendMessageA(c.hwnd, CB_GETCURSEL, 0, 0)));
        site.Change(i);
      }
      break;
    default:
      break;
  }
}

static void DrawCheckItem(FormSite& site, FormControl& c, DRAWITEMSTRUCT& d) {
  const FormProperties& p = site.props;
  // An item of -1 means an empty list box, where there is no row to draw.
  if (d.itemID == static_cast<UINT>(-1)) return;
  const bool selected = d.itemState & ODS_SELECTED;
  const bool enabled = IsWindowEnabled(c.hwnd);
  FillRect(d.hDC, &d.rcItem, selected ? GetSysColorBrush(COLOR_HIGHLIGHT) : c.brush);
  // The box shrinks with low rows. A row of 16 and a scaled 13 give min(14, 13) = 13, placed (16 -
  // 13) / 2 = 1 pixel below the row's top.
  const int box = std::min<int>(d.rcItem.bottom - d.rcItem.top - 2, p.Scale(13));
  RECT check = {d.rcItem.left + 2, d.rcItem.top + (d.rcItem.bottom - d.rcItem.top - box) / 2, 0, 0};
  check.right = check.left + box;
  check.bottom = check.top + box;
  // A rim of one pixel in the control's own colour keeps the highlight of a selected row off the
  // box.
  RECT back = check;
  InflateRect(&back, 1, 1);
  FillRect(d.hDC, &back, c.brush);
  const std::vector<bool>& checks = site.model.components[c.index].state.item_checked;
  const bool on = d.itemID < checks.size() && checks[d.itemID];
  UINT state = DFCS_BUTTONCHECK | (on ? DFCS_CHECKED : 0) | (enabled ? 0 : DFCS_INACTIVE);
  if (p.Bool(c.index, "Flat")) state |= DFCS_FLAT;
  DrawFrameControl(d.hDC, &check, DFC_BUTTON, state);
  RECT text = d.rcItem;
  text.left = check.right + 4;
  SetBkMode(d.hDC, TRANSPARENT);
  SetTextColor(d.hDC, !enabled   ? GetSysColor(COLOR_GRAYTEXT)
                      : selected ? GetSysColor(COLOR_HIGHLIGHTTEXT)
                                 : c.font_color);
  const std::string s = ItemText(c, static_cast<int>(d.itemID));
  DrawTextA(d.hDC, s.c_str(), -1, &text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  // DrawFocusRect inverts pixels, so it comes last, over a row that was freshly filled above.
  if (d.itemState & ODS_FOCUS) DrawFocusRect(d.hDC, &d.rcItem);
}

const ControlAdapter kLists = {
    .style = ListStyle,
    .create = CreateCheckList,
    .update = UpdateList,
    .store = StoreSelection,
    .command = ListCommand,
    .draw = DrawCheckItem};

}  // namespace setup
