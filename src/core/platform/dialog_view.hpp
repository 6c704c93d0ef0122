// What the dialog runtime asks of the windowing layer. The runtime keeps every dialog as a
// FormModel and decides everything (binding, rules, navigation, placement order); a view
// realises a model as a window, keeps the window in step with the model when asked, and
// reports the user's actions back through a DialogEvents sink.
//
// Who owns which state:
// - Published properties (Caption, Text, Checked, ItemIndex of a combo box, Position,
//   Enabled, ...) live in the model's property bag; the run-time state of a control that is
//   no published property (the selected item of a list box, the folder of a folder, drive or
//   shell control, the selected file or list item, tree nodes) lives in
//   FormComponent::state (forms/form_model.hpp).
// - The runtime changes the model and then calls Update for each component it changed.
// - The view writes what the user changed into the model (Text, Checked of every radio button
//   whose state changed, ItemIndex, state.item_index, state.item_checked, state.folder,
//   state.selected_path, state.nodes, state.selected_node) before it raises the event, so a
//   handler reads the user's change from the model; a folder control that follows another
//   (a linked file list) has its state written too.
//
// Window handles are opaque numbers to the runtime (0 means none); the script sees the
// non-modal dialog's handle as WINDOWHANDLE. Everything here runs on the user-interface
// thread, except ShowMessageBox (below); the view must not let an exception out of a window
// procedure, and the runtime's sink lets none out either.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/startup_ui.hpp"  // Rect

namespace setup {

namespace forms {
class FormModel;
}

// The control events the runtime handles. Which control classes raise which event:
// - Click: TLabel, TButton, TBitBtn, TSpeedButton, TImage, TRzCheckBox, TRzRadioButton,
//   TListBox, TCheckListBox (with an item selected), TComboBox (an item chosen from the list).
// - Change: TEdit, TMaskEdit (text changed), TComboBox (text changed), TTrackBar (moved),
//   TTreeView (selection moved to a node), TFileListBox (selection changed),
//   TDirectoryListBox (directory changed), TDriveComboBox (drive changed), TPTShellTree
//   (selection changed), TPTShellCombo (location changed), TPTShellList (only when an item's
//   state changed while an item is selected).
// - MouseUp: TShape (any button), TTreeView (the mouse released over it; the view sets the
//   tree's state.icon_node first).
// - CheckToggled: TCheckListBox, a check mark toggled; `item` names the item.
// - LinkClick, MetaRefresh: ThtmlLite; these come through OnLinkClick and OnMetaRefresh
//   below, never through OnControlEvent (they carry a link and answer whether a click was
//   handled); the runtime keeps whether their handlers are attached like the others'.
enum class ControlEvent { Click, Change, MouseUp, CheckToggled, LinkClick, MetaRefresh };

// The HTML viewer of a ThtmlLite component, as the runtime drives it. Everything runs on the
// user-interface thread.
class HtmlViewer {
 public:
  virtual ~HtmlViewer() = default;
  // Shows a page file; false (and the page shown before stays) when it cannot be read.
  virtual bool LoadFile(const std::string& path) = 0;
  // Shows a text as the document (no file: links in it are relative to nothing).
  virtual void LoadText(const std::string& html) = 0;
  // The full path of the file shown, "" for a document loaded from text.
  virtual std::string CurrentFile() const = 0;
  // The title of the document shown.
  virtual std::string Title() const = 0;
  // A link of the page shown turned into a full path relative to that page.
  virtual std::string ExpandLink(const std::string& link) const = 0;
};

// What a view reports about one realised dialog. The runtime passes one sink to Create; it
// stays valid until Destroy.
class DialogEvents {
 public:
  virtual ~DialogEvents() = default;
  // An event of the component at `component` (its index in the model). `item` is the item
  // of CheckToggled, -1 for the other events.
  virtual void OnControlEvent(ControlEvent event, size_t component, int item) = 0;
  // The dialog is being shown (raised from within Show, every time it is shown).
  virtual void OnShow() = 0;
  // The dialog's one-second timer fired. Every realised dialog has one, running from Create
  // to Destroy, shown or not.
  virtual void OnTimer() = 0;
  // A request to close the window (the title-bar button, Alt+F4, the task list): the view
  // closes nothing itself and asks; the answer is false while the dialog is displayed.
  virtual bool CanClose() = 0;
  // A link of the ThtmlLite at `component` was clicked; `link` as the page writes it. True
  // when the click was handled; otherwise the viewer follows the link itself (a local page
  // file; anything else it cannot follow is ignored).
  virtual bool OnLinkClick(size_t component, const std::string& link) { return false; }
  // The page shown by the ThtmlLite at `component` asks to be replaced after `delay`
  // seconds by `url` (its meta refresh), reported once after the page was loaded.
  virtual void OnMetaRefresh(size_t component, int delay, const std::string& url) {}
  // The meta-refresh timer started by DialogView::StartMetaTimer for this dialog fired (once).
  virtual void OnMetaTimer() {}
};

class DialogView {
 public:
  virtual ~DialogView() = default;

