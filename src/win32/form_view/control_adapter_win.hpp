// What the form view's control families share: one component's window and the state the
// window classes do not keep (FormControl), what the families reach of the view (FormSite:
// the model, the controls, the events the view reports), and the ControlAdapter table by
// ControlClass with the hooks a family gives its classes, which read the form through
// FormProperties (form_properties_win.hpp). The window itself, its creation and its dispatch
// stay in the view (form_view_win.cpp); the families live in this folder, one file each.
#pragma once
#include <windows.h>

#include <commctrl.h>
#include <ocidl.h>

#include <memory>
#include <string>
#include <vector>

#include "form_view/dialog_keys_win.hpp"
#include "form_view/form_properties_win.hpp"
#include "forms/control_class.hpp"
#include "forms/edit_mask.hpp"
#include "movie_frame_win.hpp"

namespace setup {

enum class FormMouseButton { Left, Right, Middle };

// What the view reports; every call comes from a window message on the view's thread. The
// model already holds the user's change when a call arrives.
class FormViewEvents {
 public:
  virtual ~FormViewEvents() = default;
  // A button, speed button, label, image, check box, radio button or up-down was clicked,
  // or a list's or combo box's selection was made with the mouse or keyboard.
  virtual void OnClick(size_t component) {}
  // An edit's text, a combo box's text or selection, a track bar's position, or a tree's or a
  // folder control's selection changed.
  virtual void OnChange(size_t component) {}
  // The user toggled the check mark of a check list box's item; ControlState::item_checked
  // holds the new mark. A sink that does not tell items apart sees a change.
  virtual void OnCheckToggled(size_t component, int item) { OnChange(component); }
  // A mouse button went up over a shape or a tree view.
  virtual void OnMouseUp(size_t component, FormMouseButton button) {}
  // The form is being shown.
  virtual void OnShown() {}
  // The form's one-second timer fired.
  virtual void OnTimer() {}
  // A link of an HTML viewer was clicked; true when the click was handled.
  virtual bool OnLinkClick(size_t component, const std::string& link) { return false; }
  // The page of an HTML viewer asks for a refresh.
  virtual void OnMetaRefresh(size_t component, int delay, const std::string& url) {}
  // The user closed the form (close box, Alt+F4) while CanClose() was true; the view has
  // hidden it.
  virtual void OnClosed() {}
};

// One component's window and the state the window classes do not keep.
struct FormControl {
  size_t index = 0;
  forms::ControlClass kind = forms::ControlClass::Unknown;
  HWND hwnd = nullptr;
  ATOM name_atom = 0;
  HFONT font = nullptr;     // owned by the view's font cache
  HBRUSH brush = nullptr;   // the control's background
  HBRUSH see_through = nullptr;  // a transparent control's picture of what lies beneath it
  COLORREF color = 0, font_color = 0;
  bool transparent = false;
  IPicture* picture = nullptr;      // TImage, TBitBtn and TSpeedButton glyphs
  std::string data_error;           // why stored data (picture, glyph, nodes) is not shown
  std::vector<HTREEITEM> nodes;     // TTreeView: the window's item of each ControlState node
  std::unique_ptr<forms::EditMask> edit_mask;  // TMaskEdit with an EditMask
  std::string animation;            // TAnimate: what was opened, and whether it plays
  std::vector<std::string> paths;   // folder controls: the path of each item of the window
  // Folder controls: the folder the window was filled with, with a backslash. The view
  // writes it into ControlState::folder whenever it changes; an update that finds another
  // folder there shows that one.
  std::string folder;
  std::string mask = "*.*";         // TFileListBox
  WNDPROC old_proc = nullptr;       // subclassed controls
  std::string rich_shown;           // TRichEdit: the formatted text streamed in last
  RECT bounds{};                    // in the parent's client coordinates, screen pixels
  std::unique_ptr<MovieFrame> movie;  // TFlashFrame: its player

