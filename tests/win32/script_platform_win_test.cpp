// The platform pieces of the query, system-change, program and plug-in commands on the real
// Win32 API (run under Wine).
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "base/path_text.hpp"
#include "file_system_win.hpp"
#include "registry_win.hpp"
#include "ui_win.hpp"
#include "session_win.hpp"
#include "script/worker.hpp"

namespace setup {
namespace {

// Exercises the registry, worker wake-up, session, plug-in and file system classes, setting up
// each case with raw Win32 calls and checking what the classes make of it. The registry test works
// below this key, whose process id keeps parallel runs apart; SetRaw fills it and KeyExists looks
// at it without creating anything. Tests that use windows or the message loop share the thread's
// queue, so leftovers of one could reach the next. The plug-in test needs orvsample.dll in the
// program's own folder.
const std::string kTestKey = "Software\\SetupEngineQueryTest" + std::to_string(GetCurrentProcessId());

// Stores exactly the bytes given, so for strings the size must include the terminator: "hello"
// takes 6, "%WINDIR%" 9.
void SetRaw(const std::string& key, const char* name, DWORD type, const void* data, DWORD size) {
  HKEY handle = nullptr;
  ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, nullptr, 0, KEY_WRITE, nullptr, &handle, nullptr),
            ERROR_SUCCESS);
  RegSetValueExA(handle, name, 0, type, static_cast<const BYTE*>(data), size);
  RegCloseKey(handle);
}

bool KeyExists(const std::string& key) {
  HKEY handle = nullptr;
  if (RegOpenKeyExA(HKEY_CURRENT_USER, key.c_str(), 0, KEY_READ, &handle) != ERROR_SUCCESS) return false;
  RegCloseKey(handle);
  return true;
}

TEST(Win32Registry, ReadsValuesByKindAndDeletesTreesAndValues) {
  const DWORD all_bits = 0xFFFFFFFF;
  const BYTE binary[] = {1, 2, 3};
  SetRaw(kTestKey, "Text", REG_SZ, "hello", 6);
  SetRaw(kTestKey, "Expand", REG_EXPAND_SZ, "%WINDIR%", 9);
  SetRaw(kTestKey, "Number", REG_DWORD, &all_bits, 4);
  SetRaw(kTestKey, "Bytes", REG_BINARY, binary, 3);
  // Gives the key a nested subtree, so that deleting it later has to work through several levels.
  SetRaw(kTestKey + "\\Sub\\Deeper", "x", REG_SZ, "1", 2);

  Win32Registry registry;
  const RegistryRoot user = RegistryRoot::CurrentUser;
  struct Case {
    const char* name;
    RegistryValue::Kind kind;
    const char* text;
  };
  const Case cases[] = {{"Text", RegistryValue::Kind::String, "hello"},
                        {"Expand", RegistryValue::Kind::ExpandString, "%WINDIR%"},
                        {"Number", RegistryValue::Kind::Dword, ""},
                        {"Bytes", RegistryValue::Kind::Other, ""},
                        {"Missing", RegistryValue::Kind::Missing, ""}};
  for (const Case& c : cases) {
    RegistryValue value;
    // Read with a trailing backslash here and without one below; both spellings must reach the
    // same key.
    ASSERT_TRUE(registry.ReadValue(user, kTestKey + "\\", c.name, value)) << c.name;
    EXPECT_EQ(value.kind, c.kind) << c.name;
    EXPECT_EQ(value.text, c.text) << c.name;
  }
  RegistryValue number;
  registry.ReadValue(user, kTestKey, "Number", number);
  EXPECT_EQ(number.dword, all_bits);
  RegistryValue none;
  EXPECT_FALSE(registry.ReadValue(user, kTestKey + "\\Nope", "Text", none));

  EXPECT_FALSE(registry.DeleteExistingValue(user, kTestKey + "\\Nope", "Text"));
  EXPECT_FALSE(KeyExists(kTestKey + "\\Nope"));  // never created
  EXPECT_TRUE(registry.DeleteExistingValue(user, kTestKey, "Text"));
  registry.ReadValue(user, kTestKey, "Text", none);
  EXPECT_EQ(none.kind, RegistryValue::Kind::Missing);

  EXPECT_FALSE(registry.DeleteKeyTree(user, ""));  // never the whole root
  EXPECT_FALSE(registry.DeleteKeyTree(user, "\\"));
  EXPECT_TRUE(KeyExists("Software"));
  EXPECT_TRUE(registry.DeleteKeyTree(user, kTestKey + "\\"));
  EXPECT_FALSE(KeyExists(kTestKey));
  // Deleting a tree that is already gone reports failure.
  EXPECT_FALSE(registry.DeleteKeyTree(user, kTestKey));
}