  // Realises the model as a hidden top-level window with all its controls, and starts its
  // one-second timer. Returns the window handle (never 0). The model and the sink outlive
  // the window; the view may keep its own handles in FormComponent::view.
  virtual uintptr_t Create(forms::FormModel& form, DialogEvents& events) = 0;
  // Destroys the window and its timer; no event is raised for it afterwards.
  virtual void Destroy(uintptr_t window) = 0;

  // Shows the dialog and makes it the active window; raises OnShow while doing so. A shown
  // dialog has its own taskbar button, a system menu whose Close item is greyed, and no
  // other window of the program's own in the taskbar. The view draws the window double
  // buffered while it appears, so that showing it over the previous dialog does not
  // flicker: the runtime shows the new dialog before it hides the previous one.
  virtual void Show(uintptr_t window) = 0;
  // Hides a dialog created by this view.
  virtual void Hide(uintptr_t window) = 0;
  // Hides any top-level window by its raw handle (ShowWindow with SW_HIDE); 0 does nothing.
  virtual void HideWindow(uintptr_t window) = 0;
  // Suspends drawing of the window (LockWindowUpdate); 0 resumes drawing.
  virtual void LockDrawing(uintptr_t window) = 0;

  // Centres the dialog on the screen.
  virtual void CenterOnScreen(uintptr_t window) = 0;
  // Places the dialog's top-left corner at (left, top), then moves it inside the work area
  // of the monitor it lands on when it would stick out (PlaceInsideWorkArea below).
  virtual void MoveTo(uintptr_t window, int left, int top) = 0;
  // The dialog's outer rectangle on the screen.
  virtual Rect Position(uintptr_t window) = 0;

  // Brings the window of `component` in step with the model after the runtime changed its
  // properties or its state (index 0: the form itself: caption and the like). Raises no
  // event: the runtime handles its own changes.
  virtual void Update(forms::FormModel& form, size_t component) = 0;

  // A message box (MessageBoxA, under another name because <windows.h> makes MessageBox a
  // macro): `type` holds the MB_* flags; `owner` is a window handle or 0. Returns the
  // button's id (IDOK 1 ... IDNO 7), 0 when the box could not be shown.
  // Any thread: the box is a window of the calling thread with its own message loop, and an
  // implementation reads and changes nothing of the view's dialogs. The installer thread
  // calls it with the non-modal dialog as owner while the user-interface thread pumps; the
  // system disables and enables that owner by messages sent to the user-interface thread,
  // which it serves while it waits for a message.
  virtual int ShowMessageBox(const std::string& text, const std::string& caption, uint32_t type, uintptr_t owner) = 0;
  // The shell's folder browser for file-system folders only, without title or initial
  // selection, owned by the program with its other windows disabled while it is open. False
  // when the user cancels it.
  virtual bool BrowseForFolder(std::string& folder) = 0;
  // The feature-state menu at the cursor, owned by the dialog: returns the chosen item's
  // place in the menu (0 to 5, see dialogs/component_content.hpp), -1 when none was chosen.
  virtual int PopupFeatureMenu(uintptr_t window) { return -1; }

  // The HTML viewer of a ThtmlLite component of a realised model; nullptr for any other
  // component.
  virtual HtmlViewer* Html(forms::FormModel& form, size_t component) { return nullptr; }
  // The program's one meta-refresh timer: started for a dialog, it fires once after
  // `milliseconds` as that dialog's DialogEvents::OnMetaTimer. Starting it again, for any
  // dialog, replaces the pending one; StopMetaTimer drops it.
  virtual void StartMetaTimer(uintptr_t window, uint32_t milliseconds) {}
  virtual void StopMetaTimer() {}
};

// Where a window of `window`'s size and position stands once kept inside `work_area`: moved
// left and up just enough for its right and bottom edges to be inside, then right and down
// for its left and top edges (a window larger than the work area keeps its top-left corner
// inside it).
Rect PlaceInsideWorkArea(Rect window, Rect work_area);

}  // namespace setup
