/*
 * Checks the helpers that take Windows paths apart or adjust their ending, using plain strings and
 * no file system. The tables pin the edge cases: empty paths, bare drives, network shares and
 * doubled backslashes.
 */
#include "base/path_text.hpp"

#include <gtest/gtest.h>

#include <utility>

namespace setup {
namespace {

TEST(PathText, TrailingBackslash) {
  struct Case { const char* in; const char* include; const char* exclude; };
  const Case cases[] = {
      {"", "", ""},
      {"C:", "C:\\", "C:"},
      {"C:\\", "C:\\", "C:"},
      {"C:\\dir", "C:\\dir\\", "C:\\dir"},
      {"C:\\dir\\\\", "C:\\dir\\\\", "C:\\dir\\"},  // only one backslash goes
      {"\\", "\\", ""},
  };
  // Both functions get the same input, so a row also shows that adding a backslash is not repeated
  // when one is already there.
  for (const auto& c : cases) {
    EXPECT_EQ(IncludeTrailingBackslash(c.in), c.include) << c.in;
    EXPECT_EQ(ExcludeTrailingBackslash(c.in), c.exclude) << c.in;
  }
}

TEST(PathText, FileBaseNameAndParts) {
  // In these rows folder followed by name gives back the path, and base is the name up to its last
  // dot: archive.tar.gz gives archive.tar.
  struct Case { const char* path; const char* base; const char* name; const char* folder; };
  const Case cases[] = {
      {"C:\\dir\\setup.exe", "setup", "setup.exe", "C:\\dir\\"},
      {"setup.exe", "setup", "setup.exe", ""},
      {"C:setup.exe", "setup", "setup.exe", "C:"},
      {"C:\\dir\\archive.tar.gz", "archive.tar", "archive.tar.gz", "C:\\dir\\"},
      {"C:\\dir\\my.exe.setup.exe", "my.exe.setup", "my.exe.setup.exe", "C:\\dir\\"},
      {"C:\\dir.d\\noext", "noext", "noext", "C:\\dir.d\\"},
      {"C:\\dir\\", "", "", "C:\\dir\\"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FileBaseName(c.path), c.base) << c.path;
    EXPECT_EQ(ExtractFileName(c.path), c.name) << c.path;
    EXPECT_EQ(ExtractFilePath(c.path), c.folder) << c.path;
  }
}

TEST(PathText, DriveOfLocalAndNetworkPaths) {
  // A network path counts server and share together as its drive; a rooted path without a drive
  // letter yields an empty text.
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\a\\b.txt", "C:"},
      {"C:", "C:"},
      {"c:relative", "c:"},
      {"\\\\server\\share\\dir\\f.txt", "\\\\server\\share"},
      {"\\\\server\\share", "\\\\server\\share"},
      {"\\\\server", "\\\\server"},
      {"\\dir\\f.txt", ""},
      {"f.txt", ""},
      {"", ""},
  };
  for (const auto& [path, drive] : cases) EXPECT_EQ(ExtractFileDrive(path), drive) << path;
}

}  // namespace
}  // namespace setup
