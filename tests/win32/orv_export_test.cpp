// orv.dll's ExtractArchive, loaded and called the way the stub does (under Wine).
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "seven_zip_writer.hpp"

namespace {

// Tests the DLL's extraction function through the two exported entry points, with archives built
// in memory by WriteCopyArchive. The fixture loads the DLL anew for each test, creates a folder
// named after the process id, and deletes that folder afterwards; archives and extraction targets
// both live below it. A test writes its archive with Archive, calls extract_, then checks the
// result through error_ and through the files on disk. Progress callbacks have no context
// argument, so they leave their findings in globals that a test must reset before its call.
typedef BOOL(WINAPI* Callback)(LPCSTR, ULONGLONG, ULONGLONG);
typedef BOOLEAN(WINAPI* ExtractFn)(LPCSTR, DWORD, LPCSTR, DWORD, DWORD, DWORD, DWORD, DWORD, void*, DWORD, DWORD);
typedef const char*(WINAPI* ErrorFn)();

std::string TempRoot() {
  char buf[MAX_PATH];
  GetTempPathA(MAX_PATH, buf);
  return std::string(buf) + "orv-export-" + std::to_string(GetCurrentProcessId()) + "\\";
}

// Succeeds only when the full length was written, so a short or failed write shows up here and not
// later as a broken archive.
bool WriteFileBytes(const std::string& path, const std::string& data) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  DWORD w = 0;
  WriteFile(h, data.data(), DWORD(data.size()), &w, nullptr);
  CloseHandle(h);
  return w == data.size();
}

// A file that can't be opened yields the text "<missing>", which keeps it distinct from an empty
// file. Reads at most 1 MiB (1048576 bytes): the 100000-byte entry fits, while a larger file would
// be cut without notice.
std::string ReadFileW(const std::wstring& path) {
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return "<missing>";
  std::string s(1 << 20, '\0');
  DWORD r = 0;
  ReadFile(h, &s[0], DWORD(s.size()), &r, nullptr);
  CloseHandle(h);
  s.resize(r);
  return s;
}

// The ANSI length is room enough, since no byte turns into more than one UTF-16 unit; the second
// resize trims to the count actually converted.
std::wstring WideOf(const std::string& ansi) {
  std::wstring w(ansi.size(), L'\0');
  w.resize(MultiByteToWideChar(CP_ACP, 0, ansi.data(), int(ansi.size()), &w[0], int(w.size())));
  return w;
}

// Deletes depth first, because RemoveDirectoryW refuses a folder that still has entries. The
// argument must end in a backslash: the search pattern and the child names are appended to it
// directly, and the recursive call adds one for the same reason.
void RemoveTree(const std::wstring& dir) {
  WIN32_FIND_DATAW fd;
  HANDLE h = FindFirstFileW((dir + L"*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      std::wstring n = fd.cFileName;
      if (n == L"." || n == L"..") continue;
      std::wstring p = dir + n;
      // DeleteFileW refuses read-only files, which the attribute test leaves behind. The directory
      // test below reads the attributes from the search result, so it isn't affected by this
      // change.
      SetFileAttributesW(p.c_str(), FILE_ATTRIBUTE_NORMAL);
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) RemoveTree(p + L"\\");
      else DeleteFileW(p.c_str());
    } while (FindNextFileW(h, &fd));
    // Closed before the removal, since an open search handle can keep the folder from going away.
    FindClose(h);
  }
  RemoveDirectoryW(dir.c_str());
}

