// The file utilities on the real Win32 file API (run under Wine).
#include <windows.h>

#include <gtest/gtest.h>

#include "file_system_win.hpp"
#include "support/file_utils.hpp"
#include "system_error_win.hpp"

namespace setup {
namespace {

using List = std::vector<std::string>;

// Runs each test in its own folder under the temporary folder. root_ ends with a backslash, so the
// tests append relative names to it directly.
class Win32Files : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = TempFolderPath() + "fu-test-" + std::to_string(GetCurrentProcessId()) + "\\";
    ASSERT_TRUE(ForceFolders(fs_, root_));
  }
  void TearDown() override {
    // EmptyFolder keeps the folder it is given, and RemoveDirectoryA removes only an empty one, so
    // both calls are needed in this order.
    EmptyFolder(fs_, root_, true);
    RemoveDirectoryA(root_.c_str());
  }
  // Creates a one-byte file, making its parent folders first because writing a file needs an
  // existing folder.
  void Make(const std::string& relative) {
    const std::string path = root_ + relative;
    ForceFolders(fs_, ExtractFilePath(path));
    ASSERT_TRUE(fs_.WriteFile(path, "x")) << path;
  }
  Win32FileSystem fs_;
  std::string root_;
};

TEST_F(Win32Files, FolderOrders) {
  Make("b.txt");
  Make("a.txt");
  Make("z.log");
  Make("sub\\s.txt");
  Make("sub\\deep\\d.txt");
  // Files in subfolders come before those of the folder itself, deepest first, and z.log is left
  // out by the pattern.
  EXPECT_EQ(FindFiles(fs_, root_ + "*.txt", true),
            (List{root_ + "sub\\deep\\d.txt", root_ + "sub\\s.txt", root_ + "a.txt", root_ + "b.txt"}));
  // A subfolder is listed before its parent, an order in which folders can be removed one after
  // another.
  EXPECT_EQ(ListSubfolders(fs_, root_, true), (List{root_ + "sub\\deep", root_ + "sub"}));
  EXPECT_EQ(FindFiles(fs_, root_ + "nothere\\*.*", true), List{});
}

TEST_F(Win32Files, EmptyFolderClearsReadOnlyAndKeepsTheFolder) {
  Make("ro.txt");
  Make("sub\\inner.txt");
  SetFileAttributesA((root_ + "ro.txt").c_str(), FILE_ATTRIBUTE_READONLY);
  // With false the files go but the subfolders stay; the second call, with true, removes those as
  // well.
  EmptyFolder(fs_, root_, false);
  EXPECT_EQ(GetFileAttributesA((root_ + "ro.txt").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(FolderExists(fs_, root_ + "sub"));
  EmptyFolder(fs_, root_, true);
  EXPECT_FALSE(FolderExists(fs_, root_ + "sub"));
  EXPECT_TRUE(FolderExists(fs_, root_));
}

TEST_F(Win32Files, ForceFoldersAndFreeSpace) {
  EXPECT_TRUE(ForceFolders(fs_, root_ + "a\\b\\c\\"));
  EXPECT_TRUE(FolderExists(fs_, root_ + "a\\b\\c"));
  EXPECT_GT(FreeSpaceForPath(fs_, "c:\\windows"), 0);
  // A share that cannot be reached reports the fixed value 1048576, whereas an unmapped drive
  // letter below gives -1.
  EXPECT_EQ(FreeSpaceForPath(fs_, "\\\\nosuchserver\\share"), 1048576);
  // A drive letter that Wine does not map cannot be queried.
  char unused = 0;
  for (char d = 'Y'; d > 'D'; --d) {
    const char root[] = {d, ':', '\\', 0};
    if (GetDriveTypeA(root) == DRIVE_NO_ROOT_DIR) { unused = d; break; }
  }
  ASSERT_NE(unused, 0);
  EXPECT_EQ(FreeSpaceForPath(fs_, std::string(1, unused) + ":\\x"), -1);
}

TEST_F(Win32Files, CopyFailuresNameTheSystemError) {
  Make("source.txt");
  const std::string source = root_ + "source.txt", copy = root_ + "copy.txt";
  std::string reason;
  ASSERT_TRUE(fs_.CopyFileOver(source, copy, reason));
  EXPECT_TRUE(FileExists(fs_, copy));

  struct Case {
    const char* what;
    std::string source, destination;
    DWORD error;
  };
  const Case cases[] = {
      {"missing source", root_ + "missing.txt", copy, ERROR_FILE_NOT_FOUND},
      {"missing destination folder", source, root_ + "no-such-folder\\copy.txt", ERROR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) {
    // Clearing the text keeps a reason left by the previous case from satisfying this one.
    reason.clear();
    EXPECT_FALSE(fs_.CopyFileOver(c.source, c.destination, reason)) << c.what;
    EXPECT_EQ(reason, SystemErrorText(c.error)) << c.what;
    // Searching backwards from position 0 tests only the start of the text, so npos means it does
    // not begin with those words.
    EXPECT_EQ(reason.rfind("System error", 0), std::string::npos) << c.what << ": the system's own text, " << reason;
  }
}

TEST_F(Win32Files, DeleteAtRestartOnTheNtFamilyUsesTheSystem) {
  Make("later.dll");
  const std::string path = root_ + "later.dll";
  DeleteAtRestart(fs_, true, path);
  HKEY key;
  ASSERT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "System\\CurrentControlSet\\Control\\Session Manager", 0,
                          KEY_READ, &key), ERROR_SUCCESS);
  std::vector<char> data(65536);
  DWORD size = static_cast<DWORD>(data.size()), type = 0;
  LONG rc = RegQueryValueExA(key, "PendingFileRenameOperations", nullptr, &type,
                             reinterpret_cast<BYTE*>(data.data()), &size);
  // The key is closed before the result is asserted, since a failing ASSERT returns from the test
  // at once.
  RegCloseKey(key);
  ASSERT_EQ(rc, ERROR_SUCCESS);
  // The value is a list of strings separated by nulls, so the string is built with its size;
  // otherwise the search would end at the first null.
  const std::string pending(data.data(), size);
  EXPECT_NE(pending.find("later.dll"), std::string::npos);
}

// The 9x form writes wininit.ini in the Windows folder; here that folder is a test folder.
class TestWindowsFolder : public Win32FileSystem {
 public:
  explicit TestWindowsFolder(std::string folder) : folder_(std::move(folder)) {}
  std::string WindowsFolder() override { return folder_; }

 private:
  std::string folder_;
};

TEST_F(Win32Files, DeleteAtRestartNineXFormWritesShortPaths) {
  // Making this file also creates the folder that stands for the Windows folder, where wininit.ini
  // is written.
  Make("windows\\keep.txt");
  Make("A Long File Name.dll");
  TestWindowsFolder fs(root_ + "windows\\");
  // Repeated requests each add their own line even for the same file, so three calls must give
  // three equal NUL lines under a single section heading.
  for (int i = 0; i < 3; ++i) DeleteAtRestart(fs, false, root_ + "A Long File Name.dll");
  std::string ini;
  ASSERT_TRUE(fs.ReadFile(root_ + "windows\\wininit.ini", ini));
  // A short path can be looked up only while the file exists, and it still does because deletion
  // is merely scheduled.
  const std::string short_path = fs.ShortPath(root_ + "A Long File Name.dll");
  ASSERT_FALSE(short_path.empty());
  const std::string line = "NUL=" + short_path + "\r\n";
  EXPECT_EQ(ini, "[Rename]\r\n" + line + line + line);
}

}  // namespace
}  // namespace setup
