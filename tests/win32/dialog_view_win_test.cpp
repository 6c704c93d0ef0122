// The dialog runtime's Windows view inside its own process: the control state that no
// published property holds goes from the model into the windows on Update, and from the
// windows into the model before an event reaches the runtime.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dialog_view_win.hpp"
#include "forms/form_text.hpp"
#include "ui_win.hpp"

namespace setup {
namespace {

using forms::FormModel;

// What the runtime would be told, with the model's state at that moment.
class Sink : public DialogEvents {
 public:
  explicit Sink(FormModel& model) : model_(model) {}
  std::vector<std::string> events;
  bool can_close = false;

  void OnControlEvent(ControlEvent event, size_t c, int item) override {
    const auto& s = model_.components[c].state;
    std::string line = model_.components[c].name;
    switch (event) {
      case ControlEvent::Click: line += " click index=" + std::to_string(s.item_index); break;
      case ControlEvent::Change: line += " change node=" + std::to_string(s.selected_node); break;
      case ControlEvent::MouseUp: line += " mouse-up"; break;
      case ControlEvent::CheckToggled:
        line += " toggled " + std::to_string(item) + (s.item_checked.at(static_cast<size_t>(item)) ? " on" : " off");
        break;
      case ControlEvent::LinkClick:
      case ControlEvent::MetaRefresh:
        break;
    }
    events.push_back(line);
  }
  void OnShow() override { events.push_back("show"); }
  void OnTimer() override {}
  bool CanClose() override {
    events.push_back("close?");
    return can_close;
  }

 private:
  FormModel& model_;
};

const char kForm[] =
    "object F: TPoolTemplate\n"
    "  Caption = 'Dialog view'\n"
    "  object List1: TListBox\n"
    "    Items.Strings = (\n      'one'\n      'two'\n      'three')\n"
    "  end\n"
    "  object Checks1: TCheckListBox\n"
    "    Left = 150\n"
    "    Items.Strings = (\n      'alpha'\n      'beta')\n"
    "  end\n"
    "  object Tree1: TTreeView\n"
    "    Top = 100\n"
    "    Height = 120\n"
    "  end\n"
    "end\n";

// A form realised by the dialog view, with the sink its events reach.
struct Realised {
  explicit Realised(const char* text) : model(forms::ParseFormText(text)), sink(model), view(ui) {
    window = view.Create(model, sink);
  }
  FormModel model;
  Sink sink;
  Win32Ui ui;
  Win32DialogView view;
  uintptr_t window = 0;
};

TEST(Win32DialogView, StateCrossesBetweenModelAndWindowsBothWays) {
  Realised realised(kForm);
  auto& [model, sink, ui, view, window] = realised;
  ASSERT_NE(window, 0u);
  Win32FormView& form = *view.ViewOf(window);
  const size_t list = *model.FindComponent("List1"), checks = *model.FindComponent("Checks1"),
               tree = *model.FindComponent("Tree1");

  // Runtime to windows: selection, check marks and tree nodes with their parents.
  model.components[list].state.item_index = 2;
  view.Update(model, list);
  EXPECT_EQ(form.ItemIndex(list), 2);
  model.components[checks].state.item_checked = {false, true};
  view.Update(model, checks);
  EXPECT_FALSE(form.ItemChecked(checks, 0));
  EXPECT_TRUE(form.ItemChecked(checks, 1));
  model.components[tree].state.nodes = {{"Program", -1}, {"Help", 0}, {"Samples", 0}, {"Tools", -1}, {"Deep", 3}};
  model.components[tree].state.selected_node = 2;
  view.Update(model, tree);
  const std::vector<forms::TreeNodeData> nodes = form.TreeNodes(tree);
  ASSERT_EQ(nodes.size(), 5u);
  EXPECT_EQ(nodes[2].text, "Samples");
  EXPECT_EQ(nodes[2].depth, 1);
  EXPECT_EQ(nodes[4].depth, 1);
  EXPECT_EQ(form.SelectedTreeNode(tree), 2);
  EXPECT_TRUE(sink.events.empty()) << "Update raises nothing";

  // Windows to runtime: the model holds the user's change when the event arrives.
  HWND list_window = form.ControlWindow(list);
  SendMessageA(list_window, LB_SETCURSEL, 0, 0);
  SendMessageA(form.Window(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list_window), LBN_SELCHANGE),
               reinterpret_cast<LPARAM>(list_window));
  HWND checks_window = form.ControlWindow(checks);
  SendMessageA(checks_window, LB_SETCURSEL, 0, 0);
  SendMessageA(checks_window, WM_KEYDOWN, VK_SPACE, 0);  // ticks the selected item
  SendMessageA(checks_window, WM_KEYUP, VK_SPACE, 0);
  HWND tree_window = form.ControlWindow(tree);
  const auto last = reinterpret_cast<HTREEITEM>(SendMessageA(tree_window, TVM_GETNEXTITEM, TVGN_ROOT, 0));
  const auto tools = reinterpret_cast<HTREEITEM>(
      SendMessageA(tree_window, TVM_GETNEXTITEM, TVGN_NEXT, reinterpret_cast<LPARAM>(last)));
  SendMessageA(tree_window, TVM_SELECTITEM, TVGN_CARET, reinterpret_cast<LPARAM>(tools));

