/*
 * Runs the file and folder helpers on a HostFileSystem filled inside each test and compares the
 * returned lists, flags and file contents. Lists are compared in exact order, since entries of
 * deeper folders have to come before those of their parents. DeleteAtRestart is checked through
 * both of its outlets, the list of delayed deletes and wininit.ini. The last test needs no disk
 * and covers the editing of the ini text alone.
 */
#include "support/file_utils.hpp"

#include <gtest/gtest.h>

#include "host_file_system.hpp"

namespace setup {
namespace {

using testing::HostFileSystem;
using List = std::vector<std::string>;

TEST(FileUtils, FindFilesListsDeeperFoldersFirst) {
  HostFileSystem fs;
  fs.MakeFile("C:\\t\\b.txt");
  fs.MakeFile("C:\\t\\a.txt");
  fs.MakeFile("C:\\t\\skip.log");
  fs.MakeFile("C:\\t\\sub\\s.txt");
  fs.MakeFile("C:\\t\\sub\\deep\\d.TXT");
  fs.MakeFile("C:\\t\\other\\o.txt");
  fs.MakeFile("C:\\t\\dir.txt\\inside.log");  // a folder that matches the mask is not a file
  // Subfolders come in name order, each with its deeper folders first, and the files of the
  // starting folder come last. The mask ignores case, so d.TXT is found.
  EXPECT_EQ(FindFiles(fs, "C:\\t\\*.txt", true),
            (List{"C:\\t\\other\\o.txt", "C:\\t\\sub\\deep\\d.TXT", "C:\\t\\sub\\s.txt", "C:\\t\\a.txt",
                  "C:\\t\\b.txt"}));
  EXPECT_EQ(FindFiles(fs, "C:\\t\\*.txt", false), (List{"C:\\t\\a.txt", "C:\\t\\b.txt"}));
  EXPECT_EQ(FindFiles(fs, "C:\\t\\?.txt", false), (List{"C:\\t\\a.txt", "C:\\t\\b.txt"}));
  // A missing folder gives an empty list, not an error.
  EXPECT_EQ(FindFiles(fs, "C:\\missing\\*.*", true), List{});
}

TEST(FileUtils, ListSubfoldersPutsChildrenBeforeParents) {
  HostFileSystem fs;
  fs.MakeFile("C:\\r\\a\\x\\f");
  fs.MakeFile("C:\\r\\b\\f");
  fs.MakeFile("C:\\r\\file");
  // Folder x precedes its parent a, so a caller can remove the entries in the order given. The
  // plain file is left out.
  EXPECT_EQ(ListSubfolders(fs, "C:\\r\\", true), (List{"C:\\r\\a\\x", "C:\\r\\a", "C:\\r\\b"}));
  // The trailing backslash is optional on input and absent from the results.
  EXPECT_EQ(ListSubfolders(fs, "C:\\r", false), (List{"C:\\r\\a", "C:\\r\\b"}));
  EXPECT_EQ(ListSubfolders(fs, "C:\\none", true), List{});
}

TEST(FileUtils, EmptyFolder) {
  HostFileSystem fs;
  // Called twice, because the first EmptyFolder removes the top files that the second one needs
  // again.
  auto fill = [&] {
    fs.MakeFile("C:\\e\\top.txt");
    fs.MakeFile("C:\\e\\ro.txt");
    fs.MakeReadOnly("C:\\e\\ro.txt");
    fs.MakeFile("C:\\e\\sub\\inner.txt");
    fs.MakeFile("C:\\e\\sub\\deeper\\ro.bin");
    fs.MakeReadOnly("C:\\e\\sub\\deeper\\ro.bin");
  };
  fill();
  // Without recursion only the files directly in the folder go; subfolders and their contents
  // stay.
  EmptyFolder(fs, "C:\\e\\", false);
  EXPECT_FALSE(fs.Exists("C:\\e\\top.txt"));
  EXPECT_FALSE(fs.Exists("C:\\e\\ro.txt"));  // read-only cleared first
  EXPECT_TRUE(fs.Exists("C:\\e\\sub\\inner.txt"));
  EXPECT_TRUE(fs.Exists("C:\\e\\sub\\deeper\\ro.bin"));

  fill();
  EmptyFolder(fs, "C:\\e", true);
  // The folder itself survives even a recursive call; only what is inside it is removed.
  EXPECT_TRUE(fs.Exists("C:\\e"));
  EXPECT_EQ(ListSubfolders(fs, "C:\\e", true), List{});
  EXPECT_EQ(FindFiles(fs, "C:\\e\\*.*", true), List{});
  EmptyFolder(fs, "C:\\never", true);  // nothing to do, no failure
}

TEST(FileUtils, FileAndFolderExistAndForceFolders) {
  HostFileSystem fs;
  fs.MakeFile("C:\\f\\file");
  fs.MakeFile("C:\\f\\read only");
  fs.MakeReadOnly("C:\\f\\read only");
  struct Case {
    const char* path;
    bool file, folder;
  };
  const Case cases[] = {
      {"C:\\f", false, true},
      {"C:\\f\\", false, true},
      {"C:\\f\\file", true, false},
      {"C:\\f\\read only", true, false},
      {"C:\\g", false, false},
      {"C:\\f\\file\\below", false, false},
      {"", false, false},  // never the current drive's folder
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FileExists(fs, c.path), c.file) << c.path;
    EXPECT_EQ(FolderExists(fs, c.path), c.folder) << c.path;
  }
  // Creates all the missing levels in one call and accepts the trailing backslash.
  EXPECT_TRUE(ForceFolders(fs, "C:\\f\\a\\b\\c\\"));
  EXPECT_TRUE(FolderExists(fs, "C:\\f\\a\\b\\c"));
  // A folder that already exists counts as success.
  EXPECT_TRUE(ForceFolders(fs, "C:\\f\\a"));
  // A file stands where a parent folder would be needed, so the path cannot be made.
  EXPECT_FALSE(ForceFolders(fs, "C:\\f\\file\\below"));
  EXPECT_FALSE(ForceFolders(fs, ""));
}

TEST(FileUtils, FreeSpaceForPath) {
  HostFileSystem fs;
  // Larger than 32 bits can hold (4294967296 is the limit), so a size cut short on the way would
  // show.
  fs.SetFreeSpace('C', 123456789012ll);
  struct Case { const char* path; int64_t want; };
  // -1 stands for "no answer": a drive without a known size, an empty path, or a first character
  // that is no drive letter.
  const Case cases[] = {
      {"\\\\server\\share\\dir", 1048576}, {"c:\\dir", 123456789012ll}, {"C:", 123456789012ll},
      {"Q:\\", -1},                        {"", -1},                    {"1:\\", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(FreeSpaceForPath(fs, c.path), c.want) << c.path;
}

TEST(FileUtils, DeleteAtRestart) {
  HostFileSystem fs;
  fs.MakeFile("C:\\app\\one.dll");
  fs.MakeFile("C:\\app\\two.dll");
  // With true the path goes to the system's list of delayed deletes, in its long form and without
  // touching wininit.ini.
  DeleteAtRestart(fs, true, "C:\\app\\one.dll");
  EXPECT_EQ(fs.DelayedDeletes(), List{"C:\\app\\one.dll"});

  fs.MakeFile("C:\\WINDOWS\\wininit.ini", "[Other]\r\nKEY=1\r\n");
  DeleteAtRestart(fs, false, "C:\\app\\one.dll");
  DeleteAtRestart(fs, false, "C:\\app\\two.dll");
  // The same file a second time is written again; entries are not checked for duplicates.
  DeleteAtRestart(fs, false, "C:\\app\\one.dll");
  DeleteAtRestart(fs, false, "C:\\app\\missing.dll");  // no short form: nothing written
  std::string ini;
  ASSERT_TRUE(fs.ReadFile("C:\\WINDOWS\\wininit.ini", ini));
  EXPECT_EQ(ini, "[Other]\r\nKEY=1\r\n[Rename]\r\nNUL=C:\\APP\\ONE.DLL\r\nNUL=C:\\APP\\TWO.DLL\r\nNUL=C:\\APP\\ONE.DLL\r\n");
  // Still the one entry from the first call: with false, nothing is added to the delayed deletes.
  EXPECT_EQ(fs.DelayedDeletes().size(), 1u);
}

TEST(FileUtils, WininitRenameGoesIntoItsSection) {
  struct Case { const char* before; const char* after; };
  // The new line goes after the last entry of the section and before the blank line that ends it.
  // The section name matches in any case and keeps its spelling. A missing line end is added
  // first, and a bare line feed becomes a full CR LF.
  const Case cases[] = {
      {"", "[Rename]\r\nNUL=X\r\n"},
      {"[rename]\r\nNUL=A\r\n\r\n[Next]\r\nk=v\r\n", "[rename]\r\nNUL=A\r\nNUL=X\r\n\r\n[Next]\r\nk=v\r\n"},
      {"[Rename]", "[Rename]\r\nNUL=X\r\n"},
      {"[Rename]\nNUL=A", "[Rename]\r\nNUL=A\r\nNUL=X\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(AddWininitRename(c.before, "X"), c.after) << c.before;
}

}  // namespace
}  // namespace setup
