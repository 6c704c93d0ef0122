// The dialog registry, loading, display and hiding, the modal wait and the progress state.
// The binding of controls, the handlers and the rules are in dialog_binding.cpp.
#include "dialogs/dialog_pool.hpp"


#include "base/error.hpp"
#include "base/path_text.hpp"
#include "base/text.hpp"
#include "forms/form_stream.hpp"
#include "support/message_table.hpp"

namespace setup::dialogs {

// The sink a view reports one dialog's events to. Nothing raised by a handler goes back into
// the view's window procedure: an error is shown in an error box as it happens, and the
// dialog, modal or not, goes on.
class DialogPool::Events : public DialogEvents {
 public:
  Events(DialogPool& pool, PoolDialog& dialog) : pool_(pool), dialog_(dialog) {}
  void OnControlEvent(ControlEvent event, size_t component, int item) override {
    Guard([&] { pool_.HandleEvent(dialog_, event, component, item); });
  }
  void OnShow() override {
    Guard([&] { pool_.HandleShow(); });
  }
  void OnTimer() override {
    Guard([&] { pool_.OnTimer(); });
  }
  bool CanClose() override { return dialog_.can_close; }
  // The HTML viewer's handlers, when attached, go to the contents.
  bool OnLinkClick(size_t component, const std::string& link) override {
    bool handled = false;
    Guard([&] {
      if (pool_.variables_ && dialog_.Handles(component, ControlEvent::LinkClick))
        handled = pool_.content_->HtmlLinkClick(pool_, dialog_, component, link);
    });
    return handled;
  }
  void OnMetaRefresh(size_t component, int delay, const std::string& url) override {
    Guard([&] {
      if (pool_.variables_ && dialog_.Handles(component, ControlEvent::MetaRefresh))
        pool_.content_->HtmlMetaRefresh(pool_, dialog_, component, delay, url);
    });
  }
  void OnMetaTimer() override {
    Guard([&] { pool_.content_->MetaTimer(pool_, dialog_); });
  }

 private:
  template <class F>
  void Guard(F f) {
    try {
      f();
    } catch (const std::exception& e) {
      pool_.ReportHandlerError(dialog_, e.what());
    } catch (...) {
      pool_.ReportHandlerError(dialog_, "Unknown error");
    }
  }
  DialogPool& pool_;
  PoolDialog& dialog_;
};

bool PoolDialog::Handles(size_t component, ControlEvent event) const {
  return component < handlers.size() && (handlers[component] & (1u << static_cast<unsigned>(event))) != 0;
}

DialogPool::DialogPool(DialogView& view, FileSystem& files, Ui& ui, DialogContent* content)
    : view_(view), files_(files), ui_(ui), content_(content ? content : &default_content_) {}

DialogPool::~DialogPool() { FreeDialogPool(); }

void DialogPool::InitDialogPool(const std::string& support_folder, bool silent) {
  FreeDialogPool();
  support_folder_ = support_folder;
  startup_silent_ = silent;
  first_display_ = true;
  progress_.ClearCancel();
}

void DialogPool::BeginRun(VariableStore& variables, RunSettings& settings) {
  variables_ = &variables;
  settings_ = &settings;
}

bool DialogPool::Silent() const { return settings_ ? settings_->silent : startup_silent_; }

namespace {

// Makes a folder the working folder for as long as it lives, then puts the one before back.
class WorkingFolder {
 public:
  WorkingFolder(FileSystem& files, const std::string& folder) : files_(files), before_(files.CurrentFolder()) {
    (void)files_.SetCurrentFolder(folder);
  }
  ~WorkingFolder() {
    if (!before_.empty()) (void)files_.SetCurrentFolder(before_);
  }
  WorkingFolder(const WorkingFolder&) = delete;
  WorkingFolder& operator=(const WorkingFolder&) = delete;