  ASSERT_GE(sink.events.size(), 3u);
  EXPECT_EQ(sink.events[0], "List1 click index=0");
  EXPECT_EQ(sink.events[1], "Checks1 toggled 0 on");
  EXPECT_EQ(sink.events.back(), "Tree1 change node=3");
  EXPECT_EQ(model.components[checks].state.item_checked, (std::vector<bool>{true, true}));

  // Close requests go to the runtime, which refuses them while the dialog is displayed.
  view.Show(window);
  EXPECT_TRUE(IsWindowVisible(form.Window()));
  SendMessageA(form.Window(), WM_CLOSE, 0, 0);
  EXPECT_TRUE(IsWindowVisible(form.Window()));
  sink.can_close = true;
  SendMessageA(form.Window(), WM_CLOSE, 0, 0);
  EXPECT_FALSE(IsWindowVisible(form.Window()));
  view.Destroy(window);
  EXPECT_EQ(view.ViewOf(window), nullptr);
  EXPECT_FALSE(IsWindow(reinterpret_cast<HWND>(window)));
}

// A file list follows its directory list, and its state follows with it: updating the file
// list afterwards (a rule that changed one of its properties) leaves it in the new folder.
TEST(Win32DialogView, AFileListThatFollowsItsDirectoryListKeepsTheNewFolder) {
  Realised realised(
      "object F: TPoolTemplate\n"
      "  object Dirs1: TDirectoryListBox\n    FileList = Files1\n  end\n"
      "  object Files1: TFileListBox\n    Left = 150\n  end\n"
      "end\n");
  auto& [model, sink, ui, view, window] = realised;
  ASSERT_NE(window, 0u);
  Win32FormView& form = *view.ViewOf(window);
  const size_t dirs = *model.FindComponent("Dirs1"), files = *model.FindComponent("Files1");
  char windows[MAX_PATH] = {};
  GetWindowsDirectoryA(windows, MAX_PATH);
  const std::string target = std::string(windows) + "\\";
  ASSERT_NE(form.Folder(files), target) << "the test starts elsewhere";

  model.components[dirs].state.folder = windows;
  view.Update(model, dirs);
  EXPECT_EQ(form.Folder(files), target);
  EXPECT_EQ(model.components[files].state.folder, target);
  view.Update(model, files);
  EXPECT_EQ(form.Folder(files), target);
  EXPECT_EQ(form.Folder(dirs), target);
  view.Destroy(window);
}

}  // namespace
}  // namespace setup