TEST(Win32Ui, AWorkerThatEndsWakesTheWaitingLoop) {
  Win32Ui ui;
  MSG pending;
  // Empties the queue first, so that no message left by an earlier test can wake the loop in place
  // of the worker.
  while (PeekMessageA(&pending, nullptr, 0, 0, PM_REMOVE)) {
  }
  std::atomic<bool> ran{false};
  {
    Worker worker(ui, [&] {
      // The delay gives the loop time to be waiting already when the worker ends, which is the
      // case under test.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      ran = true;
    });
    // Without the wake-up this loop would wait for a message forever.
    while (!worker.Done()) ui.ProcessOneMessage();
  }
  EXPECT_TRUE(ran);
  // Takes out a wake-up message that may still be queued, so it can't reach a later test.
  while (PeekMessageA(&pending, nullptr, 0, 0, PM_REMOVE)) {
  }
}

TEST(Win32Session, EnvironmentAndTopLevelWindows) {
  Win32Session session;
  char windows[MAX_PATH] = {};
  GetWindowsDirectoryA(windows, MAX_PATH);
  EXPECT_EQ(session.ExpandEnvironment("%WINDIR%"), windows);
  // An unknown variable stays in the text as written, percent signs included.
  EXPECT_EQ(session.ExpandEnvironment("%NO_SUCH_VARIABLE_HERE%"), "%NO_SUCH_VARIABLE_HERE%");

  WNDCLASSA window_class{};
  window_class.lpfnWndProc = DefWindowProcA;
  window_class.hInstance = GetModuleHandleA(nullptr);
  window_class.lpszClassName = "SetupEngineTopLevelTest";
  ASSERT_NE(RegisterClassA(&window_class), 0);
  // Created without WS_VISIBLE and never shown, so the list has to include hidden windows too.
  HWND window = CreateWindowA("SetupEngineTopLevelTest", "Top level title", WS_OVERLAPPED, 0, 0, 10, 10, nullptr,
                              nullptr, window_class.hInstance, nullptr);
  ASSERT_NE(window, nullptr);
  bool found = false;
  for (const TopWindow& w : session.TopLevelWindows())
    if (w.handle == reinterpret_cast<uintptr_t>(window))
      found = w.class_name == "SetupEngineTopLevelTest" && w.title == "Top level title";
  EXPECT_TRUE(found);

  session.PostClose(reinterpret_cast<uintptr_t>(window));
  MSG message;
  // The messages are taken off the queue but not dispatched. DefWindowProcA would destroy the
  // window on WM_CLOSE; this way it lives until the DestroyWindow below.
  std::vector<UINT> seen;
  while (PeekMessageA(&message, window, 0, 0, PM_REMOVE)) seen.push_back(message.message);
  EXPECT_EQ(seen, (std::vector<UINT>{WM_CANCELMODE, WM_CLOSE}));
  DestroyWindow(window);
}

TEST(Win32Session, PlugInsThatCannotBeLoadedOrLackTheEntryPoint) {
  Win32Session session;
  // Preset to the opposite of the expected answer, here and before the second call, so the check
  // proves that LoadPlugIn sets it.
  bool other_architecture = true;
  EXPECT_EQ(session.LoadPlugIn("C:\\no\\such\\plugin.dll", other_architecture), nullptr);
  EXPECT_FALSE(other_architecture);
  char system[MAX_PATH] = {};
  GetSystemDirectoryA(system, MAX_PATH);
  other_architecture = true;
  // version.dll is a real system library that can be loaded but has no plug-in entry point, so
  // this reaches a later failure than the missing file above.
  EXPECT_EQ(session.LoadPlugIn(std::string(system) + "\\version.dll", other_architecture), nullptr);
  EXPECT_FALSE(other_architecture);
}

