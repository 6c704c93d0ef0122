// The ANSI form of system paths against Wine's real code page and file system: a folder whose
// name the code page lacks is reached through its short form, and the stub's file API finds
// what was put there under the wide name.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "file_system_win.hpp"
#include "support/file_utils.hpp"
#include "support/system_path.hpp"
#include "system_path_win.hpp"

namespace setup {
namespace {

const wchar_t* AsWide(const std::u16string& text) { return reinterpret_cast<const wchar_t*>(text.c_str()); }

// A folder below TEMP made with the wide API, removed with what was put in it.
class WideFolder {
 public:
  explicit WideFolder(const std::u16string& name) : path_(WideTempFolder() + name + u"\\") {
    CreateDirectoryW(AsWide(path_), nullptr);
  }
  ~WideFolder() {
    DeleteFileW(AsWide(path_ + u"inside.txt"));
    RemoveDirectoryW(AsWide(path_));
  }
  const std::u16string& Path() const { return path_; }

 private:
  std::u16string path_;
};

bool IsPlainAscii(const std::string& text) {
  for (unsigned char c : text)
    if (c >= 0x80 || c == '?') return false;
  return true;
}

TEST(Win32SystemPath, CodePageConversionKnowsWhatItLacks) {
  ASSERT_EQ(GetACP(), 1252u) << "the cases below are written for the Western European code page";
  PathCodePage& code_page = SystemPathCodePage();
  std::string ansi;
  EXPECT_TRUE(code_page.ToAnsi(u"C:\\acc\u00E9temp\\", ansi));
  EXPECT_EQ(ansi, "C:\\acc\xE9temp\\");
  // "Ł" has a look-alike ("L") in the code page and "中" none: neither converts back.
  EXPECT_FALSE(code_page.ToAnsi(u"C:\\acc\u0141temp\\", ansi));
  EXPECT_FALSE(code_page.ToAnsi(u"C:\\acc\u4E2Dtemp\\", ansi));
  EXPECT_EQ(code_page.CodePage(), 1252u);
}

TEST(Win32SystemPath, FolderOutsideTheCodePageIsReachedByItsShortForm) {
  WideFolder folder(u"acc\u0141\u4E2Dtemp w32");
  const HANDLE file = CreateFileW(AsWide(folder.Path() + u"inside.txt"), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, "wide", 4, &written, nullptr);
  CloseHandle(file);

  const std::string ansi = AnsiPathOf(folder.Path(), "folder");
  EXPECT_TRUE(IsPlainAscii(ansi)) << ansi;
  EXPECT_EQ(ansi.back(), '\\');
  std::string contents;
  EXPECT_TRUE(SystemFileSystem().ReadFile(ansi + "inside.txt", contents)) << ansi;
  EXPECT_EQ(contents, "wide");
  // A file not there yet keeps its name behind the folder's short form.
  EXPECT_EQ(AnsiPathOf(folder.Path() + u"later.log", "log file"), ansi + "later.log");
  // Nothing there, and a name the code page lacks: no form at all, and the message says so.
  try {
    (void)AnsiPathOf(folder.Path() + u"\u4E2D\\later.log", "log file");
    ADD_FAILURE() << "a path without an ANSI form was converted";
  } catch (const UnusablePathError& e) {
    EXPECT_NE(std::string(e.what()).find("<U+4E2D>\\later.log\""), std::string::npos) << e.what();
  }
}

// The current folder, as the installer run and the file lists take it.
TEST(Win32SystemPath, CurrentFolderOutsideTheCodePage) {
  WideFolder folder(u"cur\u4E2D");
  const std::u16string before = WideCurrentFolder();
  ASSERT_TRUE(SetCurrentDirectoryW(AsWide(folder.Path())));
  const std::string current = SystemFileSystem().CurrentFolder();
  SetCurrentDirectoryW(AsWide(before));
  EXPECT_TRUE(IsPlainAscii(current)) << current;
  EXPECT_TRUE(FolderExists(SystemFileSystem(), current)) << current;
  EXPECT_EQ(current, AnsiPathOf(folder.Path(), "folder"));
}

}  // namespace
}  // namespace setup
