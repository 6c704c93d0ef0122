// The Win32 form view (form_view_win.hpp): the window with its creation, destruction and
// dispatch, and the answers of the view's queries (selections, check marks, tree nodes,
// folders). Fonts, colours and layout are in form_view/layout_win.cpp; what a class does of
// its own (window style, creation, update, state, commands, notifications, owner drawing and
// painting) is in its family's file in form_view/, reached through AdapterOf
// (form_view/control_adapter_win.hpp).
#include "form_view_win.hpp"

#include <commctrl.h>
#include <ocidl.h>
#include <richedit.h>

#include <algorithm>
#include <optional>

#include "forms/published_properties.hpp"
#include "forms/tree_nodes.hpp"
#include "form_view/buttons_win.hpp"
#include "form_view/common_controls_win.hpp"
#include "form_view/folders_win.hpp"
#include "form_view/graphics_win.hpp"
#include "form_view/layout_win.hpp"
#include "form_view/lists_win.hpp"
#include "movie_frame_win.hpp"
#include "html_viewer_win.hpp"
#include "system_library_win.hpp"

namespace setup {

using forms::ControlClass;
using forms::FormModel;
using forms::IsGraphic;
using forms::RecordOf;

namespace {

constexpr char kContainerClass[] = "OrvFormContainer";  // panels and group boxes
constexpr char kGraphicClass[] = "OrvFormGraphic";      // images, shapes, bevels, placeholders
// Window properties: the view's FormSite on its top-level window, the component index + 1 on
// every control, and a global atom holding the component's name (for test drivers).
constexpr const char* kViewProp = kFormViewProperty;
constexpr const char* kIndexProp = kFormIndexProperty;
constexpr char kNameProp[] = "OrvComponent";
constexpr UINT_PTR kTimerId = 1;
// A control's id is this number plus its component index, so component 3 has id 103. OnCommand and
// WM_MEASUREITEM subtract it again to find the component.
constexpr int kFirstControlId = 100;  // above IDOK and IDCANCEL, which keys send

}  // namespace

// Holds no data of its own: its static functions take the view and work on its members. Messages
// enter through the three window procedures, and the view's public methods use the creation and
// update functions. While updating_ is set, the command, scroll and mouse handlers ignore what
// arrives, so that filling a window is not taken for input.
struct Win32FormView::Impl {
  static LRESULT FormProcBody(HWND, UINT, WPARAM, LPARAM);
  static LRESULT ContainerProcBody(HWND, UINT, WPARAM, LPARAM);
  static LRESULT GraphicProcBody(HWND, UINT, WPARAM, LPARAM);
  // Gives nullptr for a window that leads to no site, so the callers test the result before they
  // use it.
  static Win32FormView* From(HWND window) {
    const FormSite* site = SiteOf(window);
    return site ? static_cast<Win32FormView*>(site->view) : nullptr;
  }

  static Control* ControlOf(Win32FormView& v, HWND w) { return v.site_.ControlOf(w); }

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

  // Lays out the whole form from component 0 down, against the client area it has now.
  static void Layout(Win32FormView& v) {
    RECT client;
    GetClientRect(v.window_, &client);
    LayoutChildren(v.site_, 0, client);
  }

  // ---- creation ----
  static DWORD Style(const Win32FormView& v, size_t i, ControlClass k, DWORD& ex, const char*& cls) {
    DWORD s = WS_CHILD | WS_CLIPSIBLINGS;
    ex = 0;
    // A family with a style hook decides alone; the switch below serves the classes whose family
    // has none.
    if (auto style = AdapterOf(k).style) return s | style(Props(v), i, k, ex, cls);
    switch (k) {
      case ControlClass::GroupBox:
      case ControlClass::Panel:
        cls = kContainerClass;
        // WS_EX_CONTROLPARENT lets the dialog manager step into the container, so that Tab reaches
        // the controls inside it.
        ex |= WS_EX_CONTROLPARENT;
        s |= WS_CLIPCHILDREN | TabStop(Props(v), i);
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
      case ControlClass::Html:  // our own window class (html_viewer_win.hpp)
        cls = kHtmlViewerClass;
        ex |= WS_EX_CLIENTEDGE;
        s |= WS_VSCROLL | TabStop(Props(v), i);
        break;
      default:  // the form is no control
        // Without a window class CreateControl makes no window, and the component's entry in
        // controls_ stays null.
        cls = nullptr;
        break;
    }
    return s;
  }

