// A dialog view without windows for native tests: it records what the runtime asked of it,
// answers message boxes and the folder browser from queues, and lets a test act as the user
// (change the model, then raise the control's event), also from inside a modal wait.
#pragma once
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/text.hpp"
#include "forms/form_model.hpp"
#include "fake_platform.hpp"
#include "html/html_document.hpp"
#include "html/html_links.hpp"
#include "platform/dialog_view.hpp"

namespace setup::testing {

// The HTML viewer of a ThtmlLite: it reads pages through a file system (when it has one),
// keeps their title and records what it was asked to show.
class FakeHtmlViewer : public HtmlViewer {
 public:
  explicit FakeHtmlViewer(FileSystem* files) : files_(files) {}
  bool LoadFile(const std::string& path) override {
    std::string page;
    if (!files_ || !files_->ReadFile(path, page)) return false;
    file = path;
    title = html::ParseHtml(page).title;
    loads.push_back("file " + path);
    return true;
  }
  void LoadText(const std::string& html) override {
    file.clear();
    title = html::ParseHtml(html).title;
    loads.push_back("text " + html);
  }
  std::string CurrentFile() const override { return file; }
  std::string Title() const override { return title; }
  std::string ExpandLink(const std::string& link) const override { return html::ExpandLink(file, link); }

  std::string file, title;
  std::vector<std::string> loads;

 private:
  FileSystem* files_;
};

class FakeDialogView : public DialogView {
 public:
  struct Window {
    forms::FormModel* form = nullptr;
    DialogEvents* events = nullptr;
    Rect rect{0, 0, 468, 206};
    bool visible = false;
    // The model as the window shows it: copied at Create, each component again at its Update.
    forms::FormModel shown;
  };
  struct Box {
    std::string text, caption;
    uint32_t type = 0;
    uintptr_t owner = 0;
  };

  uintptr_t Create(forms::FormModel& form, DialogEvents& events) override {
    const uintptr_t w = next_window++;
    windows[w] = {&form, &events};
    windows[w].shown = form;
    created[form.Root().name] = w;
    Log("create " + Name(w));
    return w;
  }
  void Destroy(uintptr_t w) override {
    Log("destroy " + Name(w));
    auto it = windows.find(w);
    if (it != windows.end()) destroyed.insert_or_assign(Name(w), *it->second.form);
    windows.erase(w);
  }
  void Show(uintptr_t w) override {
    Log("show " + Name(w));
    windows.at(w).visible = true;
    windows.at(w).events->OnShow();
  }
  void Hide(uintptr_t w) override {
    Log("hide " + Name(w));
    if (windows.count(w)) windows[w].visible = false;
  }
  void HideWindow(uintptr_t w) override {
    if (w) Log("hide-window " + Name(w));
  }
  void LockDrawing(uintptr_t w) override { Log("lock-drawing " + Name(w)); }
  void CenterOnScreen(uintptr_t w) override {
    Log("centre " + Name(w));
    Rect& r = windows.at(w).rect;
    r.left = (1024 - r.width) / 2;
    r.top = (768 - r.height) / 2;
  }
  void MoveTo(uintptr_t w, int left, int top) override {
    Log("move " + Name(w) + " " + std::to_string(left) + "," + std::to_string(top));
    Rect& r = windows.at(w).rect;
    r.left = left;
    r.top = top;
  }
  Rect Position(uintptr_t w) override { return windows.at(w).rect; }
  void Update(forms::FormModel& form, size_t component) override {
    updates.push_back(form.components.at(component).name);
    for (auto& [w, window] : windows)
      if (window.form == &form) window.shown.components.at(component) = form.components.at(component);
  }
  int ShowMessageBox(const std::string& text, const std::string& caption, uint32_t type, uintptr_t owner) override {
    boxes.push_back({text, caption, type, owner});
    Log("message-box");
    if (box_answers.empty()) return 0;
    const int answer = box_answers.front();
    box_answers.pop_front();
    return answer;
  }
  bool BrowseForFolder(std::string& folder) override {
    Log("browse");
    if (browse_answers.empty()) return false;
    folder = browse_answers.front();
    browse_answers.pop_front();
    return true;
  }

  int PopupFeatureMenu(uintptr_t w) override {
    Log("feature-menu " + Name(w));
    if (menu_answers.empty()) return -1;
    const int answer = menu_answers.front();
    menu_answers.pop_front();
    return answer;
  }
  HtmlViewer* Html(forms::FormModel& form, size_t component) override {
    if (component >= form.components.size() || !form.components[component].Is(forms::ControlClass::Html))
      return nullptr;
    auto& viewer = html_viewers[{&form, component}];
    if (!viewer) viewer = std::make_unique<FakeHtmlViewer>(html_files);
    return viewer.get();
  }
  void StartMetaTimer(uintptr_t w, uint32_t milliseconds) override {
    Log("meta-timer " + Name(w) + " " + std::to_string(milliseconds));
    meta_timer_window = w;
  }
  void StopMetaTimer() override { meta_timer_window = 0; }