class OrvExport : public ::testing::Test {
 protected:
  void SetUp() override {
    module_ = LoadLibraryA("orv.dll");
    ASSERT_NE(module_, nullptr);
    extract_ = reinterpret_cast<ExtractFn>(reinterpret_cast<void*>(GetProcAddress(module_, "ExtractArchive")));
    error_ = reinterpret_cast<ErrorFn>(reinterpret_cast<void*>(GetProcAddress(module_, "ExtractArchiveError")));
    ASSERT_NE(extract_, nullptr);
    ASSERT_NE(error_, nullptr);
    root_ = TempRoot();
    CreateDirectoryA(root_.c_str(), nullptr);
  }
  void TearDown() override {
    RemoveTree(WideOf(root_));
    if (module_) FreeLibrary(module_);
  }
  // Uses one fixed file name, so a second call in the same test overwrites the first archive. The
  // check is EXPECT_TRUE because the ASSERT macros can't be used in a function that returns a
  // value.
  std::string Archive(const std::vector<orv::test::WriterEntry>& entries) {
    std::string path = root_ + "a.7z";
    EXPECT_TRUE(WriteFileBytes(path, orv::test::WriteCopyArchive(entries)));
    return path;
  }
  HMODULE module_ = nullptr;
  ExtractFn extract_ = nullptr;
  ErrorFn error_ = nullptr;
  std::string root_;
};

// Names outside any ANSI code page (Japanese, Greek, Cyrillic) are written with the wide API.
TEST_F(OrvExport, NoCallbackExtractsEverythingWithWideNames) {
  std::string archive = Archive({{u"readme.txt", "hello"},
                                 {u"sub\\deep/\u65E5\u672C.txt", "nihon"},
                                 {u"\u03B1\u03B2\u03B3", "", true},
                                 {u"\u0416.dat", std::string(100000, 'z')},
                                 {u"empty.txt", ""}});
  // The test never creates this folder; the extraction has to.
  std::string dest = root_ + "out\\";
  ASSERT_TRUE(extract_(archive.c_str(), 0, dest.c_str(), 0, 2, 0, 0, 0, nullptr, 0, 0)) << error_();
  std::wstring d = WideOf(dest);
  EXPECT_EQ(ReadFileW(d + L"readme.txt"), "hello");
  EXPECT_EQ(ReadFileW(d + L"sub\\deep\\\u65E5\u672C.txt"), "nihon");
  // Compared inside EXPECT_TRUE, so a failure doesn't print 100000 characters twice.
  EXPECT_TRUE(ReadFileW(d + L"\u0416.dat") == std::string(100000, 'z'));
  // An empty result proves that the file exists, because a missing one would read as "<missing>".
  EXPECT_EQ(ReadFileW(d + L"empty.txt"), "");
  DWORD a = GetFileAttributesW((d + L"\u03B1\u03B2\u03B3").c_str());
  EXPECT_TRUE(a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_DIRECTORY));
  EXPECT_STREQ(error_(), "");
}

// Stored attributes are given at creation; a second extraction replaces read-only and hidden
// files of the first.
TEST_F(OrvExport, FilesTakeTheirStoredAttributesAndAreReplacedLater) {
  std::string archive = Archive({{u"ro.txt", "read only", false, FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE},
                                 {u"sub/hidden.txt", "hidden", false, FILE_ATTRIBUTE_HIDDEN},
                                 {u"plain.txt", "plain", false, 0}});
  std::string dest = root_ + "attr\\";
  // Round 0 extracts into a new folder; round 1 meets the read-only and hidden files of round 0,
  // which a plain CREATE_ALWAYS open would be refused.
  for (int round = 0; round < 2; round++) {
    ASSERT_TRUE(extract_(archive.c_str(), 0, dest.c_str(), 0, 2, 0, 0, 0, nullptr, 0, 0)) << round << error_();
    DWORD ro = GetFileAttributesA((dest + "ro.txt").c_str());
    DWORD hidden = GetFileAttributesA((dest + "sub\\hidden.txt").c_str());
    DWORD plain = GetFileAttributesA((dest + "plain.txt").c_str());
    // These checks must come before the bit tests: INVALID_FILE_ATTRIBUTES has all bits set, so a
    // missing file would otherwise pass as read-only and hidden.
    ASSERT_NE(ro, INVALID_FILE_ATTRIBUTES);
    ASSERT_NE(hidden, INVALID_FILE_ATTRIBUTES);
    ASSERT_NE(plain, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(ro & FILE_ATTRIBUTE_READONLY) << round;
    EXPECT_TRUE(hidden & FILE_ATTRIBUTE_HIDDEN) << round;
    // Only these two bits are tested, since the file system may set others, such as the archive
    // bit, on a new file.
    EXPECT_FALSE(plain & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN)) << round;
    EXPECT_EQ(ReadFileW(WideOf(dest) + L"ro.txt"), "read only");
    EXPECT_EQ(ReadFileW(WideOf(dest) + L"sub\\hidden.txt"), "hidden");
  }
}

