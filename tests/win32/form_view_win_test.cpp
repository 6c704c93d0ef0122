// The form view inside its own process: what the model and the windows say after the view
// or the program changes one of them, and stored data that cannot be shown.
#include <windows.h>
#include <commctrl.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/form_text.hpp"
#include "form_view_win.hpp"

namespace setup {
namespace {

using forms::FormModel;

class Recorder : public FormViewEvents {
 public:
  std::vector<std::string> events;
  FormModel* model = nullptr;
  void OnClick(size_t c) override { events.push_back("click " + model->components[c].name); }
  void OnChange(size_t c) override {
    // The model already holds what the window shows.
    events.push_back("change " + model->components[c].name + " " + model->GetPropertyText(c, "Text").text);
  }
};

std::string Text(HWND w) {
  char buffer[512] = {};
  GetWindowTextA(w, buffer, sizeof buffer);
  return buffer;
}

const char kForm[] =
    "object F: TPoolTemplate\n"
    "  Caption = 'In process'\n"
    "  object Edit1: TEdit\n"
    "    Text = 'first'\n"
    "  end\n"
    "  object Check1: TRzCheckBox\n"
    "    Top = 30\n"
    "    Caption = 'Check'\n"
    "  end\n"
    "  object Tree1: TTreeView\n"
    "    Top = 60\n"
    "  end\n"
    "  object Image1: TImage\n"
    "    Top = 160\n"
    "    Picture.Data = {07544269746D61700A000000424D}\n"  // a bitmap cut short
    "  end\n"
    "  object Files1: TFileListBox\n"
    "    Left = 200\n"
    "  end\n"
    "  object List1: TListBox\n"
    "    Left = 200\n"
    "    Top = 120\n"
    "  end\n"
    "  object Track1: TTrackBar\n"
    "    Left = 200\n"
    "    Top = 240\n"
    "  end\n"
    "  object Date1: TMaskEdit\n"
    "    Left = 340\n"
    "    Top = 60\n"
    "    EditMask = '00/00/0000;0;_'\n"
    "    Text = '01022003'\n"
    "  end\n"
    "  object Label1: TLabel\n"
    "    Left = 340\n"
    "    Caption = 'a'\n"
    "  end\n"
    "end\n";

TEST(Win32FormView, ModelAndWindowsStayInStep) {
  FormModel model = forms::ParseFormText(kForm);
  Recorder events;
  events.model = &model;
  Win32FormView view(model, &events);
  ASSERT_EQ(view.Create(), "");
  const size_t edit = *model.FindComponent("Edit1"), check = *model.FindComponent("Check1");
  EXPECT_EQ(Text(view.Window()), "In process");
  EXPECT_EQ(Text(view.ControlWindow(edit)), "first");
  EXPECT_FALSE(IsWindowVisible(view.Window()));  // hidden until shown

  // The program changes the model: Update brings the window along and raises nothing.
  model.SetPropertyText(edit, "Text", "second");
  model.SetPropertyText(check, "Checked", "True");
  model.SetPropertyText(check, "Enabled", "False");
  view.Update(edit);
  view.Update(check);
  EXPECT_EQ(Text(view.ControlWindow(edit)), "second");
  EXPECT_EQ(SendMessageA(view.ControlWindow(check), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_FALSE(IsWindowEnabled(view.ControlWindow(check)));
  // Lists, positions and auto-sized labels follow too.
  const size_t list = *model.FindComponent("List1"), track = *model.FindComponent("Track1"),
               label = *model.FindComponent("Label1");
  RECT before;
  GetWindowRect(view.ControlWindow(label), &before);
  model.SetPropertyText(list, "Items", "One\r\nTwo\r\nThree\r\n");
  model.SetPropertyText(track, "Position", "7");
  model.SetPropertyText(label, "Caption", "a much longer caption");
  for (size_t c : {list, track, label}) view.Update(c);
  EXPECT_EQ(SendMessageA(view.ControlWindow(list), LB_GETCOUNT, 0, 0), 3);
  SendMessageA(view.ControlWindow(list), LB_SETCURSEL, 1, 0);
  EXPECT_EQ(view.ItemIndex(list), 1);
  EXPECT_EQ(view.SelectedText(list), "Two");
  EXPECT_EQ(SendMessageA(view.ControlWindow(track), TBM_GETPOS, 0, 0), 7);
  RECT after;
  GetWindowRect(view.ControlWindow(label), &after);
  EXPECT_GT(after.right - after.left, 3 * (before.right - before.left));
  // A masked edit shows its model text inside the mask.
  const size_t date = *model.FindComponent("Date1");
  EXPECT_EQ(Text(view.ControlWindow(date)), "01/02/2003");
  model.SetPropertyText(date, "Text", "3112");
  view.Update(date);
  EXPECT_EQ(Text(view.ControlWindow(date)), "31/12/____");
  EXPECT_TRUE(events.events.empty());

  // The user changes the window: the model follows before the event.
  SendMessageA(view.ControlWindow(edit), WM_SETTEXT, 0, reinterpret_cast<LPARAM>("typed"));
  EXPECT_EQ(model.GetPropertyText(edit, "Text").text, "typed");
  ASSERT_FALSE(events.events.empty());
  EXPECT_EQ(events.events.back(), "change Edit1 typed");
  view.Destroy();
  EXPECT_EQ(view.Window(), nullptr);
}

TEST(Win32FormView, TreeNodesFoldersAndDamagedData) {
  FormModel model = forms::ParseFormText(kForm);
  Win32FormView view(model, nullptr);
  ASSERT_EQ(view.Create(), "");
  const size_t tree = *model.FindComponent("Tree1"), image = *model.FindComponent("Image1"),
               files = *model.FindComponent("Files1");

  // The nodes the runtime puts in the tree's state, shown with their depths.
  model.components[tree].state.nodes = {{"Program", -1}, {"Help", 0}, {"Tools", -1}};
  view.Update(tree);
  const auto back = view.TreeNodes(tree);
  ASSERT_EQ(back.size(), 3u);
  EXPECT_EQ(back[1].text, "Help");
  EXPECT_EQ(back[1].depth, 1);
  EXPECT_EQ(back[2].depth, 0);
  EXPECT_EQ(view.SelectedTreeNode(tree), -1);

  // A picture that cannot be read is left out with its reason; the form still shows.
  EXPECT_NE(view.DataError(image).find("larger than"), std::string::npos) << view.DataError(image);
  EXPECT_EQ(view.DataError(tree), "");

  // Folder controls take existing folders only; the state then holds the folder shown.
  char windows[MAX_PATH] = {};
  GetWindowsDirectoryA(windows, MAX_PATH);
  const std::string shown = std::string(windows) + "\\";
  forms::ControlState& state = model.components[files].state;
  for (const std::string& asked : {std::string(windows), shown + "no such folder"}) {
    state.folder = asked;
    view.Update(files);
    EXPECT_EQ(view.Folder(files), shown) << asked;
    EXPECT_EQ(state.folder, shown) << asked;
  }
  model.components[tree].state.folder = windows;
  view.Update(tree);
  EXPECT_EQ(view.Folder(tree), "");  // not a folder control
}

RECT RectIn(HWND form, HWND control) {
  RECT r;
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, form, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

TEST(Win32FormView, AlignedControlsStackByTheirDesignedPlaces) {
  FormModel model = forms::ParseFormText(
      "object F: TPoolTemplate\n"
      "  ClientWidth = 200\n"
      "  ClientHeight = 100\n"
      "  object Second: TPanel\n    Align = alTop\n    Top = 20\n    Height = 20\n  end\n"
      "  object First: TPanel\n    Align = alTop\n    Top = 0\n    Height = 10\n  end\n"
      "  object Hidden: TPanel\n    Align = alTop\n    Top = 5\n    Height = 30\n    Visible = False\n  end\n"
      "  object Bottom: TPanel\n    Align = alBottom\n    Top = 85\n    Height = 15\n  end\n"
      "  object Rest: TPanel\n    Align = alClient\n  end\n"
      "end\n");
  Win32FormView view(model, nullptr);
  ASSERT_EQ(view.Create(), "");
  if (view.ScreenDpi() != 96) GTEST_SKIP() << "the prefix is not at 96 DPI";
  const struct {
    const char* name;
    RECT rect;
  } expected[] = {{"First", {0, 0, 200, 10}},
                  {"Second", {0, 10, 200, 30}},
                  {"Bottom", {0, 85, 200, 100}},
                  {"Rest", {0, 30, 200, 85}}};
  for (const auto& e : expected) {
    const RECT r = RectIn(view.Window(), view.ControlWindow(*model.FindComponent(e.name)));
    EXPECT_EQ(r.left, e.rect.left) << e.name;
    EXPECT_EQ(r.top, e.rect.top) << e.name;
    EXPECT_EQ(r.right, e.rect.right) << e.name;
    EXPECT_EQ(r.bottom, e.rect.bottom) << e.name;
  }
}

// A drive chosen in a drive list moves its linked directory list, which raises its own Change
// (with its new folder) before the drive list's; a drive the program sets raises nothing.
TEST(Win32FormView, ADirectoryListMovedByItsDriveListRaisesChange) {
  FormModel model = forms::ParseFormText(
      "object F: TPoolTemplate\n"
      "  object Drive1: TDriveComboBox\n    DirList = Dirs1\n  end\n"
      "  object Dirs1: TDirectoryListBox\n    Top = 30\n  end\n"
      "end\n");
  struct FolderEvents : FormViewEvents {
    FormModel* model = nullptr;
    Win32FormView* view = nullptr;
    std::vector<std::string> changes;
    std::string drive_state;  // the drive list's state when the directory list's Change came
    void OnChange(size_t c) override {
      changes.push_back(model->components[c].name + " " + view->Folder(c));
      if (model->components[c].name == "Dirs1") drive_state = model->components[*model->FindComponent("Drive1")].state.folder;
    }
  } events;
  Win32FormView view(model, &events);
  events.model = &model;
  events.view = &view;
  ASSERT_EQ(view.Create(), "");
  const size_t drive = *model.FindComponent("Drive1"), dirs = *model.FindComponent("Dirs1");
  HWND combo = view.ControlWindow(drive);
  const std::string start = view.Folder(drive);
  const int shown = static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0));
  int other = -1;
  for (int i = 0; i < static_cast<int>(SendMessageA(combo, CB_GETCOUNT, 0, 0)) && other < 0; ++i)
    if (i != shown) other = i;
  ASSERT_GE(other, 0) << "the prefix has one drive only";

  SendMessageA(combo, CB_SETCURSEL, static_cast<WPARAM>(other), 0);
  SendMessageA(view.Window(), WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(combo), CBN_SELCHANGE), reinterpret_cast<LPARAM>(combo));
  const std::string root = view.Folder(drive);
  ASSERT_EQ(root.size(), 3u) << root;
  EXPECT_EQ(view.Folder(dirs), root);
  EXPECT_EQ(events.changes, (std::vector<std::string>{"Dirs1 " + root, "Drive1 " + root}));
  // Both states hold the new folder, the drive list's already when the directory list's
  // Change came, so an update of either keeps it there.
  EXPECT_EQ(events.drive_state, root);
  EXPECT_EQ(model.components[drive].state.folder, root);
  EXPECT_EQ(model.components[dirs].state.folder, root);
  view.Update(dirs);
  view.Update(drive);
  EXPECT_EQ(view.Folder(dirs), root);

  events.changes.clear();
  model.components[drive].state.folder = start;
  view.Update(drive);
  EXPECT_EQ(view.Folder(dirs), start);
  EXPECT_EQ(model.components[dirs].state.folder, start);
  EXPECT_TRUE(events.changes.empty());
  view.Destroy();
}

// Creating a form sets the process's error mode so that drives without a medium fail
// quietly, and it stays so after the form is gone, for the rest of the run.
TEST(Win32FormView, CreatingAFormMakesDrivesWithoutAMediumFailQuietly) {
  const UINT before = SetErrorMode(0);
  FormModel model = forms::ParseFormText(kForm);
  {
    Win32FormView view(model, nullptr);
    ASSERT_EQ(view.Create(), "");
    view.Destroy();
  }
  const UINT mode = SetErrorMode(before);
  EXPECT_NE(mode & SEM_FAILCRITICALERRORS, 0u) << mode;
}

// The form is drawn double buffered while it appears, and as usual afterwards.
TEST(Win32FormView, AFormAppearsDoubleBuffered) {
  struct ShownEvents : FormViewEvents {
    HWND window = nullptr;
    std::vector<bool> composited;  // at each OnShown
    void OnShown() override { composited.push_back((GetWindowLongPtrA(window, GWL_EXSTYLE) & WS_EX_COMPOSITED) != 0); }
  } events;
  FormModel model = forms::ParseFormText(kForm);
  Win32FormView view(model, &events);
  ASSERT_EQ(view.Create(), "");
  events.window = view.Window();
  view.Show();
  EXPECT_TRUE(IsWindowVisible(view.Window()));
  EXPECT_EQ(events.composited, std::vector<bool>{true});
  EXPECT_EQ(GetWindowLongPtrA(view.Window(), GWL_EXSTYLE) & WS_EX_COMPOSITED, 0);
  view.Destroy();
}

TEST(Win32FormView, AnEmptyModelIsRefused) {
  FormModel model;
  Win32FormView view(model, nullptr);
  EXPECT_EQ(view.Create(), "the form has no components");
  EXPECT_EQ(view.Window(), nullptr);
}

}  // namespace
}  // namespace setup
