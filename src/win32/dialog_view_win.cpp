/*
 * Maps each window handle to a realised dialog, passes the runtime's calls on to the form view
 * behind that handle, and returns the view's reports as control events. Create adds an entry and
 * Destroy removes it; calls such as Show and MoveTo go through ViewOf and do nothing for a handle
 * it does not know. Update and Html start from a form model instead and search the map for it. The
 * dialogs share a single meta-refresh timer, whose callback finds its way back through a file-wide
 * pointer.
 */
#include "dialog_view_win.hpp"

#include <algorithm>

#include "base/error.hpp"
#include "feature_menu_win.hpp"

namespace setup {

// One realised dialog: its form view, and the sink that turns the view's reports into the
// runtime's control events (the view has written the control's state into the model by then).
struct Win32DialogView::Dialog : FormViewEvents {
  // The view is declared last, so form and events are already bound when it is constructed with
  // this object as its sink.
  Dialog(forms::FormModel& form, DialogEvents& events) : form(form), events(events), view(form, this) {}

  forms::FormModel& form;
  DialogEvents& events;
  Win32FormView view;

  // The item stays -1 unless the event concerns one entry of a list, as a toggled check mark does.
  void Raise(ControlEvent event, size_t i, int item = -1) { events.OnControlEvent(event, i, item); }

  void OnClick(size_t i) override { Raise(ControlEvent::Click, i); }
  void OnChange(size_t i) override { Raise(ControlEvent::Change, i); }
  void OnCheckToggled(size_t i, int item) override { Raise(ControlEvent::CheckToggled, i, item); }
  void OnMouseUp(size_t i, FormMouseButton) override { Raise(ControlEvent::MouseUp, i); }
  void OnShown() override { events.OnShow(); }
  void OnTimer() override { events.OnTimer(); }
  bool OnLinkClick(size_t i, const std::string& link) override { return events.OnLinkClick(i, link); }
  void OnMetaRefresh(size_t i, int delay, const std::string& url) override { events.OnMetaRefresh(i, delay, url); }
};

namespace {
// The view whose meta-refresh timer runs (a thread timer calls back without a context).
Win32DialogView* meta_timer_owner = nullptr;
}  // namespace

Win32DialogView::Win32DialogView(Ui& ui) : ui_(ui) {}
// The timer belongs to the thread and not to a window, so destroying the dialogs would not end it.
Win32DialogView::~Win32DialogView() { StopMetaTimer(); }

Win32FormView* Win32DialogView::ViewOf(uintptr_t window) {
  auto it = dialogs_.find(window);
  return it == dialogs_.end() ? nullptr : &it->second->view;
}

uintptr_t Win32DialogView::Create(forms::FormModel& form, DialogEvents& events) {
  auto dialog = std::make_unique<Dialog>(form, events);
  const std::string error = dialog->view.Create();
  // On failure the dialog is freed on the way out and the map is left as it was.
  if (!error.empty()) throw Error("Cannot show dialog " + form.Root().name + ": " + error);
  Dialog& d = *dialog;
  // The captured reference stays valid after the move below: only the pointer goes into the map,
  // the heap object keeps its address.
  d.view.SetCloseQuery([&d] { return d.events.CanClose(); });
  const auto window = reinterpret_cast<uintptr_t>(d.view.Window());
  dialogs_[window] = std::move(dialog);
  return window;
}

void Win32DialogView::Destroy(uintptr_t window) { dialogs_.erase(window); }

void Win32DialogView::Show(uintptr_t window) {
  if (Win32FormView* v = ViewOf(window)) v->Show();
}

void Win32DialogView::Hide(uintptr_t window) {
  if (Win32FormView* v = ViewOf(window)) v->Hide();
}

// Takes a window that was not created here too, so it does not go through ViewOf.
void Win32DialogView::HideWindow(uintptr_t window) {
  if (window) ShowWindow(reinterpret_cast<HWND>(window), SW_HIDE);
}

// The system locks one window at a time; a window of 0 unlocks it.
void Win32DialogView::LockDrawing(uintptr_t window) { LockWindowUpdate(reinterpret_cast<HWND>(window)); }

void Win32DialogView::CenterOnScreen(uintptr_t window) {
  if (Win32FormView* v = ViewOf(window)) v->CenterOnScreen();
}

void Win32DialogView::MoveTo(uintptr_t window, int left, int top) {
  if (Win32FormView* v = ViewOf(window)) v->MoveTo(left, top);
}

Rect Win32DialogView::Position(uintptr_t window) {
  // An unknown window gives four zeros. A window from (100, 50) to (500, 350) gives 100, 50, 400,
  // 300.
  RECT r{};
  if (ViewOf(window)) GetWindowRect(reinterpret_cast<HWND>(window), &r);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void Win32DialogView::Update(forms::FormModel& form, size_t component) {
  for (auto& [window, dialog] : dialogs_)
    if (&dialog->form == &form) {
      dialog->view.Update(component);
      return;
    }
}

int Win32DialogView::ShowMessageBox(const std::string& text, const std::string& caption, uint32_t type,
                                    uintptr_t owner) {
  return MessageBoxA(reinterpret_cast<HWND>(owner), text.c_str(), caption.c_str(), type);
}

// The qualifier is needed: the bare name would find this method again.
int Win32DialogView::PopupFeatureMenu(uintptr_t window) { return setup::PopupFeatureMenu(reinterpret_cast<HWND>(window)); }

HtmlViewer* Win32DialogView::Html(forms::FormModel& form, size_t component) {
  for (auto& [window, dialog] : dialogs_)
    if (&dialog->form == &form) return dialog->view.Html(component);
  return nullptr;
}

void Win32DialogView::StartMetaTimer(uintptr_t window, uint32_t milliseconds) {
  // A refresh still waiting for another dialog is dropped here without firing.
  StopMetaTimer();
  meta_window_ = window;
  meta_timer_owner = this;
  meta_timer_ = SetTimer(nullptr, 0, std::max<uint32_t>(milliseconds, USER_TIMER_MINIMUM), MetaTimerFired);
}

void Win32DialogView::StopMetaTimer() {
  if (meta_timer_) KillTimer(nullptr, meta_timer_);
  meta_timer_ = 0;
  meta_window_ = 0;
}

void CALLBACK Win32DialogView::MetaTimerFired(HWND, UINT, UINT_PTR id, DWORD) {
  Win32DialogView* self = meta_timer_owner;
  // A timer message already queued can arrive after its timer was stopped or replaced; its id then
  // no longer matches.
  if (!self || id != self->meta_timer_) {
    KillTimer(nullptr, id);
    return;
  }
  // Read before StopMetaTimer clears it. Stopping comes before the event, so that a new timer
  // started by the handler is not killed.
  const uintptr_t window = self->meta_window_;
  self->StopMetaTimer();  // it fires once
  auto it = self->dialogs_.find(window);
  if (it == self->dialogs_.end()) return;
  try {
    it->second->events.OnMetaTimer();
  } catch (...) {
    // Nothing goes back into the message dispatch.
  }
}

bool Win32DialogView::BrowseForFolder(std::string& folder) {
  // Owned by the active dialog, which stays disabled while the browser is open.
  return ui_.BrowseForFolder("", reinterpret_cast<uintptr_t>(GetActiveWindow()), folder);
}

}  // namespace setup