  // Creates one level of the tree, puts its windows in order and then calls itself for each
  // container. The creation order matters twice: it is the tab order and the starting point for
  // the stacking order.
  static void CreateChildren(Win32FormView& v, size_t parent, HWND parent_window) {
    std::vector<size_t> windowed, graphic;
    for (size_t c : v.model_.Children(parent)) {
      const ControlClass k = KindAt(v, c);
      // A component of an unknown class gets no window, and since only created containers are
      // entered below, neither do its children.
      if (k == ControlClass::Unknown) continue;
      (IsGraphic(k) ? graphic : windowed).push_back(c);
    }
    // Windowed controls in tab order: the dialog manager walks siblings in creation order.
    std::stable_sort(windowed.begin(), windowed.end(),
                     [&](size_t a, size_t b) { return Int(v, a, "TabOrder") < Int(v, b, "TabOrder"); });
    // WS_GROUP starts a new group, and the arrow keys move within one. An edit box, two radio
    // buttons and a button get the bit as yes, yes, no, yes, so the two radio buttons form one
    // group.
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
    // Each graphic control goes directly behind the last windowed one and so pushes the earlier
    // ones further down: after W, placing G1 and then G2 gives W, G2, G1 from top to bottom.
    // Without a windowed control each goes to the top, with the same order among them.
    for (size_t c : graphic)
      if (v.controls_[c]) SetWindowPos(v.controls_[c]->hwnd, below, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    // The children come last, when the whole level exists and is stacked. An entry can still be
    // null here if its window could not be created.
    for (size_t c : windowed)
      if (v.controls_[c] && RecordOf(v.controls_[c]->kind).container) CreateChildren(v, c, v.controls_[c]->hwnd);
  }

  // Creates one window and its record. The window is tied to its component and named first, then
  // the family's create hook runs, and last its first state is stored.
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
    // The record is in place before the window exists and is removed again if the creation fails,
    // so after this function an entry that is not null has a window.
    v.controls_[i] = std::move(control);
    // The position and the size of 10 by 10 are provisional; Layout sets the real ones once the
    // controls are updated.
    c->hwnd = CreateWindowExA(ex, cls, "", style, 0, 0, 10, 10, parent,
                              reinterpret_cast<HMENU>(static_cast<uintptr_t>(kFirstControlId + i)),
                              GetModuleHandleA(nullptr), nullptr);
    if (!c->hwnd) {
      v.controls_[i].reset();
      return;
    }
    // GetPropA gives null for a missing property, so the index is stored one higher to keep index
    // 0 apart from "no property".
    SetPropA(c->hwnd, kIndexProp, reinterpret_cast<HANDLE>(static_cast<uintptr_t>(i + 1)));
    const std::string& name = v.model_.components[i].name;
    // GlobalAddAtomA gives 0 on failure, and then the control has no name property. Global atoms
    // outlive the process's windows, so name_atom is kept for Destroy to delete.
    if (!name.empty() && (c->name_atom = GlobalAddAtomA(name.c_str())) != 0)
      SetPropA(c->hwnd, kNameProp, reinterpret_cast<HANDLE>(static_cast<uintptr_t>(c->name_atom)));
    if (auto create = AdapterOf(k).create) create(v.site_, *c);
    v.site_.StoreState(i);  // what the new window shows is the control's first state
  }

