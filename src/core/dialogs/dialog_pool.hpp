// The dialog runtime: every dialog the script can display, loaded at start-up into its own
// pool instance (a form model with its window, rules and display state) and kept in a
// registry keyed by statement; display, hiding and the modal wait; the binding of controls
// to script variables, the navigation and value handlers and the dialog rules; the progress
// state and the cancel request shared with long-running work. Windows are asked of a
// DialogView (platform/dialog_view.hpp); everything else happens here, on the model.
#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/progress_channel.hpp"
#include "forms/form_model.hpp"
#include "dialogs/target_folder.hpp"
#include "platform/dialog_view.hpp"
#include "platform/file_system.hpp"
#include "platform/ui.hpp"
#include "script/script_run.hpp"

namespace setup::dialogs {

// The runtime works on the form model in the model's own words.
using namespace forms;

// Results of a modal display.
constexpr int kResultPending = -1;
constexpr int kResultCancel = 2;
constexpr int kResultNext = 6;
constexpr int kResultBack = 7;

class DialogPool;

// One loaded dialog.
struct PoolDialog {
  std::string key;                   // the Display Dialog statement's 0-based position
  FormModel form;
  uintptr_t window = 0;              // from DialogView::Create
  int result = kResultPending;       // of the current modal display
  bool can_close = true;             // the answer to a close request: false while displayed
  std::vector<std::string> rules;    // the lines of the rules file
  std::string selected_component;    // last chosen in this dialog's component list
  // The events whose handler is attached, per component index (ControlEvent bits).
  std::vector<uint8_t> handlers;
  std::unique_ptr<DialogEvents> events;  // the sink handed to the view

  bool Handles(size_t component, ControlEvent event) const;
};

// The dialogs' special contents and component lists: read-me and licence texts, the HTML page
// and Flash movie, default texts of empty edits, the progress controls' start values, the
// component tree and check list and the component information texts. The runtime calls
// these at the points where those contents are refreshed; the base does nothing.
class DialogContent {
 public:
  virtual ~DialogContent() = default;
  // PrepareDialog: after the component went through its binding (its texts recorded and
  // expanded, its bound value applied), in component order.
  virtual void PrepareComponent(DialogPool& pool, PoolDialog& dialog, size_t component) {}
  // The component information texts (TStaticText Tags 2 to 6) of the dialog.
  virtual void RefreshComponentTexts(DialogPool& pool, PoolDialog& dialog) {}
  // A check mark of a Tag 1 TCheckListBox toggled: the component states follow the list.
  virtual void ComponentChecksToggled(DialogPool& pool, PoolDialog& dialog, size_t component) {}
  // The mouse released over a Tag 1 TTreeView: the feature-state menu.
  virtual void TreeMouseUp(PoolDialog& dialog, size_t component) {}
  // RestoreDialog: a TFlashFrame stops and releases its movie.
  virtual void ReleaseComponent(PoolDialog& dialog, size_t component) {}
  // A link of a ThtmlLite clicked (its handler attached): whether the click was handled.
  virtual bool HtmlLinkClick(DialogPool& pool, PoolDialog& dialog, size_t component, const std::string& link) {
    return false;
  }
  // A ThtmlLite's page asks for a refresh (its handler attached).
  virtual void HtmlMetaRefresh(DialogPool& pool, PoolDialog& dialog, size_t component, int delay,
                               const std::string& url) {}
  // The meta-refresh timer fired for the dialog it was started for.
  virtual void MetaTimer(DialogPool& pool, PoolDialog& dialog) {}
};

// Several contents, each asked in the order given: the stub hands the runtime one list of
// the text, component-list, HTML and movie contents.
class DialogContentList : public DialogContent {
 public:
  explicit DialogContentList(std::vector<DialogContent*> parts) : parts_(std::move(parts)) {}
  void PrepareComponent(DialogPool& pool, PoolDialog& dialog, size_t component) override {
    for (DialogContent* part : parts_) part->PrepareComponent(pool, dialog, component);
  }
  void RefreshComponentTexts(DialogPool& pool, PoolDialog& dialog) override {
    for (DialogContent* part : parts_) part->RefreshComponentTexts(pool, dialog);
  }
  void ComponentChecksToggled(DialogPool& pool, PoolDialog& dialog, size_t component) override {
    for (DialogContent* part : parts_) part->ComponentChecksToggled(pool, dialog, component);
  }
  void TreeMouseUp(PoolDialog& dialog, size_t component) override {
    for (DialogContent* part : parts_) part->TreeMouseUp(dialog, component);
  }
  void ReleaseComponent(PoolDialog& dialog, size_t component) override {
    for (DialogContent* part : parts_) part->ReleaseComponent(dialog, component);
  }
  bool HtmlLinkClick(DialogPool& pool, PoolDialog& dialog, size_t component, const std::string& link) override {
    for (DialogContent* part : parts_)
      if (part->HtmlLinkClick(pool, dialog, component, link)) return true;
    return false;
  }
  void HtmlMetaRefresh(DialogPool& pool, PoolDialog& dialog, size_t component, int delay,
                       const std::string& url) override {
    for (DialogContent* part : parts_) part->HtmlMetaRefresh(pool, dialog, component, delay, url);
  }
  void MetaTimer(DialogPool& pool, PoolDialog& dialog) override {
    for (DialogContent* part : parts_) part->MetaTimer(pool, dialog);
  }