 private:
  FileSystem& files_;
  const std::string before_;
};

std::string ReadWholeFile(FileSystem& files, const std::string& path) {
  std::string contents;
  if (!files.ReadFile(path, contents)) throw Error("Cannot open file \"" + path + "\"");
  return contents;
}

// Every component must be of a registered class; the form designer's own component, which
// the dialog runtime passes over everywhere, may be of any class.
void CheckClasses(const FormModel& form, const std::string& path) {
  for (size_t i = 1; i < form.components.size(); ++i) {
    const FormComponent& c = form.components[i];
    if (c.name == "cmpFormDesigner") continue;
    if (c.control_class == ControlClass::Unknown || c.control_class == ControlClass::PoolForm)
      throw Error(path + ": class " + c.class_name + " not found (component " + c.name + ")");
  }
}

}  // namespace

uintptr_t DialogPool::LoadDialog(const std::string& key, const std::string& definition_path) {
  if (Silent()) return 0;
  // Folder, file and drive controls that nothing else places start in the definition's folder.
  WorkingFolder working(files_, ExtractFilePath(definition_path));
  auto dialog = std::make_unique<PoolDialog>();
  dialog->key = key;
  dialog->form = ReadFormFile(ReadWholeFile(files_, definition_path));
  if (dialog->form.Empty()) throw FormFormatError(std::string(kInvalidStreamFormat) + ": no form", 0);
  CheckClasses(dialog->form, definition_path);
  dialog->rules = SplitLines(ReadWholeFile(files_, definition_path + ".orvf"));
  dialog->handlers.assign(dialog->form.components.size(), 0);

  PoolDialog* slot = nullptr;
  for (auto& entry : registry_)
    if (SameTextIgnoringCase(entry->key, key)) {
      PoolDialog& old = *entry;
      view_.Hide(old.window);
      view_.Destroy(old.window);
      if (visible_ == &old) visible_ = nullptr;
      entry = std::move(dialog);
      slot = entry.get();
      break;
    }
  if (!slot) {
    registry_.push_back(std::move(dialog));
    slot = registry_.back().get();
  }
  slot->events = std::make_unique<Events>(*this, *slot);
  slot->window = view_.Create(slot->form, *slot->events);
  return slot->window;
}

PoolDialog* DialogPool::FindDialog(const std::string& key) {
  for (auto& entry : registry_)
    if (SameTextIgnoringCase(entry->key, key)) return entry.get();
  return nullptr;
}

PoolDialog& DialogPool::Require(const std::string& key) {
  PoolDialog* dialog = FindDialog(key);
  if (!dialog) throw Error("No dialog is loaded for statement " + key);
  return *dialog;
}

void DialogPool::FreeDialogPool() {
  for (auto& entry : registry_) view_.Destroy(entry->window);
  registry_.clear();
  visible_ = nullptr;
  current_key_.clear();
  last_shown_window_ = last_restored_window_ = 0;
  non_modal_window_ = 0;
}

void DialogPool::RememberPosition(const PoolDialog& dialog) {
  const Rect r = view_.Position(dialog.window);
  remembered_left_ = r.left;
  remembered_top_ = r.top;
}

// Hides the window of the dialog displayed before, and whatever was shown or restored last,
// but never the window being displayed now (`keep`).
void DialogPool::HideDisplayed(PoolDialog& dialog, uintptr_t keep) {
  dialog.can_close = true;
  view_.Hide(dialog.window);
  for (uintptr_t window : {last_shown_window_, last_restored_window_})
    if (window != keep && window != dialog.window) view_.HideWindow(window);
}

intptr_t DialogPool::ShowDialog(const std::string& key, bool modal) {
  progress_.ClearCancel();
  current_key_ = key;
  if (Silent()) return modal ? kResultNext : 0;
  // The support folder is the working folder while the dialog is displayed (a modal one until
  // its result is set).
  WorkingFolder working(files_, support_folder_);

  PoolDialog& dialog = Require(key);
  if (first_display_) {
    view_.CenterOnScreen(dialog.window);
  } else {
    view_.MoveTo(dialog.window, remembered_left_, remembered_top_);
  }
  first_display_ = false;
  if (modal) dialog.result = kResultPending;

  dialog.can_close = false;
  view_.Show(dialog.window);
  if (visible_ && visible_ != &dialog) HideDisplayed(*visible_, dialog.window);
  visible_ = &dialog;
  last_shown_window_ = dialog.window;

  intptr_t answer = static_cast<intptr_t>(dialog.window);
  if (modal) {
    while (dialog.result == kResultPending) ui_.ProcessOneMessage();
    answer = dialog.result;
    current_key_.clear();
  }
  RememberPosition(dialog);
  return answer;
}

void DialogPool::HideCurrentDialog() {
  PoolDialog* dialog = current_key_.empty() ? nullptr : FindDialog(current_key_);
  if (!dialog) return;
  HideDisplayed(*dialog, 0);
  if (visible_ == dialog) {
    visible_ = nullptr;
    last_shown_window_ = 0;
  }
  current_key_.clear();
  RememberPosition(*dialog);
}

int DialogPool::ShowMessageBox(const std::string& text, const std::string& caption, uint32_t type, uintptr_t owner) {
  return view_.ShowMessageBox(text, caption, type, owner);
}

void DialogPool::SetProgressState(const std::string& text, int32_t position, int32_t maximum, int32_t minimum) {
  if (position != -1)
    progress_.Set(text, position, maximum, minimum);
  else
    progress_.SetText(text);
}

ProgressState DialogPool::Progress() const { return progress_.Read(); }

void DialogPool::ReportHandlerError(const PoolDialog& dialog, const std::string& text) {
  ui_.ErrorBox(kErrorBoxTitle, text, dialog.window);
}

void DialogPool::OnTimer() {
  if (in_timer_) return;  // a push that pumps messages does not start another
  in_timer_ = true;
  try {
    if (busy_) PushProgress(Progress());
  } catch (...) {
    in_timer_ = false;
    throw;
  }
  in_timer_ = false;
}

}  // namespace setup::dialogs