  // ---- bringing a window in step with the model ----
  static void UpdateControl(Win32FormView& v, Control& c) {
    const size_t i = c.index;
    const ControlClass k = c.kind;
    HWND w = c.hwnd;
    if (HasFont(k)) {
      HFONT font = FontOf(Props(v), i);
      // The font is sent only when the handle differs from the last one, which spares the window a
      // needless change.
      if (font != c.font) {
        c.font = font;
        SendMessageA(w, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
      }
      c.font_color = Color(v, i, "Font.Color", GetSysColor(COLOR_WINDOWTEXT));
    }
    const COLORREF back = BackColor(Props(v), i);
    // The control owns this brush, which OnColor hands to the system, so the old one is deleted
    // when the colour changes. The test for null makes the first call create it even if the colour
    // happens to equal the initial value of c.color.
    if (!c.brush || back != c.color) {
      if (c.brush) DeleteObject(c.brush);
      c.color = back;
      c.brush = CreateSolidBrush(back);
      // A rich edit control does not ask its parent for colours as an edit box does, so it has to
      // be told.
      if (k == ControlClass::RichEdit) SendMessageA(w, EM_SETBKGNDCOLOR, 0, back);
    }
    c.transparent = Bool(v, i, "Transparent");
    if (c.movie) c.movie->Follow(v.model_, i, v.props_.dpi, v.props_.design_dpi);
    if (auto update = AdapterOf(k).update) update(v.site_, c);
    const bool enabled = Bool(v, i, "Enabled");
    if ((IsWindowEnabled(w) != FALSE) != enabled) EnableWindow(w, enabled);
    const bool visible = Bool(v, i, "Visible");
    // Reads the window's own style bit, because IsWindowVisible is also false while a parent is
    // hidden, as the form is during Create. SW_SHOWNA shows the control without activating it.
    if (((GetWindowLongA(w, GWL_STYLE) & WS_VISIBLE) != 0) != visible) ShowWindow(w, visible ? SW_SHOWNA : SW_HIDE);
    InvalidateRect(w, nullptr, TRUE);
  }

  // Applies a changed caption and colour to the existing window. The border style, the size and
  // the position are read in Create and are not looked at again here.
  static void UpdateForm(Win32FormView& v) {
    SetWindowTextA(v.window_, Text(v, 0, "Caption").c_str());
    if (v.form_brush_) DeleteObject(v.form_brush_);
    v.form_brush_ = CreateSolidBrush(Color(v, 0, "Color", GetSysColor(COLOR_BTNFACE)));
    InvalidateRect(v.window_, nullptr, TRUE);
  }

  // Takes the first button in component order that has the role and is both enabled and visible.
  // With none the result is nullptr, and Enter or Esc does nothing.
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
    // Accepts ids from 100 up to 100 plus the number of components, exclusive. With 5 components
    // 104 is the last one that passes.
    if (id < kFirstControlId || static_cast<size_t>(id - kFirstControlId) >= v.controls_.size()) return;
    Control* c = v.controls_[static_cast<size_t>(id - kFirstControlId)].get();
    // Messages sent during Create and Update can make controls report changes; handling those
    // would write half-updated values back to the model.
    if (!c || v.updating_) return;
    if (auto command = AdapterOf(c->kind).command) command(v.site_, *c, code);
  }

  // The HTML viewer's link clicks and refresh requests.
  static LRESULT HtmlNotify(Win32FormView& v, Control& c, NMHDR* n) {
    const size_t i = c.index;
    // Without a listener, or during an update, the notification is left unhandled.
    if (!v.site_.events || v.site_.updating) return 0;
    try {
      // The answer goes back to the viewer as the message's result: 1 when OnLinkClick returned
      // true, otherwise 0, also after an exception.
      if (n->code == kHtmlLinkClick)
        return v.site_.events->OnLinkClick(i, reinterpret_cast<HtmlLinkNotify*>(n)->link) ? 1 : 0;
      if (n->code == kHtmlMetaRefresh) {
        const auto* r = reinterpret_cast<HtmlRefreshNotify*>(n);
        v.site_.events->OnMetaRefresh(i, r->delay, r->url);
      }
    } catch (...) {
      // An exception never leaves a window procedure.
    }
    return 0;
  }

