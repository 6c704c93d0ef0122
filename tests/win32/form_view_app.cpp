// Shows a dialog definition file through the Win32 form view, for the GUI tests.
//   form_view_app FORM.dfm VALUES.txt [--can-close] [--write-now] [--folder FOLDER] [--move X Y]
// It loads the form, creates the view, centres and shows it and pumps messages through the
// dialog manager. The model's values go to VALUES.txt (NAME.PROPERTY=VALUE lines) when a
// control with Tag 1 is clicked, when one with Tag 2 is clicked (which also ends the
// program), when the form is closed and, with --write-now, once it is shown. Every event
// is appended to VALUES.txt.events ("click NAME", "change NAME", "mouseup NAME BUTTON",
// "shown", "timer" once, "closed"). A control with Tag 5 toggles the Enabled property of
// the component its Hint names, through the model and Update. The form can be closed only
// with --can-close. --folder makes FOLDER the working folder, where folder controls start;
// --move places the form's top-left corner at X,Y (kept on the screen) instead of centring it.
// Exit codes: 0 after Tag 2 or a close, 3 for a form that cannot be read,
// 4 when the view cannot be created.
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "forms/form_stream.hpp"
#include "form_view_win.hpp"

using namespace setup;
using setup::forms::FormModel;

namespace {

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream data;
  data << in.rdbuf();
  return data.str();
}

class App : public FormViewEvents {
 public:
  App(FormModel& model, std::string values) : model_(model), view_(model, this), values_(std::move(values)) {}

  Win32FormView& View() { return view_; }

  void WriteValues() {
    std::ofstream out(values_, std::ios::binary | std::ios::trunc);
    const POINT at = view_.Position();
    out << "form.Left=" << at.x << "\r\nform.Top=" << at.y << "\r\nform.dpi=" << view_.ScreenDpi()
        << "\r\nform.design_dpi=" << view_.DesignDpi() << "\r\n";
    const UINT close = GetMenuState(GetSystemMenu(view_.Window(), FALSE), SC_CLOSE, MF_BYCOMMAND);
    out << "form.CloseItem=" << (close != static_cast<UINT>(-1) && (close & MF_GRAYED) ? "grayed" : "enabled") << "\r\n";
    for (size_t i = 1; i < model_.components.size(); ++i) {
      const std::string& name = model_.components[i].name;
      if (name.empty()) continue;
      for (const char* property : {"Caption", "Text", "Checked", "ItemIndex", "Position", "Down", "Enabled"}) {
        const forms::PropertyResult r = model_.GetPropertyText(i, property);
        if (r.ok) out << name << "." << property << "=" << r.text << "\r\n";
      }
      const std::string selected = view_.SelectedText(i);
      if (!selected.empty()) out << name << ".Selected=" << selected << "\r\n";
      if (model_.components[i].class_name == "TCheckListBox") {
        const std::string items = model_.GetPropertyText(i, "Items").text;
        std::string checks;
        for (int item = 0, n = static_cast<int>(std::count(items.begin(), items.end(), '\n')); item < n; ++item)
          checks += view_.ItemChecked(i, item) ? '1' : '0';
        out << name << ".Checks=" << checks << "\r\n";
      }
      if (model_.components[i].class_name == "TTreeView") {
        std::string nodes;
        for (const auto& node : view_.TreeNodes(i)) {
          if (!nodes.empty()) nodes += '|';
          nodes.append(static_cast<size_t>(node.depth), '>');
          nodes += node.text;
        }
        out << name << ".Nodes=" << nodes << "\r\n";
      }
      const std::string folder = view_.Folder(i);
      if (!folder.empty()) out << name << ".Folder=" << folder << "\r\n";
    }
  }

  void Log(const std::string& line) { std::ofstream(values_ + ".events", std::ios::binary | std::ios::app) << line << "\r\n"; }

  int Tag(size_t c) const {
    const forms::PropertyResult r = model_.GetPropertyText(c, "Tag");
    return r.ok ? std::atoi(r.text.c_str()) : 0;
  }

  void OnClick(size_t c) override {
    Log("click " + model_.components[c].name);
    const int tag = Tag(c);
    if (tag == 1 || tag == 2) WriteValues();
    if (tag == 2) PostQuitMessage(0);
    if (tag == 5) {
      const forms::PropertyResult hint = model_.GetPropertyText(c, "Hint");
      if (auto target = model_.FindComponent(hint.text)) {
        const bool enabled = model_.GetPropertyText(*target, "Enabled").text == "True";
        model_.SetPropertyText(*target, "Enabled", enabled ? "False" : "True");
        view_.Update(*target);
      }
    }
  }
  void OnChange(size_t c) override { Log("change " + model_.components[c].name); }
  void OnMouseUp(size_t c, FormMouseButton b) override {
    Log("mouseup " + model_.components[c].name +
        (b == FormMouseButton::Left ? " left" : b == FormMouseButton::Right ? " right" : " middle"));
  }
  void OnShown() override { Log("shown"); }
  void OnTimer() override {
    if (!timer_logged_) Log("timer");
    timer_logged_ = true;
  }
  void OnClosed() override {
    Log("closed");
    WriteValues();
    PostQuitMessage(0);
  }

 private:
  FormModel& model_;
  Win32FormView view_;
  std::string values_;
  bool timer_logged_ = false;
};

// The process takes the system's DPI instead of being scaled as a 96-DPI program.
void BecomeDpiAware() {
  using Fn = BOOL(WINAPI*)();
  if (auto aware = reinterpret_cast<Fn>(
          reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "SetProcessDPIAware"))))
    aware();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: form_view_app FORM.dfm VALUES.txt [--can-close] [--write-now] [--folder FOLDER] [--move X Y]\n");
    return 2;
  }
  bool can_close = false, write_now = false, move = false;
  int move_x = 0, move_y = 0;
  for (int i = 3; i < argc; ++i) {
    can_close |= std::string(argv[i]) == "--can-close";
    write_now |= std::string(argv[i]) == "--write-now";
    if (std::string(argv[i]) == "--folder" && i + 1 < argc) SetCurrentDirectoryA(argv[++i]);
    if (std::string(argv[i]) == "--move" && i + 2 < argc) {
      move = true;
      move_x = std::atoi(argv[++i]);
      move_y = std::atoi(argv[++i]);
    }
  }
  BecomeDpiAware();
  FormModel model;
  try {
    model = forms::ReadFormFile(ReadFile(argv[1]));
  } catch (const std::exception& e) {
    std::fprintf(stderr, "%s: %s\n", argv[1], e.what());
    return 3;
  }
  App app(model, argv[2]);
  const std::string error = app.View().Create();
  if (!error.empty()) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 4;
  }
  app.View().SetCanClose(can_close);
  if (move) app.View().MoveTo(move_x, move_y);
  else app.View().CenterOnScreen();
  app.View().Show();
  if (write_now) app.WriteValues();
  MSG message;
  while (GetMessageA(&message, nullptr, 0, 0) > 0) {
    if (FormViewDialogMessage(message)) continue;
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  return 0;
}
