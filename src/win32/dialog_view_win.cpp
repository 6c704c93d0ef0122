#include "dialog_view_win.hpp"

#include <algorithm>
#include <vector>

#include "base/error.hpp"
#include "base/text.hpp"
#include "feature_menu_win.hpp"

namespace setup {

namespace {

using forms::ControlClass;

// A list box whose selected item is its state (the file and folder lists keep a path instead).
bool IsListBox(const forms::FormComponent& c) { return c.Record().list_like && !c.Record().folder_like; }

bool HasFolder(const forms::FormComponent& c) { return c.Record().folder_like; }

// Tree nodes as the view keeps them (depth) and as the model does (parent).
std::vector<forms::TreeNode> ToModelNodes(const std::vector<forms::TreeNodeData>& data) {
  std::vector<forms::TreeNode> nodes;
  std::vector<int> open;  // the last node seen at each depth
  for (const auto& d : data) {
    const size_t depth = static_cast<size_t>(std::max(0, d.depth));
    open.resize(std::min(open.size(), depth));
    nodes.push_back({d.text, open.empty() ? -1 : open.back()});
    open.push_back(static_cast<int>(nodes.size() - 1));
  }
  return nodes;
}

std::vector<forms::TreeNodeData> ToViewNodes(const std::vector<forms::TreeNode>& nodes) {
  std::vector<forms::TreeNodeData> data;
  for (const auto& n : nodes) {
    forms::TreeNodeData d;
    d.text = n.text;
    d.depth = n.parent >= 0 && static_cast<size_t>(n.parent) < data.size() ? data[static_cast<size_t>(n.parent)].depth + 1 : 0;
    data.push_back(d);
  }
  return data;
}

bool SameNodes(const std::vector<forms::TreeNode>& a, const std::vector<forms::TreeNode>& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].text != b[i].text || a[i].parent != b[i].parent) return false;
  return true;
}

// The items of a tree window in depth-first order, as the model keeps its nodes.
std::vector<HTREEITEM> TreeItems(HWND tree) {
  std::vector<HTREEITEM> items;
  auto next = [tree](HTREEITEM item, WPARAM how) {
    return reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, how, reinterpret_cast<LPARAM>(item)));
  };
  std::vector<HTREEITEM> pending;  // siblings still to visit, the nearest last
  for (HTREEITEM item = next(nullptr, TVGN_ROOT); item || !pending.empty();) {
    if (!item) {
      item = pending.back();
      pending.pop_back();
      continue;
    }
    items.push_back(item);
    if (HTREEITEM sibling = next(item, TVGN_NEXT)) pending.push_back(sibling);
    item = next(item, TVGN_CHILD);
  }
  return items;
}

// A component tree's images, data and expansion, from the model into the window.
void ShowFeatureNodes(HWND tree, const std::vector<forms::TreeNode>& nodes) {
  HIMAGELIST images = FeatureImageList();
  if (images && SendMessageA(tree, TVM_GETIMAGELIST, TVSIL_NORMAL, 0) != reinterpret_cast<LRESULT>(images)) {
    SendMessageA(tree, TVM_SETIMAGELIST, TVSIL_NORMAL, reinterpret_cast<LPARAM>(images));
    SendMessageA(tree, TVM_SETIMAGELIST, TVSIL_STATE, reinterpret_cast<LPARAM>(images));
  }
  const std::vector<HTREEITEM> items = TreeItems(tree);
  for (size_t k = 0; k < items.size() && k < nodes.size(); ++k) {
    const forms::TreeNode& node = nodes[k];
    TVITEMA now{};
    now.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM | TVIF_STATE | TVIF_CHILDREN;
    now.stateMask = TVIS_EXPANDED;
    now.hItem = items[k];
    if (!SendMessageA(tree, TVM_GETITEMA, 0, reinterpret_cast<LPARAM>(&now))) continue;
    TVITEMA want{};
    want.mask = TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_PARAM;
    want.hItem = items[k];
    want.iImage = node.image >= 0 ? node.image : I_IMAGENONE;
    want.iSelectedImage = node.selected_image >= 0 ? node.selected_image : I_IMAGENONE;
    want.lParam = node.data;
    if (now.iImage != want.iImage || now.iSelectedImage != want.iSelectedImage || now.lParam != want.lParam)
      SendMessageA(tree, TVM_SETITEMA, 0, reinterpret_cast<LPARAM>(&want));
    const bool has_children = SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(items[k])) != 0;
    if (has_children && node.expanded != ((now.state & TVIS_EXPANDED) != 0))
      SendMessageA(tree, TVM_EXPAND, node.expanded ? TVE_EXPAND : TVE_COLLAPSE, reinterpret_cast<LPARAM>(items[k]));
  }
}

}  // namespace

// One realised dialog: its form view, and the sink that turns the view's reports into the
// runtime's control events after copying the control's state into the model.
struct Win32DialogView::Dialog : FormViewEvents {
  Dialog(forms::FormModel& form, DialogEvents& events) : form(form), events(events), view(form, this) {}

  forms::FormModel& form;
  DialogEvents& events;
  Win32FormView view;

