#include "dialog_view_win.hpp"

#include <algorithm>
#include <stdexcept>
#include <vector>

#include "base/text.hpp"

namespace setup {

namespace {

bool Is(const dialogs::FormComponent& c, const char* name) { return SameTextIgnoringCase(c.class_name, name); }

bool IsListBox(const dialogs::FormComponent& c) { return Is(c, "TListBox") || Is(c, "TCheckListBox"); }

bool HasFolder(const dialogs::FormComponent& c) {
  return Is(c, "TFileListBox") || Is(c, "TDirectoryListBox") || Is(c, "TPTShellTree") || Is(c, "TPTShellList") ||
         Is(c, "TPTShellCombo") || Is(c, "TDriveComboBox");
}

// Tree nodes as the view keeps them (depth) and as the model does (parent).
std::vector<dialogs::TreeNode> ToModelNodes(const std::vector<dialogs::TreeNodeData>& data) {
  std::vector<dialogs::TreeNode> nodes;
  std::vector<int> open;  // the last node seen at each depth
  for (const auto& d : data) {
    const size_t depth = static_cast<size_t>(std::max(0, d.depth));
    open.resize(std::min(open.size(), depth));
    nodes.push_back({d.text, open.empty() ? -1 : open.back()});
    open.push_back(static_cast<int>(nodes.size() - 1));
  }
  return nodes;
}

std::vector<dialogs::TreeNodeData> ToViewNodes(const std::vector<dialogs::TreeNode>& nodes) {
  std::vector<dialogs::TreeNodeData> data;
  for (const auto& n : nodes) {
    dialogs::TreeNodeData d;
    d.text = n.text;
    d.depth = n.parent >= 0 && static_cast<size_t>(n.parent) < data.size() ? data[static_cast<size_t>(n.parent)].depth + 1 : 0;
    data.push_back(d);
  }
  return data;
}

bool SameNodes(const std::vector<dialogs::TreeNode>& a, const std::vector<dialogs::TreeNode>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].text != b[i].text || a[i].parent != b[i].parent) return false;
  return true;
}

}  // namespace

// One realised dialog: its form view, and the sink that turns the view's reports into the
// runtime's control events after copying the control's state into the model.
struct Win32DialogView::Dialog : FormViewEvents {
  Dialog(dialogs::FormModel& form, DialogEvents& events) : form(form), events(events), view(form, this) {}

  dialogs::FormModel& form;
  DialogEvents& events;
  Win32FormView view;

  // What the user changed in a control's window, into FormComponent::state.
  void ReadState(size_t i) {
    dialogs::FormComponent& c = form.components[i];
    dialogs::ControlState& s = c.state;
    if (IsListBox(c)) {
      s.item_index = view.ItemIndex(i);
      if (Is(c, "TCheckListBox")) {
        const size_t count = SplitLines(form.GetPropertyText(i, "Items").text).size();
        s.item_checked.assign(count, false);
        for (size_t k = 0; k < count; ++k) s.item_checked[k] = view.ItemChecked(i, static_cast<int>(k));
      }
    } else if (Is(c, "TDriveComboBox")) {
      s.folder = view.SelectedText(i);
    } else if (HasFolder(c)) {
      s.folder = view.Folder(i);
      if (Is(c, "TFileListBox") || Is(c, "TPTShellList")) s.selected_path = view.SelectedText(i);
    } else if (Is(c, "TTreeView")) {
      s.nodes = ToModelNodes(view.TreeNodes(i));
      s.selected_node = view.SelectedTreeNode(i);
    }
  }

  // The state the runtime set, into the control's window.
  void WriteState(size_t i) {
    const dialogs::FormComponent& c = form.components[i];
    const dialogs::ControlState& s = c.state;
    if (IsListBox(c)) {
      if (view.ItemIndex(i) != s.item_index) view.SetItemIndex(i, s.item_index);
      for (size_t k = 0; k < s.item_checked.size(); ++k)
        if (view.ItemChecked(i, static_cast<int>(k)) != s.item_checked[k])
          view.SetItemChecked(i, static_cast<int>(k), s.item_checked[k]);
    } else if (HasFolder(c)) {
      const std::string shown = Is(c, "TDriveComboBox") ? view.SelectedText(i) : view.Folder(i);
      if (!s.folder.empty() && !SameTextIgnoringCase(shown, s.folder)) view.SetFolder(i, s.folder);
    } else if (Is(c, "TTreeView")) {
      if (!SameNodes(ToModelNodes(view.TreeNodes(i)), s.nodes)) view.SetTreeNodes(i, ToViewNodes(s.nodes));
      if (view.SelectedTreeNode(i) != s.selected_node) view.SelectTreeNode(i, s.selected_node);
    }
  }