std::vector<std::string> g_names;
ULONGLONG g_done = 0, g_total = 0;
int g_calls = 0;
// Keeps all names but only the latest byte counts, so after the extraction g_done and g_total hold
// the values of the last report.
BOOL WINAPI Record(LPCSTR name, ULONGLONG done, ULONGLONG total) {
  g_names.push_back(name);
  g_done = done;
  g_total = total;
  g_calls++;
  return TRUE;
}
// The count is raised before the comparison: the first call gives 1 < 2 and goes on, the second 2
// < 2 and cancels. It shares g_calls with Record, so a test must set the counter to 0 first.
BOOL WINAPI CancelAtSecond(LPCSTR, ULONGLONG, ULONGLONG) { return ++g_calls < 2; }

TEST_F(OrvExport, CallbackGetsNamesAndByteCounts) {
  std::string archive = Archive({{u"a.txt", "alpha"}, {u"dir/b.txt", std::string(3000000, 'b')}});
  std::string dest = root_ + "cb\\";
  g_names.clear();
  g_calls = 0;
  ASSERT_TRUE(extract_(archive.c_str(), 0, dest.c_str(), 0, 2, 0, 0, 0, reinterpret_cast<void*>(&Record), 0, 0))
      << error_();
  // The total covers the whole archive and not a single file: 5 bytes of "alpha" plus 3000000 make
  // 3000005.
  EXPECT_EQ(g_total, 3000005u);
  EXPECT_EQ(g_done, g_total);
  // The entry was stored as "dir/b.txt"; the callback gets it with a backslash.
  EXPECT_NE(std::find(g_names.begin(), g_names.end(), "dir\\b.txt"), g_names.end());
}

TEST_F(OrvExport, CallbackFalseStopsWithFailure) {
  std::string archive = Archive({{u"a.txt", "alpha"}, {u"b.txt", "beta"}, {u"c.txt", "gamma"}});
  std::string dest = root_ + "cancel\\";
  g_calls = 0;
  EXPECT_FALSE(extract_(archive.c_str(), 0, dest.c_str(), 0, 2, 0, 0, 0, reinterpret_cast<void*>(&CancelAtSecond), 0, 0));
  EXPECT_NE(std::string(error_()).find("cancel"), std::string::npos) << error_();
  // Exactly 2 means that the callback isn't asked again once it has answered FALSE.
  EXPECT_EQ(g_calls, 2);
  EXPECT_EQ(GetFileAttributesA((dest + "c.txt").c_str()), INVALID_FILE_ATTRIBUTES);
}

TEST_F(OrvExport, TraversalAndMissingArchiveFail) {
  std::string archive = Archive({{u"ok.txt", "ok"}, {u"..\\..\\evil.txt", "evil"}});
  std::string dest = root_ + "t\\";
  EXPECT_FALSE(extract_(archive.c_str(), 0, dest.c_str(), 0, 2, 0, 0, 0, nullptr, 0, 0));
  EXPECT_NE(std::string(error_()).find("unsafe"), std::string::npos) << error_();
  // ok.txt comes first in the archive and is still absent, so the bad name has to be found before
  // the first file is written.
  EXPECT_EQ(GetFileAttributesA((dest + "ok.txt").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_EQ(GetFileAttributesA((root_ + "evil.txt").c_str()), INVALID_FILE_ATTRIBUTES);
  EXPECT_FALSE(extract_((root_ + "missing.7z").c_str(), 0, dest.c_str(), 0, 2, 0, 0, 0, nullptr, 0, 0));
}

}  // namespace
