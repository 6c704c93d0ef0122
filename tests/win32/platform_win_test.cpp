// The engine's registry and message-pump pieces on the real Win32 API (run under Wine).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "registry_win.hpp"
#include "ui_win.hpp"

namespace setup {
namespace {

// Checks the registry writer and the message pump against direct Win32 calls. ReadString reads a
// value back independently of the class under test and returns a marker text when the key or a
// REG_SZ value is absent. The pump test posts a message to a window of its own, whose procedure
// counts it in g_seen once it is dispatched.
std::string ReadString(HKEY root, const std::string& key, const std::string& name) {
  HKEY handle = nullptr;
  if (RegOpenKeyExA(root, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return "<no key>";
  char buffer[512] = {};
  // One byte is held back so the zeroed buffer stays terminated even if the stored string isn't.
  DWORD size = sizeof buffer - 1;
  DWORD type = 0;
  LONG result = RegQueryValueExA(handle, name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(buffer), &size);
  RegCloseKey(handle);
  if (result != ERROR_SUCCESS || type != REG_SZ) return "<no value>";
  return buffer;
}

TEST(Win32Registry, WriteStringCreatesTheKeyAndWritesTheValue) {
  // The trailing backslash is deliberate input for WriteString; the direct API calls below cut it
  // off.
  const std::string key = "Software\\SetupEngineTest" + std::to_string(GetCurrentProcessId()) + "\\Run\\";
  Win32Registry registry;
  ASSERT_TRUE(registry.WriteString(RegistryRoot::CurrentUser, key, "12345678", "C:\\dl\\outer.exe"));
  EXPECT_EQ(ReadString(HKEY_CURRENT_USER, key.substr(0, key.size() - 1), "12345678"), "C:\\dl\\outer.exe");
  ASSERT_TRUE(registry.WriteString(RegistryRoot::CurrentUser, key, "12345678", "second"));
  EXPECT_EQ(ReadString(HKEY_CURRENT_USER, key.substr(0, key.size() - 1), "12345678"), "second");
  // RegDeleteKeyA refuses a key with subkeys, so Run goes before its parent.
  RegDeleteKeyA(HKEY_CURRENT_USER, key.substr(0, key.size() - 1).c_str());
  RegDeleteKeyA(HKEY_CURRENT_USER, ("Software\\SetupEngineTest" + std::to_string(GetCurrentProcessId())).c_str());
}

int g_seen = 0;

LRESULT CALLBACK CountingProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_APP + 7) ++g_seen;
  return DefWindowProcA(window, message, w, l);
}

TEST(Win32Ui, ProcessOneMessageDispatchesAPostedMessage) {
  WNDCLASSA window_class{};
  window_class.lpfnWndProc = CountingProc;
  window_class.hInstance = GetModuleHandleA(nullptr);
  window_class.lpszClassName = "SetupEnginePumpTest";
  ASSERT_NE(RegisterClassA(&window_class), 0);
  HWND window = CreateWindowA("SetupEnginePumpTest", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                              window_class.hInstance, nullptr);
  ASSERT_NE(window, nullptr);
  // Posting only queues the message; CountingProc sees it when ProcessOneMessage dispatches it.
  PostMessageA(window, WM_APP + 7, 0, 0);
  Win32Ui ui;
  ui.ProcessOneMessage();
  EXPECT_EQ(g_seen, 1);
  DestroyWindow(window);
}

}  // namespace
}  // namespace setup
