// DownloadFile: fetches one web media archive into a local file through URL monikers (the
// system's download cache) or, where the machine has none, through the HTTP client, which
// continues a partial file. Progress goes to the caller's report.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "platform/file_system.hpp"
#include "platform/web_transport.hpp"

namespace setup {

// A progress report: percentage (1..100) and status text; false stops the transfer.
using DownloadReport = std::function<bool(int percentage, const std::string& text)>;

// How many bytes before the end of a partial file a resumed transfer starts again.
constexpr int64_t kResumeOverlap = 2048;

// Decimal digits grouped by three with commas, whatever the locale (1234567: "1,234,567").
std::string GroupThousands(int64_t value);
// position * 100 / maximum + 1, at most 100; 1 when the maximum is 0 (or less).
int TransferPercentage(int64_t position, int64_t maximum);
// Where a transfer continues a partial file of `partial_size` bytes: 2,048 bytes before its
// end when resuming a file of more than 2,048 bytes, otherwise 0 (from the start).
int64_t ResumeOffset(int64_t partial_size, bool resume);
// The Content-Length of an answer's header lines (the last one given, names ignoring case);
// 0 when it is missing or not a decimal integer of at most 18 digits.
int64_t ContentLength(const std::vector<std::string>& header_lines);
// The status text of a transfer that has received `received` bytes: the grouped count and
// "bytes received", followed by ", N% complete" when the total is known.
std::string ReceivedText(int64_t received, int64_t total);
// The text shown for a URL moniker progress report: the status's display text (status codes
// above 33 count as 0), the extra text after it (or alone when the status has none), and
// for the data-transfer status the byte count instead.
std::string MonikerStatusText(uint32_t position, uint32_t maximum, uint32_t status, const std::string& extra);

class Downloader {
 public:
  // Either transport may be null: a machine without URL monikers, or one where only they
  // are used.
  Downloader(FileSystem& files, UrlMonikers* monikers, HttpClient* http)
      : files_(files), monikers_(monikers), http_(http), monikers_available_(monikers != nullptr) {}

  // True when the file was received completely. Never throws for transfer errors; errors of
  // the URL moniker layer (out of memory) propagate. Runs on a worker thread. `cancelled` is
  // asked while an HTTP request waits: true gives the transfer up within a second. With
  // `digest`, a received file's SHA-256 (hex) goes there, taken while the data arrived (the
  // part of a partial file that a resumed transfer keeps is read first); where that could
  // not be done, the file is read once more for it. "" when the file cannot be read.
  bool DownloadFile(const std::string& url, const std::string& path, const ProxySettings& proxy, bool resume,
                    const DownloadReport& report, const CancelCheck& cancelled = {}, std::string* digest = nullptr);

  // Whether URL monikers are (still) taken for downloads: false for good once they were found
  // missing. Decides which retry dialog follows a failed download.
  bool UrlMonikersAvailable() const { return monikers_available_.load(); }
  // True for good once neither URL monikers nor the HTTP client can be loaded: no retry can
  // help.
  bool NoTransport() const { return no_transport_.load(); }
  // Why the last download failed, where more is known than that it failed ("" otherwise):
  // the missing transports, a proxy authentication that cannot be answered.
  std::string LastFailure();

 private:
  // Gives the target at `path` the cache file's data: the file itself under a second name where
  // the volume allows it, else a copy. `same`: the target is the cache file itself (or a second
  // name for it). False when the cache file is missing or cannot be copied.
  bool HandOver(const std::string& cache, const std::string& path, bool& same);
  // Both leave in `digest` (when given) the digest taken as the data arrived, or "".
  bool DownloadThroughMonikers(const std::string& url, const std::string& path, bool resume,
                               const DownloadReport& report, bool& missing, std::string* digest);
  bool DownloadThroughHttp(const std::string& url, const std::string& path, const ProxySettings& proxy,
                           bool resume, const DownloadReport& report, const CancelCheck& cancelled,
                           std::string* digest);

  FileSystem& files_;
  UrlMonikers* monikers_;
  HttpClient* http_;
  std::atomic<bool> monikers_available_;
  std::atomic<bool> no_transport_{false};
  std::mutex lock_;           // one transfer at a time; guards the cache file name and the failure
  std::string cache_file_;    // the download cache's file of the last URL moniker transfer
  std::string last_failure_;  // see LastFailure
};

}  // namespace setup
