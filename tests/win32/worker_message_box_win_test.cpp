// A message box asked for by a worker thread, owned by a dialog of the user-interface thread,
// while that thread waits for the worker as the installer run does: the box is the worker's
// window, the system disables the dialog while it is up (by messages the waiting thread
// serves), its answer reaches the worker, and the dialog is enabled again.
#include <windows.h>

#include <gtest/gtest.h>

#include "dialog_view_win.hpp"
#include "forms/form_text.hpp"
#include "ui_win.hpp"
#include "script/worker.hpp"

namespace setup {
namespace {

class QuietSink : public DialogEvents {
 public:
  void OnControlEvent(ControlEvent, size_t, int) override {}
  void OnShow() override {}
  void OnTimer() override {}
  bool CanClose() override { return false; }
};

TEST(Win32DialogView, AWorkersMessageBoxOwnedByTheDisplayedDialogIsAnswered) {
  forms::FormModel model = forms::ParseFormText(
      "object F: TPoolTemplate\n"
      "  Caption = 'Installing'\n"
      "end\n");
  QuietSink sink;
  Win32Ui ui;
  Win32DialogView view(ui);
  const uintptr_t dialog = view.Create(model, sink);
  view.Show(dialog);
  const HWND owner = reinterpret_cast<HWND>(dialog);
  ASSERT_TRUE(IsWindowEnabled(owner));

  int answer = 0;
  Worker worker(ui, [&] {
    answer = view.ShowMessageBox("Error\r\rThe disk is full.", "Worker box", MB_YESNO | MB_ICONERROR, dialog);
  });
  // The waiting loop of the engine (PumpMessages); the dialog's one-second timer and the
  // worker's end wake it when nothing else does.
  bool answered = false, owner_disabled = false, box_of_worker = false;
  while (!worker.Done()) {
    if (!answered) {
      const HWND box = FindWindowA("#32770", "Worker box");
      if (box && IsWindowVisible(box)) {
        box_of_worker = GetWindowThreadProcessId(box, nullptr) != GetCurrentThreadId();
        owner_disabled = !IsWindowEnabled(owner);
        PostMessageA(box, WM_COMMAND, IDNO, 0);
        answered = true;
      }
    }
    ui.ProcessOneMessage();
  }
  EXPECT_TRUE(answered);
  EXPECT_TRUE(box_of_worker);
  EXPECT_TRUE(owner_disabled);
  EXPECT_EQ(answer, IDNO);
  EXPECT_TRUE(IsWindowEnabled(owner));
  view.Destroy(dialog);
}

}  // namespace
}  // namespace setup