 private:
  std::vector<DialogContent*> parts_;
};

// The message box of the cancel question: Yes and No, question icon, No the default.
constexpr uint32_t kCancelQuestionType = 0x4 | 0x20 | 0x100;  // MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2
constexpr int kIdYes = 6;

// Threads: the DialogRuntime methods as that interface states them; of the rest, Progress
// and CheckCancel may be called by any thread, everything else runs on the user-interface
// thread.
class DialogPool : public DialogRuntime {
 public:
  // `files` answers the folder checks of the binding; `ui` processes window messages for the
  // modal wait; `content` may be null (no special contents).
  DialogPool(DialogView& view, FileSystem& files, Ui& ui, DialogContent* content = nullptr);
  ~DialogPool() override;

  // ---- Start-up ----------------------------------------------------------------------------
  // Stores the support folder and empties the registry. `silent` is the command line's
  // silent switch, which LoadDialog follows (the run's SILENT setting takes over at
  // BeginRun).
  void InitDialogPool(const std::string& support_folder, bool silent);
  // Reads the definition file and its rules file (definition + ".orvf") and realises the
  // dialog hidden, with the definition's folder as the working folder (put back after); a key
  // loaded before is replaced, its old dialog destroyed. Returns the window handle; 0 in a
  // silent run, which loads nothing. Throws on a file that cannot be opened ("Cannot open
  // file ..."), a damaged definition (FormFormatError) or a component of a class that is not
  // registered.
  uintptr_t LoadDialog(const std::string& key, const std::string& definition_path);
  // The dialog loaded for a key (ignoring letter case), nullptr for none.
  PoolDialog* FindDialog(const std::string& key);

  // ---- DialogRuntime -----------------------------------------------------------------------
  void BeginRun(VariableStore& variables, RunSettings& settings) override;
  void AttachRun(ScriptRun* run) override { run_ = run; }
  bool CancelRequested() override { return progress_.CancelRequested(); }
  uintptr_t NonModalWindow() override { return non_modal_window_; }
  void SetNonModalWindow(uintptr_t window) override { non_modal_window_ = window; }
  // Position -1 keeps the numbers and changes only the text.
  void SetProgressState(const std::string& text, int32_t position, int32_t maximum, int32_t minimum) override;
  void SetBusy(bool busy) override { busy_ = busy; }
  // Destroys every dialog and empties the registry.
  void FreeDialogPool() override;
  void PrepareDialog(const std::string& key) override;
  void RestoreDialog(const std::string& key) override;
  // The first display is centred on the screen, every later one placed with its top-left
  // corner where the previous dialog was last shown or hidden (the view keeps it inside the
  // work area). The new dialog is shown before the previous one is hidden. Clears the cancel
  // request. The support folder is the working folder until it returns (a modal display
  // returns with its result); the one before is put back. A silent run shows nothing and
  // answers 6 (modal) or 0. Throws for a key that was never loaded.
  intptr_t ShowDialog(const std::string& key, bool modal) override;
  void HideCurrentDialog() override;
  void LockDrawing(uintptr_t window) override {
    if (!Silent()) view_.LockDrawing(window);
  }
  int ShowMessageBox(const std::string& text, const std::string& caption, uint32_t type, uintptr_t owner) override;