  // What the user changed in a control's window, into FormComponent::state.
  void ReadState(size_t i) {
    forms::FormComponent& c = form.components[i];
    forms::ControlState& s = c.state;
    if (IsListBox(c)) {
      s.item_index = view.ItemIndex(i);
    } else if (c.Is(ControlClass::DriveCombo)) {
      s.folder = view.SelectedText(i);
    } else if (HasFolder(c)) {
      s.folder = view.Folder(i);
      if (c.Is(ControlClass::FileList) || c.Is(ControlClass::ShellList)) s.selected_path = view.SelectedText(i);
    } else if (c.Is(ControlClass::TreeView)) {
      // Nodes the runtime built keep what only the model holds (images, data); the user may
      // have opened or closed them.
      std::vector<forms::TreeNode> shown = ToModelNodes(view.TreeNodes(i));
      if (!SameNodes(shown, s.nodes)) s.nodes = std::move(shown);
      if (s.feature_images)
        if (HWND tree = view.ControlWindow(i)) {
          const std::vector<HTREEITEM> items = TreeItems(tree);
          for (size_t k = 0; k < items.size() && k < s.nodes.size(); ++k)
            if (SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CHILD, reinterpret_cast<LPARAM>(items[k])))
              s.nodes[k].expanded =
                  (SendMessageA(tree, TVM_GETITEMSTATE, reinterpret_cast<WPARAM>(items[k]), TVIS_EXPANDED) &
                   TVIS_EXPANDED) != 0;
        }
      s.selected_node = view.SelectedTreeNode(i);
    }
  }

  // The state the runtime set, into the control's window.
  void WriteState(size_t i) {
    const forms::FormComponent& c = form.components[i];
    const forms::ControlState& s = c.state;
    if (IsListBox(c)) {
      if (view.ItemIndex(i) != s.item_index) view.SetItemIndex(i, s.item_index);
    } else if (HasFolder(c)) {
      const std::string shown = c.Is(ControlClass::DriveCombo) ? view.SelectedText(i) : view.Folder(i);
      if (!s.folder.empty() && !SameTextIgnoringCase(shown, s.folder)) view.SetFolder(i, s.folder);
    } else if (c.Is(ControlClass::TreeView)) {
      if (!SameNodes(ToModelNodes(view.TreeNodes(i)), s.nodes)) view.SetTreeNodes(i, ToViewNodes(s.nodes));
      if (s.feature_images)
        if (HWND tree = view.ControlWindow(i)) ShowFeatureNodes(tree, s.nodes);
      if (view.SelectedTreeNode(i) != s.selected_node) view.SelectTreeNode(i, s.selected_node);
    }
  }

  void Raise(ControlEvent event, size_t i, int item = -1) { events.OnControlEvent(event, i, item); }

  void OnClick(size_t i) override {
    ReadState(i);
    Raise(ControlEvent::Click, i);
  }
  void OnChange(size_t i) override {
    ReadState(i);
    Raise(ControlEvent::Change, i);
  }
  void OnCheckToggled(size_t i, int item) override {
    ReadState(i);
    Raise(ControlEvent::CheckToggled, i, item);
  }
  void OnMouseUp(size_t i, FormMouseButton) override {
    int icon_node = -1;
    if (form.components[i].Is(ControlClass::TreeView)) icon_node = IconHit(i);
    ReadState(i);
    form.components[i].state.icon_node = icon_node;
    Raise(ControlEvent::MouseUp, i);
  }

  // The node whose icon lies under the point of the mouse's release, -1 for none. A click on
  // an icon selects its node first (the tree itself would only after this report), so that
  // the selection the runtime reads is the node clicked.
  int IconHit(size_t i) {
    HWND tree = view.ControlWindow(i);
    if (!tree) return -1;
    const DWORD at = GetMessagePos();
    TVHITTESTINFO hit{};
    hit.pt = {static_cast<short>(LOWORD(at)), static_cast<short>(HIWORD(at))};
    ScreenToClient(tree, &hit.pt);
    const auto item = reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
    if (!item || !(hit.flags & TVHT_ONITEMICON)) return -1;
    if (reinterpret_cast<HTREEITEM>(SendMessageA(tree, TVM_GETNEXTITEM, TVGN_CARET, 0)) != item)
      SendMessageA(tree, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(item));
    const std::vector<HTREEITEM> items = TreeItems(tree);
    for (size_t k = 0; k < items.size(); ++k)
      if (items[k] == item) return static_cast<int>(k);
    return -1;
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

uintptr_t Win32DialogView::Create(forms::FormModel& form, DialogEvents& events) {
  auto dialog = std::make_unique<Dialog>(form, events);
  const std::string error = dialog->view.Create();
  if (!error.empty()) throw Error("Cannot show dialog " + form.Root().name + ": " + error);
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

void Win32DialogView::Update(forms::FormModel& form, size_t component) {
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

int Win32DialogView::PopupFeatureMenu(uintptr_t window) { return setup::PopupFeatureMenu(reinterpret_cast<HWND>(window)); }

HtmlViewer* Win32DialogView::Html(forms::FormModel& form, size_t component) {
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
