// The URL-moniker transport on the real urlmon (run under Wine), with a file URL so that no
// server is needed: the cache hand-over and a failing progress report.
#include <windows.h>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>

#include "file_system_win.hpp"
#include "web_transport_win.hpp"

namespace setup {
namespace {

struct LocalFile {
  std::string path;
  explicit LocalFile(const std::string& contents) {
    char folder[MAX_PATH] = {};
    GetTempPathA(MAX_PATH, folder);
    path = std::string(folder) + "moniker" + std::to_string(GetCurrentProcessId()) + ".bin";
    HANDLE file = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD written = 0;
    WriteFile(file, contents.data(), static_cast<DWORD>(contents.size()), &written, nullptr);
    CloseHandle(file);
  }
  ~LocalFile() { DeleteFileA(path.c_str()); }
  std::string Url() const { return "file:///" + path; }
};

std::string Contents(const std::string& path) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "<missing>";
  std::string text(4096, '\0');
  DWORD read = 0;
  ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &read, nullptr);
  CloseHandle(file);
  text.resize(read);
  return text;
}

TEST(Win32UrlMonikers, TheCacheFileHoldsTheDataAndAFailingReportsErrorReachesTheCaller) {
  const LocalFile source(std::string(3000, 'm'));
  Win32UrlMonikers monikers;
  std::string cache;
  int reports = 0;
  const UrlMonikers::Progress counting = [&](uint32_t, uint32_t, uint32_t, const std::string&) {
    ++reports;
    return true;
  };
  ASSERT_EQ(monikers.DownloadToCache(source.Url(), counting, cache), UrlMonikers::Result::kOk);
  EXPECT_EQ(Contents(cache), std::string(3000, 'm'));
  EXPECT_GT(reports, 0);

  // A report's error stops the transfer and reaches the caller as that error.
  const UrlMonikers::Progress failing = [](uint32_t, uint32_t, uint32_t, const std::string&) -> bool {
    throw std::runtime_error("report failed");
  };
  try {
    monikers.DownloadToCache(source.Url(), failing, cache);
    ADD_FAILURE() << "the report's error was swallowed";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "report failed");
  }
}

// The download digest reads the moniker layer's cache file while that layer still writes it
// and then removes it: a file being read stays open to others for writing and deleting, and
// reads on from what was there when it was opened.
TEST(Win32FileSystem, AFileBeingReadMayBeWrittenAndDeletedByOthers) {
  const LocalFile file(std::string(5000, 'a'));
  const std::unique_ptr<ByteSource> source = SystemFileSystem().OpenForReading(file.path);
  ASSERT_TRUE(source);
  EXPECT_EQ(source->Size(), 5000u);
  HANDLE writer = CreateFileA(file.path.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE) << GetLastError();
  DWORD written = 0;
  EXPECT_TRUE(WriteFile(writer, "bbbb", 4, &written, nullptr));
  CloseHandle(writer);
  EXPECT_TRUE(DeleteFileA(file.path.c_str())) << GetLastError();
  char read[6] = {};
  ASSERT_TRUE(source->ReadAt(2, read, 5));
  EXPECT_STREQ(read, "bbaaa");
  EXPECT_FALSE(source->ReadAt(4998, read, 5));  // past the size it was opened with
}

}  // namespace
}  // namespace setup