  static LRESULT OnNotify(Win32FormView& v, NMHDR* n) {
    Control* c = ControlOf(v, n->hwndFrom);
    // Notifications can come from windows that are not controls of the form; they get 0, the usual
    // answer for "not handled".
    if (!c) return 0;
    if (c->kind == ControlClass::Html) return HtmlNotify(v, *c, n);
    auto notify = AdapterOf(c->kind).notify;
    return notify ? notify(v.site_, *c, n) : 0;
  }

  static void OnScroll(Win32FormView& v, HWND from) {
    Control* c = ControlOf(v, from);
    if (!c || v.updating_) return;
    if (auto scroll = AdapterOf(c->kind).scroll) scroll(v.site_, *c);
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
      // The system uses the brush after this function has returned, so it cannot be deleted here
      // at once. The control keeps it until the next request replaces it.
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
    // The form has no Control record; for a control that lies directly on it, the form's own brush
    // gives the background.
    const Control* container = parent > 0 ? v.controls_[static_cast<size_t>(parent)].get() : nullptr;
    HBRUSH back = container ? container->brush : v.form_brush_;
    RECT own;
    GetClientRect(c.hwnd, &own);
    // No bitmap can be made for an empty area, so the result is a plain brush. It is a new one
    // too, since the caller deletes what it gets.
    if (own.right <= 0 || own.bottom <= 0) return CreateSolidBrush(container ? container->color : GetSysColor(COLOR_BTNFACE));
    HDC screen = GetDC(c.hwnd);
    HDC memory = CreateCompatibleDC(screen);
    // Made to match the screen and not the memory context, which starts with a monochrome bitmap
    // and would give a black and white picture.
    HBITMAP picture = CreateCompatibleBitmap(screen, own.right, own.bottom);
    ReleaseDC(c.hwnd, screen);
    HGDIOBJ old = SelectObject(memory, picture);
    FillRect(memory, &own, back);
    // Looks only at earlier components, because later graphic controls lie above this one. They
    // must share its parent, since bounds are compared directly and so need the same origin.
    for (size_t i = 0; i < c.index; ++i) {
      Control* below = v.controls_[i].get();
      if (!below || v.model_.components[i].parent != parent || !IsGraphic(below->kind) ||
          below->kind == ControlClass::Label || below->kind == ControlClass::SpeedButton || !IsWindowVisible(below->hwnd))
        continue;
      RECT overlap;
      if (!IntersectRect(&overlap, &below->bounds, &c.bounds)) continue;
      POINT origin;
      // Moves the origin so that the graphic draws in its own coordinates. An image at left 10
      // under a label at left 30 is drawn from x = -20, and the label's brush gets the part that
      // it covers.
      SetViewportOrgEx(memory, below->bounds.left - c.bounds.left, below->bounds.top - c.bounds.top, &origin);
      PaintGraphic(Props(v), *below, memory);
      SetViewportOrgEx(memory, origin.x, origin.y, nullptr);
    }
    // The bitmap must leave the device context before the brush is made from it and before it can
    // be deleted. The brush keeps its own copy of the picture.
    SelectObject(memory, old);
    DeleteDC(memory);
    HBRUSH brush = CreatePatternBrush(picture);
    DeleteObject(picture);
    return brush;
  }

};

using Impl = Win32FormView::Impl;

LRESULT Impl::FormProcBody(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  const auto* site = static_cast<const FormSite*>(GetPropA(window, kViewProp));
  Win32FormView* v = site ? static_cast<Win32FormView*>(site->view) : nullptr;
  // The property is set after CreateWindowExA returns and removed before DestroyWindow, so the
  // messages of creation and destruction get the default handling.
  if (!v) return DefWindowProcA(window, message, wparam, lparam);
  switch (message) {
    case WM_COMMAND:
      Impl::OnCommand(*v, wparam, lparam);
      return 0;
    case WM_NOTIFY:
      return Impl::OnNotify(*v, reinterpret_cast<NMHDR*>(lparam));
    case WM_HSCROLL:
    case WM_VSCROLL:
      // A zero lparam means the window's own scroll bar and not a control.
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
        if (auto draw = AdapterOf(c->kind).draw) draw(v->site_, *c, *d);
        // The item counts as drawn even if the family has no draw hook, which keeps the default
        // drawing out.
        return TRUE;
      }
      break;
    }
    case WM_MEASUREITEM: {
      auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lparam);
      // The list box asks for its row height while it is being created, before it has its index
      // property, so the component is found through the id. An id below 100 wraps to a huge
      // unsigned number and fails the range test.
      const size_t i = m->CtlID - kFirstControlId;
      if (m->CtlType == ODT_LISTBOX && i < v->model_components()) {
        const int font = std::abs(Impl::Scale(*v, Impl::Int(*v, i, "Font.Height", -11)));
        // Leaves at least 3 pixels beyond the font height. With the defaults and a scale of 1 the
        // font needs 11 + 3 = 14, which wins over the ItemHeight of 13.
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
    // The dialog manager asks this when Enter is pressed; 0 says that there is no default button.
    case DM_GETDEFID:
      if (Win32FormView::Control* b = Impl::DefaultOrCancel(*v, "Default"))
        return MAKELRESULT(GetDlgCtrlID(b->hwnd), DC_HASDEFID);
      return 0;
    case WM_ACTIVATE:
      if (LOWORD(wparam) == WA_INACTIVE) {
        v->keys_.SaveFocus(window);
      } else {
        v->RestoreFocus();
        // Returns without the default handling, which would give the focus to the form itself and
        // take it from the control just restored.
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
        // The first call, with TRUE, throws the changed menu away; the second fetches the fresh
        // copy that is to be greyed.
        EnableMenuItem(GetSystemMenu(window, FALSE), SC_CLOSE, MF_BYCOMMAND | MF_GRAYED);
        // OnShown runs inside the window procedure, so an exception from it is caught and dropped
        // here, as with the other events below.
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
      // The form is hidden and not destroyed, which the default handling of WM_CLOSE would do. Its
      // controls can therefore still be read in OnClosed and afterwards.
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
      // Goes straight to the form's window however deeply the containers are nested. The result is
      // passed back, since the sender needs the brush of a colour message or the answer to a
      // notification.
      if (HWND root = GetAncestor(window, GA_ROOT)) return SendMessageA(root, message, wparam, lparam);
      break;
    case WM_ERASEBKGND:
      // Claims the background as erased, so that it does not flash before WM_PAINT draws the
      // panel.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // BeginPaint and EndPaint run even when no control is found, because without them the area
      // stays invalid and WM_PAINT keeps coming.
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
      // Tells the dialog manager that the container itself takes no keyboard input.
      return DLGC_STATIC;
    case WM_SETTEXT:
    case WM_ENABLE: {
      // The default procedure has to store the new text or state first, so that the repaint it is
      // followed by shows it.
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
  // Stays null for messages that arrive before the window has its index property; the cases below
  // test for it.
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
        // A shape reports the release of any of the three buttons as MouseUp, while an image turns
        // only the left one into a click. The other graphic classes of this window ignore the
        // mouse.
        if (c->kind == ControlClass::Shape) v->site_.MouseUp(i, b);
        else if (c->kind == ControlClass::Image && b == FormMouseButton::Left) v->site_.Click(i);
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

namespace {
void RegisterClasses() {
  // Window classes belong to the process, so they are registered once, however many forms are
  // created.
  static bool done = false;
  if (done) return;
  done = true;
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA wc{};
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpfnWndProc = Guarded<Impl::FormProcBody>;
  wc.lpszClassName = RecordOf(ControlClass::PoolForm).name;  // the pool form's class name
  wc.hIcon = LoadIcon(nullptr, IDI_APPLICATION);
  RegisterClassA(&wc);
  // The same structure is filled in again for the next classes; the icon is for the form only.
  wc.hIcon = nullptr;
  wc.lpfnWndProc = Guarded<Impl::ContainerProcBody>;
  wc.lpszClassName = kContainerClass;
  RegisterClassA(&wc);
  wc.lpfnWndProc = Guarded<Impl::GraphicProcBody>;
  wc.lpszClassName = kGraphicClass;
  // Set last, so only the graphic class gets double-click messages.
  wc.style = CS_DBLCLKS;
  RegisterClassA(&wc);
  RegisterHtmlViewerClass();
  InitCommonControlClasses(ICC_BAR_CLASSES | ICC_PROGRESS_CLASS | ICC_UPDOWN_CLASS | ICC_TREEVIEW_CLASSES |
                           ICC_LISTVIEW_CLASSES | ICC_ANIMATE_CLASS | ICC_STANDARD_CLASSES);
}

}  // namespace

Win32FormView::Win32FormView(forms::FormModel& model, FormViewEvents* events) : model_(model), events_(events) {}

// Destroy returns at once when no window exists, so an earlier call to it does no harm.
Win32FormView::~Win32FormView() { Destroy(); }

size_t Win32FormView::model_components() const { return model_.components.size(); }

// Returns an empty string on success and a message for the user of the class otherwise. A second
// call with the window still there succeeds without doing anything.
std::string Win32FormView::Create() {
  if (window_) return "";
  if (model_.Empty()) return "the form has no components";
  // For the rest of the run a drive without a medium (an empty card reader or floppy drive)
  // fails quietly instead of raising the system's box when a folder, file, drive or shell
  // control looks at it.
  SetErrorMode(SetErrorMode(0) | SEM_FAILCRITICALERRORS);
  RegisterClasses();
  // Each successful initialisation needs one CoUninitialize, so com_ remembers that Destroy owes
  // it.
  if (!com_) com_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
  HDC screen = GetDC(nullptr);
  props_.dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  // Positions and sizes scale by the screen's resolution over this one: 144 over 96 gives 1.5.
  // Without Scaled both are equal and sizes stay as designed. The lower bound of 1 keeps a zero or
  // negative PixelsPerInch out of that division.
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
  // Adjusting an empty rectangle leaves just the frame. A result of (-3, -26, 3, 3), for example,
  // means 6 pixels of width and 29 of height beyond the client area.
  AdjustWindowRectEx(&frame, style, FALSE, ex);
  const int frame_w = frame.right - frame.left, frame_h = frame.bottom - frame.top;
  int client_w = Impl::Scale(*this, Impl::Int(*this, 0, "ClientWidth", 462));
  int client_h = Impl::Scale(*this, Impl::Int(*this, 0, "ClientHeight", 181));
  // An outer size has the frame taken off here, because the frame is added again when the window
  // is created.
  if (!Impl::Has(*this, 0, "ClientWidth") && Impl::Has(*this, 0, "Width"))
    client_w = Impl::Scale(*this, Impl::Int(*this, 0, "Width")) - frame_w;
  if (!Impl::Has(*this, 0, "ClientHeight") && Impl::Has(*this, 0, "Height"))
    client_h = Impl::Scale(*this, Impl::Int(*this, 0, "Height")) - frame_h;

  window_ = CreateWindowExA(ex, RecordOf(ControlClass::PoolForm).name, Impl::Text(*this, 0, "Caption").c_str(), style,
                            Impl::Scale(*this, Impl::Int(*this, 0, "Left")), Impl::Scale(*this, Impl::Int(*this, 0, "Top")),
                            client_w + frame_w, client_h + frame_h, nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
  if (!window_) return "the form's window could not be created (error " + std::to_string(GetLastError()) + ")";
  // Must come before CreateChildren: the children's messages reach the view only through this
  // property, among them the row height request during their creation.
  SetPropA(window_, kViewProp, &site_);
  const std::string& name = model_.Root().name;
  if (!name.empty() && (form_atom_ = GlobalAddAtomA(name.c_str())) != 0)
    SetPropA(window_, kNameProp, reinterpret_cast<HANDLE>(static_cast<uintptr_t>(form_atom_)));
  form_brush_ = CreateSolidBrush(Impl::Color(*this, 0, "Color", GetSysColor(COLOR_BTNFACE)));

  controls_.clear();
  // One entry for each component, so that a component's index is also its index here. Entries
  // without a window, such as the form's own, stay null.
  controls_.resize(model_.components.size());
  // Stays set until the controls have been filled and laid out, so that none of the notifications
  // this causes counts as input.
  updating_ = true;
  Impl::CreateChildren(*this, 0, window_);
  // Updates start only after the windows of the whole form exist, and the layout follows once
  // fonts and contents are set.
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
  // Leads to OnTimer about once a second until Destroy stops it.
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
      // Puts the control's own procedure back while the record that holds it still exists, so the
      // window's last messages do not pass through the view's replacement.
      if (c->old_proc) SetWindowLongPtrA(c->hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(c->old_proc));
      c->movie.reset();  // the player goes while its frame is still there
    }
  RemovePropA(window_, kNameProp);
  if (form_atom_) GlobalDeleteAtom(form_atom_);
  form_atom_ = 0;
  // From here on FormProcBody finds no view, so the messages that DestroyWindow sends do not reach
  // records that are being taken apart.
  RemovePropA(window_, kViewProp);
  DestroyWindow(window_);
  window_ = nullptr;
  // The records go after the windows that use them.
  controls_.clear();
  if (form_brush_) DeleteObject(form_brush_);
  form_brush_ = nullptr;
  keys_.Forget();
  if (com_) CoUninitialize();
  com_ = false;
}

// Gives nullptr for an index out of range, for a component without a window and for any control
// that is not an HTML viewer.
HtmlViewer* Win32FormView::Html(size_t component) const {
  if (component >= controls_.size() || !controls_[component] || controls_[component]->kind != ControlClass::Html) return nullptr;
  return HtmlViewerOf(controls_[component]->hwnd);
}

HWND Win32FormView::ControlWindow(size_t component) const {
  // Component 0 is the form, whose window is not in controls_.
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
  // Forces the first painting to happen now, while the composited style is still set; the next
  // line takes it away again.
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
  // SM_CXSCREEN and SM_CYSCREEN measure the primary monitor, so the form goes there. A form 480
  // wide on a screen of 1920 gets left = 720.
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
  // The nearest monitor is used, so even a point outside every screen leads to a work area. That
  // area leaves out the taskbar.
  GetMonitorInfoA(MonitorFromPoint(POINT{left, top}, MONITOR_DEFAULTTONEAREST), &info);
  const RECT& work = info.rcWork;
  const Rect area = {static_cast<int>(work.left), static_cast<int>(work.top), static_cast<int>(work.right - work.left),
                     static_cast<int>(work.bottom - work.top)};
  const Rect placed = PlaceInsideWorkArea({left, top, w, h}, area);
  SetWindowPos(window_, nullptr, placed.left, placed.top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// Without a window the position is (0, 0).
POINT Win32FormView::Position() const {
  RECT r{};
  if (window_) GetWindowRect(window_, &r);
  return {r.left, r.top};
}

void Win32FormView::Update(size_t component) {
  if (!window_ || component >= model_.components.size()) return;
  // The former value is put back at the end, so an update made during another one, or during
  // Create, does not switch the outer protection off.
  const bool was = updating_;
  updating_ = true;
  if (component == 0) {
    Impl::UpdateForm(*this);
  } else if (Control* c = controls_[component].get()) {
    Impl::UpdateControl(*this, *c);
    // A change to one control can affect the place of others, so the whole form is laid out again.
    Impl::Layout(*this);
  }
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
      // In a combo box with no selected item the text in its edit field is the answer.
      if (c->kind == ControlClass::ComboBox && sel < 0) return WindowText(c->hwnd);
      return sel >= 0 ? ItemText(*c, sel) : "";
    }
    case ControlClass::FileList:
      return SelectedFile(*c);
    case ControlClass::TreeView:
      return TreeItemText(*c, reinterpret_cast<HTREEITEM>(SendMessageA(c->hwnd, TVM_GETNEXTITEM, TVGN_CARET, 0)));
    case ControlClass::ShellList:
      return SelectedPath(*c);
    case ControlClass::FilterCombo: {
      const int sel = ItemIndex(component);
      // The filter combo box answers with the entry of paths at the selected position, not with
      // the text it shows. The size test covers a list that is longer than paths.
      return sel >= 0 && static_cast<size_t>(sel) < c->paths.size() ? c->paths[static_cast<size_t>(sel)] : "";
    }
    case ControlClass::DirList:
    case ControlClass::DriveCombo:
    case ControlClass::ShellTree:
    case ControlClass::ShellCombo:
      // For these classes the selection is the folder kept in the record, so the window is not
      // asked.
      return c->folder;
    default:
      return "";
  }
}

// Returns -1 when there is no such control, when nothing is selected and for classes without
// items.
int Win32FormView::ItemIndex(size_t component) const {
  const Control* c = component < controls_.size() ? controls_[component].get() : nullptr;
  if (!c) return -1;
  if (RecordOf(c->kind).combo_like) return static_cast<int>(SendMessageA(c->hwnd, CB_GETCURSEL, 0, 0));
  if (RecordOf(c->kind).list_like) return static_cast<int>(SendMessageA(c->hwnd, LB_GETCURSEL, 0, 0));
  if (c->kind == ControlClass::ShellList)
    return static_cast<int>(SendMessageA(c->hwnd, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED));
  return -1;
}

// Reads the model and not the window. An item beyond the end of the vector is unchecked, the same
// rule that the drawing in lists_win.cpp follows.
bool Win32FormView::ItemChecked(size_t component, int item) const {
  if (component >= model_.components.size() || item < 0) return false;
  const std::vector<bool>& checks = model_.components[component].state.item_checked;
  return static_cast<size_t>(item) < checks.size() && checks[static_cast<size_t>(item)];
}

std::vector<forms::TreeNodeData> Win32FormView::TreeNodes(size_t component) const {
  const Control* c = component < controls_.size() ? controls_[component].get() : nullptr;
  return c && c->kind == ControlClass::TreeView ? ShownNodes(*c) : std::vector<forms::TreeNodeData>{};
}

int Win32FormView::SelectedTreeNode(size_t component) const {
  const Control* c = component < controls_.size() ? controls_[component].get() : nullptr;
  return c && c->kind == ControlClass::TreeView ? SelectedNode(*c) : -1;
}

std::string Win32FormView::DataError(size_t component) const {
  const Control* c = component < controls_.size() ? controls_[component].get() : nullptr;
  return c ? c->data_error : "";
}

std::string Win32FormView::Folder(size_t component) const {
  const Control* c = component < controls_.size() ? controls_[component].get() : nullptr;
  return c ? c->folder : "";
}

// Finds where the focus goes in place of a label. A FocusControl that is missing, hidden, disabled
// or no tab stop is passed over, and the search goes on with the components after the label.
HWND Win32FormView::LabelTarget(size_t label) const {
  auto usable = [](HWND w) {
    return w && IsWindowVisible(w) && IsWindowEnabled(w) && (GetWindowLongA(w, GWL_STYLE) & WS_TABSTOP);
  };
  const forms::PropertyResult focus = model_.GetPropertyText(label, "FocusControl");
  if (focus.ok && !focus.text.empty())
    if (auto target = model_.FindComponent(focus.text); target && usable(ControlWindow(*target)))
      return ControlWindow(*target);
  // Runs in component order, not by TabOrder, and does not start again from the beginning; nullptr
  // means that nothing after the label can take the focus.
  for (size_t i = label + 1; i < controls_.size(); ++i)
    if (controls_[i] && usable(controls_[i]->hwnd)) return controls_[i]->hwnd;
  return nullptr;
}

// Looks up the form's ActiveControl and passes its window to keys_ as the candidate. The candidate
// is nullptr when the property is empty, names no component or names one without a window.
void Win32FormView::RestoreFocus() {
  if (!window_) return;
  HWND active = nullptr;
  const forms::PropertyResult named = model_.GetPropertyText(0, "ActiveControl");
  if (named.ok && !named.text.empty())
    if (auto c = model_.FindComponent(named.text)) active = ControlWindow(*c);
  keys_.RestoreFocus(window_, active);
}

}  // namespace setup