  ~FormControl() {
    if (picture) picture->Release();
    if (brush) DeleteObject(brush);
    if (see_through) DeleteObject(see_through);
  }
};

// What the families reach of the view: the model and its text, the controls by component
// index (null for none), the events, and whether the view itself is changing the windows
// (then no event is raised).
struct FormSite {
  forms::FormModel& model;
  const FormProperties& props;
  std::vector<std::unique_ptr<FormControl>>& controls;
  FormViewEvents* events;
  const bool& updating;
  void* view;                              // the view, for `update`
  void (*update)(void* view, size_t i);    // the view's Update of a component

  // Writes the user's change into the model.
  void Store(size_t i, const char* property, const std::string& text) { model.SetPropertyText(i, property, text); }
  // The events, raised unless the view is changing the windows; an exception from a handler
  // goes no further (it would leave a window procedure).
  void Click(size_t i);
  void Change(size_t i);
  void MouseUp(size_t i, FormMouseButton button);
  void CheckToggled(size_t i, int item);
  // Writes what the control's window holds of ControlState into the model (the family's
  // `store` hook); each event above does it first.
  void StoreState(size_t i);
  // A control named by a component-reference property (FileList, DirList, Associate, ...).
  FormControl* Linked(size_t i, const char* property) const;
  void Update(size_t i) { update(view, i); }
  // The control of a window, or of its parent or grandparent (a combo box's edit), if any.
  FormControl* ControlOf(HWND w) const;
};

// Window properties: the component index + 1 on every control; the view's FormSite is its
// top-level window's kFormViewProperty (dialog_keys_win.hpp).
constexpr char kFormIndexProperty[] = "OrvFormIndex";
// The site of the view a window belongs to, null for none.
FormSite* SiteOf(HWND w);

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

// WS_TABSTOP when the component's TabStop is set.
inline DWORD TabStop(const FormProperties& p, size_t i) { return p.Bool(i, "TabStop") ? WS_TABSTOP : 0; }
// Sets a window's text when it differs (a change would repaint and notify).
void ShowText(HWND w, const std::string& text);
// An update hook for the controls that show their Caption and nothing else of their own.
void ShowCaption(FormSite& site, FormControl& c);
// Loads the picture stored in a binary property (a class name before the file when
// `with_class`) into c.picture, or says in c.data_error why it cannot be shown.
void LoadStoredPicture(FormSite& site, FormControl& c, const char* property, bool with_class);

// What a family does for its classes; a hook left null is not needed by that class. The
// view creates a control's window with WS_CHILD | WS_CLIPSIBLINGS and the style hook's bits,
// and does the common part of an update (font, colours, enabled, visible) around the
// update hook.
struct ControlAdapter {
  // The window class and style bits of component `i` (of class `k`), its extended style in
  // `ex`; `cls` stays null for a class without a window.
  DWORD (*style)(const FormProperties&, size_t i, forms::ControlClass k, DWORD& ex, const char*& cls) = nullptr;
  // Just after the window is made: subclassing, image lists, stored data, first contents.
  void (*create)(FormSite&, FormControl&) = nullptr;
  // Brings the window's own contents in step with the model, ControlState included.
  void (*update)(FormSite&, FormControl&) = nullptr;
  // Writes what the user may have changed in the window that ControlState holds (a list's
  // selection, a folder control's folder and selected item, a tree's nodes and selected
  // node) into the model: once the window is made, and before each of its events.
  void (*store)(FormSite&, FormControl&) = nullptr;
  // A WM_COMMAND notification (its code) from the window.
  void (*command)(FormSite&, FormControl&, int code) = nullptr;
  // A WM_NOTIFY from the window.
  LRESULT (*notify)(FormSite&, FormControl&, NMHDR*) = nullptr;
  // A WM_HSCROLL or WM_VSCROLL from the window.
  void (*scroll)(FormSite&, FormControl&) = nullptr;
  // Draws an owner-drawn window or item.
  void (*draw)(FormSite&, FormControl&, DRAWITEMSTRUCT&) = nullptr;
  // Paints a window the view draws itself (containers and graphic controls).
  void (*paint)(const FormProperties&, FormControl&, HDC) = nullptr;
};

// The hooks of a class; all null for a class the view handles alone.
const ControlAdapter& AdapterOf(forms::ControlClass k);

}  // namespace setup
