// The Win32 view of a dialog form: one hidden top-level window for a FormModel, with one
// child window per visual component (standard and common controls, or small controls of
// our own where Windows has none), nested in panels and group boxes. The view keeps the
// model and the windows in step both ways: Update() brings a window in line with the model,
// and the user's changes are written into the model before the events that report them.
// What a control shows that is no published property (a list's selection, a check list's
// marks, a folder, a tree's nodes) lives in the model's ControlState, read and written here
// alone.
//
// Positions, sizes and font heights are designed at the form's PixelsPerInch and scaled to
// the system's. The window behaves like a dialog: Tab follows TabOrder, Enter presses the
// Default button, Esc the Cancel button, "&" mnemonics work (FormViewDialogMessage must see
// every message before it is dispatched), and closing is refused while CanClose() is false.
#pragma once
#include <windows.h>

#include <ocidl.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "form_view/control_adapter_win.hpp"  // FormSite, FormViewEvents
#include "form_view/dialog_keys_win.hpp"  // FormViewDialogMessage
#include "form_view/form_properties_win.hpp"
#include "forms/form_model.hpp"
#include "forms/tree_nodes.hpp"
#include "platform/dialog_view.hpp"

namespace setup {

class Win32FormView {
 public:
  // The model must outlive the view; `events` may be null.
  Win32FormView(forms::FormModel& model, FormViewEvents* events);
  ~Win32FormView();
  Win32FormView(const Win32FormView&) = delete;
  Win32FormView& operator=(const Win32FormView&) = delete;

  // Creates the hidden window and its controls from the model, and starts the timer. Returns
  // "" or why it failed (the model is empty, a window could not be created). Components of
  // classes without a window (none of the 33 registered ones) are passed over.
  std::string Create();
  void Destroy();
  HWND Window() const { return window_; }
  // The window of a component, nullptr when it has none.
  HWND ControlWindow(size_t component) const;

  void Show();
  void Hide();
  bool Visible() const;
  // Centres the window on the primary screen.
  void CenterOnScreen();
  // Moves the window's top-left corner there, then moves it back inside the work area of
  // the monitor nearest to that point.
  void MoveTo(int left, int top);
  POINT Position() const;

  // Brings the component's window in step with the model (texts, items, states, colours,
  // fonts, bounds, enabled and visible, and its ControlState); events are not raised for
  // these changes. The form itself is component 0.
  void Update(size_t component);

  // The answer to a close request (close box, Alt+F4, the task list); false by default. A
  // close query, when set, is asked instead at each request.
  void SetCanClose(bool can_close) { can_close_ = can_close; }
  void SetCloseQuery(std::function<bool()> query) { close_query_ = std::move(query); }
  bool CanClose() const { return close_query_ ? close_query_() : can_close_; }

  // Values of controls that their published properties do not hold:
  // the selected item's text of a list box, check list box or combo box, the selected
  // node's text of a tree view, the selected file's full path of a file list box, the
  // folder of a directory list box or shell control, "X:\" of a drive combo box, the mask
  // of a filter combo box; "" when nothing is selected.
  std::string SelectedText(size_t component) const;
  // The selected item's index of a list-like control, -1 when none.
  int ItemIndex(size_t component) const;
  // A check list box's check mark, as the model's state holds it.
  bool ItemChecked(size_t component, int item) const;
  // A tree view's nodes as its window shows them, in depth-first order (text and depth),
  // and the selected node's place in that order (-1 for none).
  std::vector<forms::TreeNodeData> TreeNodes(size_t component) const;
  int SelectedTreeNode(size_t component) const;
  // Why stored data of a component (a picture, a glyph, tree nodes) is not shown; "" when
  // it is, or when there is none.
  std::string DataError(size_t component) const;
  // The folder a folder control shows (file, directory and shell controls, with a trailing
  // backslash). The runtime moves it through ControlState::folder and Update.
  std::string Folder(size_t component) const;
  // The HTML viewer of a ThtmlLite component, nullptr for any other.
  HtmlViewer* Html(size_t component) const;

  // The scale from design pixels to screen pixels: screen DPI and the form's PixelsPerInch.
  int ScreenDpi() const { return props_.dpi; }
  int DesignDpi() const { return props_.design_dpi; }

  using Control = FormControl;  // one component's window and what it needs
  struct Impl;

 private:
  friend struct Impl;
  size_t model_components() const;
  // The control a label's mnemonic moves to: its FocusControl, or the first control that
  // takes the focus among those created after it.
  HWND LabelTarget(size_t label) const;
  // Focus to the control that had it, the form's ActiveControl, or the first in tab order.
  void RestoreFocus();

  forms::FormModel& model_;
  FormViewEvents* events_;
  HWND window_ = nullptr;
  HBRUSH form_brush_ = nullptr;
  ATOM form_atom_ = 0;
  DialogKeys keys_;
  bool updating_ = false;    // the view itself is changing the windows: no events
  bool com_ = false;         // COM initialised by Create (the picture loader needs it)
  bool can_close_ = false;
  std::function<bool()> close_query_;
  FormProperties props_{model_};  // the model read as text, and the DPIs it is scaled by
  std::vector<std::unique_ptr<Control>> controls_;  // by component index; null for none
  FormSite site_{model_, props_, controls_, events_, updating_, this,
                 [](void* view, size_t i) { static_cast<Win32FormView*>(view)->Update(i); }};
};

}  // namespace setup