// Records the reports it receives; answers false (cancel) from report `cancel_from` on.
class RecordingProgress : public PlugInProgress {
 public:
  // The report is stored before the answer is worked out, so the cancelled one is recorded too.
  // With cancel_from 2, the first report gives 1 < 2 and goes on, the second 2 < 2 and cancels.
  bool Report(int32_t position, const char* text) noexcept override {
    reports.push_back(std::to_string(position) + " " + text);
    return static_cast<int>(reports.size()) < cancel_from;
  }
  std::vector<std::string> reports;
  int cancel_from = 1000;
};

// The sample plug-in built beside this program reports three steps; the sink handed to the
// running call receives them through the stdcall callback, and its answer reaches the plug-in.
TEST(Win32Session, APlugInReportsToTheSinkOfTheRunningCallOnly) {
  EXPECT_EQ(PlugInProgressCallback(5, "no call running"), 1);
  char exe[MAX_PATH] = {};
  GetModuleFileNameA(nullptr, exe, MAX_PATH);
  Win32Session session;
  bool other_architecture = true;
  std::unique_ptr<PlugInEntry> entry = session.LoadPlugIn(ExtractFilePath(exe) + "orvsample.dll", other_architecture);
  ASSERT_NE(entry, nullptr);
  EXPECT_FALSE(other_architecture);

  RecordingProgress progress;
  progress.cancel_from = 2;
  int32_t cell = 0;
  // Called without a buffer, Execute returns the length of the result; the second call, with one
  // extra byte for the terminator, fetches the text.
  const int32_t length = entry->Execute(0, "A,1", "!steps=3", &cell, nullptr, progress);
  ASSERT_GT(length, 0);
  std::vector<char> buffer(static_cast<size_t>(length) + 1, '\0');
  entry->Execute(0, "A,1", "!steps=3", &cell, buffer.data(), progress);
  // Positions are whole percentages: 1 of 3 gives 33, 2 of 3 gives 66. The third step is absent
  // because of the cancel, and two entries after two Execute calls mean that only one of the calls
  // reported.
  EXPECT_EQ(progress.reports, (std::vector<std::string>{"33 Step 1 of 3", "66 Step 2 of 3"}));
  EXPECT_EQ(std::string(buffer.data()), "A,1,PLUGINSTATUS,CANCELLED");

  // After the call the sink is out of reach: a late report is answered with "go on".
  EXPECT_EQ(PlugInProgressCallback(99, "late"), 1);
  EXPECT_EQ(progress.reports.size(), 2u);
}

TEST(Win32FileSystem, TemporaryFilesAndProfileStrings) {
  Win32FileSystem files;
  const std::string folder = TempFolderPath();
  const std::string a = files.CreateTempFile(folder, "orv"), b = files.CreateTempFile(folder, "orv");
  ASSERT_NE(a, "");
  EXPECT_NE(a, b);
  // rfind with start position 0 can match only at the beginning, so this is a prefix test.
  EXPECT_EQ(a.rfind(folder + "orv", 0), 0u) << a;
  uint32_t attributes = 0;
  // The file must already exist, not just have a name chosen for it.
  EXPECT_TRUE(files.Attributes(a, attributes));
  EXPECT_EQ(files.CreateTempFile(folder + "no-such-folder\\", "orv"), "");

  const std::string ini = folder + "setup-engine-test.ini";
  const std::string long_value(300, 'v');
  ASSERT_TRUE(files.WriteFile(ini, "[Main]\r\nName = \"Quoted Demo\"\r\nLong=" + long_value + "\r\n"));
  // Section and key match without regard to case, and the blanks around "=" and the enclosing
  // quotes are dropped.
  EXPECT_EQ(files.ReadIniString(ini, "main", "NAME"), "Quoted Demo");
  // The 300-character value comes back cut to its first 259 characters, without an error.
  EXPECT_EQ(files.ReadIniString(ini, "Main", "Long"), long_value.substr(0, 259));
  EXPECT_EQ(files.ReadIniString(ini, "Main", "Missing"), "");
  EXPECT_EQ(files.ReadIniString(folder + "missing.ini", "Main", "Name"), "");
  for (const std::string& f : {a, b, ini}) files.RemoveFile(f);
}

}  // namespace
}  // namespace setup
