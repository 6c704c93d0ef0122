/*
 * Shows an optional splash picture and a small progress window, and repaints them directly so that
 * they stay current without a message loop. ShowStartupWindows registers the window classes,
 * measures the windows, lets PlaceStartupWindows choose their positions and creates them. The
 * progress calls then work on the stored handles, and CloseStartupWindows, which the destructor
 * also calls, releases everything and resets the handles. Null handles mean "not shown", so
 * progress calls before showing or after closing do nothing.
 */
#include "startup_ui_win.hpp"

#include <commctrl.h>

#include "startup/window_placement.hpp"
#include "system_library_win.hpp"
#include "support/message_table.hpp"

namespace setup {

namespace {

constexpr char kSplashClass[] = "TSetupSplash";
constexpr char kInitClass[] = "TSetupInit";
constexpr int kInitClientWidth = 385;
constexpr int kInitClientHeight = 89;
constexpr DWORD kInitStyle = WS_POPUP | WS_CAPTION | WS_BORDER;  // fixed single border, no border icons

// The progress window is white, its label and picture included.
LRESULT CALLBACK InitWindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_CTLCOLORSTATIC) {
    // The text background is set apart from the brush, or the label's letters would stand on
    // another colour. The brush is a stock object and needs no deleting.
    SetBkColor(reinterpret_cast<HDC>(wparam), RGB(255, 255, 255));
    return reinterpret_cast<LRESULT>(GetStockObject(WHITE_BRUSH));
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

void RegisterClasses() {
  // Window classes belong to the process, not to one object, so they are registered once for all
  // instances.
  static bool done = false;
  if (done) return;
  done = true;
  HINSTANCE instance = GetModuleHandleA(nullptr);
  WNDCLASSA wc{};
  wc.lpfnWndProc = DefWindowProcA;
  wc.hInstance = instance;
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
  wc.lpszClassName = kSplashClass;
  RegisterClassA(&wc);
  // The second class reuses the structure, so it shares the cursor and white background and
  // differs only in procedure and name.
  wc.lpfnWndProc = InitWindowProc;
  wc.lpszClassName = kInitClass;
  RegisterClassA(&wc);
  InitCommonControlClasses(ICC_PROGRESS_CLASS);
}

HWND Child(HWND parent, const char* cls, const char* text, DWORD style, int x, int y, int w, int h) {
  HWND child = CreateWindowExA(0, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent, nullptr,
                               GetModuleHandleA(nullptr), nullptr);
  // Controls start with the old system font unless they are given another.
  SendMessageA(child, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
  return child;
}

}  // namespace

Win32StartupUi::~Win32StartupUi() { CloseStartupWindows(); }

void Win32StartupUi::ShowStartupWindows(const std::string& splash_picture) {
  RegisterClasses();
  HINSTANCE instance = GetModuleHandleA(nullptr);
  RECT frame = {0, 0, kInitClientWidth, kInitClientHeight};
  // Grows the client area of 385 x 89 by the caption and borders. Left and top may become
  // negative, so the outer size is taken as a difference.
  AdjustWindowRectEx(&frame, kInitStyle, FALSE, 0);
  const int init_width = frame.right - frame.left, init_height = frame.bottom - frame.top;

  BITMAP bitmap{};
  if (!splash_picture.empty()) {
    // A picture that fails to load leaves the handle null and is treated as no picture: no splash,
    // and a bitmap size of 0 x 0 for the placement.
    picture_ = static_cast<HBITMAP>(LoadImageA(nullptr, splash_picture.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    if (picture_) GetObjectA(picture_, sizeof bitmap, &bitmap);
  }
  const StartupPlacement place =
      PlaceStartupWindows(GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), picture_ != nullptr,
                          bitmap.bmWidth, bitmap.bmHeight, init_width, init_height);
  if (picture_) {
    splash_ = CreateWindowExA(WS_EX_TOOLWINDOW, kSplashClass, "", WS_POPUP, place.splash.left, place.splash.top,
                              place.splash.width, place.splash.height, nullptr, nullptr, instance, nullptr);
    HWND image = Child(splash_, "STATIC", "", SS_BITMAP, 0, 0, place.splash.width, place.splash.height);
    SendMessageA(image, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(picture_));
    ShowWindow(splash_, SW_SHOWNORMAL);
    UpdateWindow(splash_);
  }
  init_ = CreateWindowExA(0, kInitClass, Msg(msg::WizardCaption).c_str(), kInitStyle, place.init.left,
                          place.init.top, init_width, init_height, nullptr, nullptr, instance, nullptr);
  Child(init_, "STATIC", "", SS_ICON, 16, 16, 32, 32);
  // The icon control is the window's only child at this point, so GW_CHILD finds it; this must
  // stay ahead of the other controls.
  SendMessageA(GetWindow(init_, GW_CHILD), STM_SETICON, reinterpret_cast<WPARAM>(LoadIcon(nullptr, IDI_APPLICATION)), 0);
  Child(init_, "STATIC", Msg(msg::WizardPreparing).c_str(), SS_LEFT, 72, 16, 297, 33);
  // The bar ends at 16 + 353 = 369, as the label does at 72 + 297, which leaves a margin of 16 in
  // the width of 385.
  progress_ = Child(init_, PROGRESS_CLASSA, "", 0, 16, 56, 353, 17);
  ShowWindow(init_, SW_SHOWNORMAL);
  Paint();
}

void Win32StartupUi::Paint() {
  if (splash_) UpdateWindow(splash_);
  if (init_) {
    RedrawWindow(init_, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  }
}

void Win32StartupUi::SetProgress(int maximum, int position) {
  if (!progress_) return;
  // The range goes first because the control limits a position to its current range: under the
  // default of 0 to 100, position 250 of 300 would be cut to 100.
  SendMessageA(progress_, PBM_SETRANGE32, 0, maximum);
  SendMessageA(progress_, PBM_SETPOS, position, 0);
  Paint();
}

void Win32StartupUi::StepProgress() {
  if (!progress_) return;
  SendMessageA(progress_, PBM_DELTAPOS, 1, 0);
  Paint();
}

void Win32StartupUi::CloseStartupWindows() {
  // Destroying the window also destroys its child controls, so the progress bar's handle only
  // needs resetting.
  if (init_) DestroyWindow(init_);
  if (splash_) DestroyWindow(splash_);
  // The splash's control shows this bitmap without owning it, so it is deleted here, after the
  // window that used it.
  if (picture_) DeleteObject(picture_);
  init_ = splash_ = progress_ = nullptr;
  picture_ = nullptr;
}

void Win32StartupUi::ErrorBox(const std::string& text, bool owned) {
  // When the progress window is not open, an owned box has no owner either.
  MessageBoxA(owned ? init_ : nullptr, text.c_str(), kErrorBoxTitle, MB_OK | MB_ICONERROR);
}

}  // namespace setup