  // ---- Display state -----------------------------------------------------------------------
  // The key of the dialog displayed last and not hidden since ("" when none; a modal display
  // clears it as it ends).
  const std::string& CurrentDialogKey() const { return current_key_; }
  ProgressState Progress() const;
  // -1 while the user's confirmed Cancel stands, 1 otherwise (the value the dialogs' API
  // gives); CancelRequested is the same as a truth value.
  int CheckCancel() { return CancelRequested() ? -1 : 1; }
  // Copies a progress state into the current dialog's controls (Tag 1 TStaticText and
  // TProgressBar), expands its captions again and applies its rules. Returns whether the user
  // asked to cancel; false at once in a silent run.
  bool PushProgress(const ProgressState& state);
  // The one-second timer of every dialog: while busy, pushes the stored progress state.
  void OnTimer();

  // ---- Binding ------------------------------------------------------------------------------
  // Applies the dialog's rules and brings the changed controls in step.
  void ApplyDialogRules(PoolDialog& dialog);
  // Puts the folder the user picked into the dialog's target-folder edits (Tag 2 TEdit).
  void ApplyBrowsedFolder(PoolDialog& dialog, const std::string& chosen);
  // The TARGETDIR snapshot of the last dialog shown.
  const TargetSnapshot& Snapshot() const { return snapshot_; }
  VariableStore& Variables() { return *variables_; }
  // The script run the dialogs serve, null outside one.
  ScriptRun* Run() { return run_; }
  // The support folder given to InitDialogPool (with a trailing backslash), where the
  // dialogs' content files lie.
  const std::string& SupportFolder() const { return support_folder_; }
  FileSystem& Files() { return files_; }
  bool Silent() const;
  // Brings the window of a component the content hooks changed in step with the model.
  void Update(PoolDialog& dialog, size_t component) { view_.Update(dialog.form, component); }

  // Handles a control event of a dialog, as the view reports it; events of components whose
  // handler is not attached are ignored. (The toggled item of CheckToggled is not needed:
  // the component states follow every check mark of the list.)
  void HandleEvent(PoolDialog& dialog, ControlEvent event, size_t component, int item);
  // The form was shown: takes the target-folder snapshot.
  void HandleShow();

 private:
  class Events;
  struct BindingScope;

  std::vector<size_t> ComponentSet(const PoolDialog& dialog) const;
  PoolDialog& Require(const std::string& key);
  void Navigate(PoolDialog& dialog, size_t component);
  void WriteBound(PoolDialog& dialog, size_t component, const std::string& text);
  void RefreshComponentTexts(PoolDialog& dialog) { content_->RefreshComponentTexts(*this, dialog); }
  void PrepareComponent(PoolDialog& dialog, size_t component, const std::string& anchor);
  void RestoreComponent(PoolDialog& dialog, size_t component);
  void HideDisplayed(PoolDialog& dialog, uintptr_t keep);
  void RememberPosition(const PoolDialog& dialog);
  // An error a handler raised: its text in the stub's error box, owned by the dialog, at once.
  void ReportHandlerError(const PoolDialog& dialog, const std::string& text);
  std::optional<std::string> RecordedText(const std::string& name) const;

  DialogView& view_;
  FileSystem& files_;
  Ui& ui_;
  DialogContent default_content_;
  DialogContent* content_;

  VariableStore* variables_ = nullptr;
  RunSettings* settings_ = nullptr;
  ScriptRun* run_ = nullptr;
  bool startup_silent_ = false;
  std::string support_folder_;

  std::vector<std::unique_ptr<PoolDialog>> registry_;
  std::string current_key_;
  PoolDialog* visible_ = nullptr;
  uintptr_t last_shown_window_ = 0;
  uintptr_t last_restored_window_ = 0;
  int remembered_left_ = 0, remembered_top_ = 0;
  bool first_display_ = true;
  uintptr_t non_modal_window_ = 0;
  bool binding_ = false;
  bool in_timer_ = false;
  std::vector<std::pair<std::string, std::string>> template_texts_;  // (upper-cased name, text)
  TargetSnapshot snapshot_;

  std::atomic<bool> busy_{false};
  // The progress state and the user's confirmed Cancel (its cancel request).
  WorkerProgress progress_;
};

}  // namespace setup::dialogs