  // ---- Acting as the user ----
  FakeHtmlViewer& Viewer(uintptr_t w, const std::string& component) {
    return static_cast<FakeHtmlViewer&>(*Html(Form(w), Index(w, component)));
  }
  bool ClickLink(uintptr_t w, const std::string& component, const std::string& link) {
    return windows.at(w).events->OnLinkClick(Index(w, component), link);
  }
  void MetaRefresh(uintptr_t w, const std::string& component, int delay, const std::string& url) {
    windows.at(w).events->OnMetaRefresh(Index(w, component), delay, url);
  }
  // The meta-refresh timer fires for the dialog it runs for (it fires once).
  void FireMetaTimer() {
    const uintptr_t w = meta_timer_window;
    if (!w) throw std::runtime_error("no meta-refresh timer runs");
    meta_timer_window = 0;
    windows.at(w).events->OnMetaTimer();
  }
  Window& Of(uintptr_t w) { return windows.at(w); }
  forms::FormModel& Form(uintptr_t w) { return *windows.at(w).form; }
  // A published property as the component's window shows it.
  std::string Shown(uintptr_t w, const std::string& component, const std::string& property) {
    return windows.at(w).shown.GetPropertyText(Index(w, component), property).text;
  }
  size_t Index(uintptr_t w, const std::string& component) {
    auto index = Form(w).FindAny(component);
    if (!index) throw std::runtime_error("no component " + component);
    return *index;
  }
  // Raises an event of a component, as the view does after the user's action.
  void Raise(uintptr_t w, const std::string& component, ControlEvent event, int item = -1) {
    windows.at(w).events->OnControlEvent(event, Index(w, component), item);
  }
  // Types into an edit: the text changes, then Change is raised.
  void Type(uintptr_t w, const std::string& component, const std::string& text) {
    (void)Form(w).SetPropertyText(Index(w, component), "Text", text);
    Raise(w, component, ControlEvent::Change);
  }
  void Click(uintptr_t w, const std::string& component) { Raise(w, component, ControlEvent::Click); }
  void Tick(uintptr_t w) { windows.at(w).events->OnTimer(); }

  // The log names a window by its form's root name.
  std::string Name(uintptr_t w) const {
    auto it = windows.find(w);
    return it == windows.end() || !it->second.form ? std::to_string(w) : it->second.form->Root().name;
  }
  // The window created last for a form of that root name, destroyed or not.
  uintptr_t WindowOf(const std::string& root_name) const {
    auto it = created.find(root_name);
    if (it == created.end()) throw std::runtime_error("no window " + root_name);
    return it->second;
  }
  void Log(std::string line) {
    if (on_call) on_call(line);
    calls.push_back(std::move(line));
  }

  uintptr_t next_window = 0x100;
  std::map<uintptr_t, Window> windows;          // the live windows
  std::map<std::string, uintptr_t> created;     // root name -> window created last
  std::map<std::string, forms::FormModel> destroyed;  // root name -> the model as it went
  std::vector<std::string> calls;    // create, show, hide, hide-window, centre, move, lock-drawing, ...
  std::function<void(const std::string&)> on_call;  // told each call as it is made
  std::vector<std::string> updates;  // names of the components brought in step
  std::vector<Box> boxes;
  std::deque<int> box_answers;
  std::deque<std::string> browse_answers;
  std::deque<int> menu_answers;  // the feature-state menu's choices, -1 for none
  FileSystem* html_files = nullptr;  // what the HTML viewers read pages from
  std::map<std::pair<const forms::FormModel*, size_t>, std::unique_ptr<FakeHtmlViewer>> html_viewers;
  uintptr_t meta_timer_window = 0;   // the dialog the running meta-refresh timer is for, 0: none
};

// A user interface whose message pump plays the user: each processed message runs the next
// queued action (a click, typing ...). A modal wait with nothing left to do is a test fault,
// not a hang.
class ScriptedUi : public FakeUi {
 public:
  void ProcessOneMessage() override {
    ++messages;
    if (actions.empty()) throw std::runtime_error("the modal wait has no user action left");
    auto action = std::move(actions.front());
    actions.pop_front();
    action();
  }
  std::deque<std::function<void()>> actions;
};

}  // namespace setup::testing
