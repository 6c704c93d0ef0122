// The URL-moniker transport on the real urlmon (run under Wine), with a file URL so that no
// server is needed: the cache hand-over and a failing progress report.
#include <windows.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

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

}  // namespace
}  // namespace setup