  void Raise(ControlEvent event, size_t i, int item = -1) { events.OnControlEvent(event, i, item); }

  void OnClick(size_t i) override {
    ReadState(i);
    Raise(ControlEvent::Click, i);
  }
  void OnChange(size_t i) override {
    dialogs::FormComponent& c = form.components[i];
    if (Is(c, "TCheckListBox")) {
      // A check mark toggled: the item whose mark differs from the model's.
      const std::vector<bool> before = c.state.item_checked;
      ReadState(i);
      for (size_t k = 0; k < c.state.item_checked.size(); ++k)
        if (k >= before.size() ? c.state.item_checked[k] : before[k] != c.state.item_checked[k]) {
          Raise(ControlEvent::CheckToggled, i, static_cast<int>(k));
          return;
        }
      return;
    }
    ReadState(i);
    Raise(ControlEvent::Change, i);
  }
  void OnMouseUp(size_t i, FormMouseButton) override {
    ReadState(i);
    Raise(ControlEvent::MouseUp, i);
  }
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
Win32DialogView::~Win32DialogView() { StopMetaTimer(); }

Win32FormView* Win32DialogView::ViewOf(uintptr_t window) {
  auto it = dialogs_.find(window);
  return it == dialogs_.end() ? nullptr : &it->second->view;
}

uintptr_t Win32DialogView::Create(dialogs::FormModel& form, DialogEvents& events) {
  auto dialog = std::make_unique<Dialog>(form, events);
  const std::string error = dialog->view.Create();
  if (!error.empty()) throw std::runtime_error("Cannot show dialog " + form.Root().name + ": " + error);
  Dialog& d = *dialog;
  d.view.SetCloseQuery([&d] { return d.events.CanClose(); });
  for (size_t i = 1; i < form.components.size(); ++i) d.ReadState(i);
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

void Win32DialogView::HideWindow(uintptr_t window) {
  if (window) ShowWindow(reinterpret_cast<HWND>(window), SW_HIDE);
}

void Win32DialogView::LockDrawing(uintptr_t window) { LockWindowUpdate(reinterpret_cast<HWND>(window)); }

void Win32DialogView::CenterOnScreen(uintptr_t window) {
  if (Win32FormView* v = ViewOf(window)) v->CenterOnScreen();
}

void Win32DialogView::MoveTo(uintptr_t window, int left, int top) {
  if (Win32FormView* v = ViewOf(window)) v->MoveTo(left, top);
}

Rect Win32DialogView::Position(uintptr_t window) {
  RECT r{};
  if (ViewOf(window)) GetWindowRect(reinterpret_cast<HWND>(window), &r);
  return {r.left, r.top, r.right - r.left, r.bottom - r.top};
}

void Win32DialogView::Update(dialogs::FormModel& form, size_t component) {
  for (auto& [window, dialog] : dialogs_)
    if (&dialog->form == &form) {
      dialog->view.Update(component);
      if (component > 0 && component < form.components.size()) dialog->WriteState(component);
      return;
    }
}

int Win32DialogView::ShowMessageBox(const std::string& text, const std::string& caption, uint32_t type,
                                    uintptr_t owner) {
  return MessageBoxA(reinterpret_cast<HWND>(owner), text.c_str(), caption.c_str(), type);
}

HtmlViewer* Win32DialogView::Html(dialogs::FormModel& form, size_t component) {
  for (auto& [window, dialog] : dialogs_)
    if (&dialog->form == &form) return dialog->view.Html(component);
  return nullptr;
}

void Win32DialogView::StartMetaTimer(uintptr_t window, uint32_t milliseconds) {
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
  if (!self || id != self->meta_timer_) {
    KillTimer(nullptr, id);
    return;
  }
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
