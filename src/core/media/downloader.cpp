#include "media/downloader.hpp"

#include <algorithm>
#include <optional>

#include "base/int_text.hpp"
#include "base/path_text.hpp"
#include "base/text.hpp"
#include "media/arrival_digest.hpp"
#include "support/file_utils.hpp"
#include "support/message_table.hpp"

namespace setup {

namespace {

constexpr uint32_t kStatusTransferringData = 5;
constexpr uint32_t kStatusEndOfData = 6;
constexpr uint32_t kStatusCacheFileName = 14;

std::string Trim(std::string text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  const size_t last = text.find_last_not_of(' ');
  return text.substr(first, last - first + 1);
}

}  // namespace

int64_t ContentLength(const std::vector<std::string>& header_lines) {
  int64_t length = 0;
  for (const std::string& line : header_lines) {
    const std::string lower = LowerAscii(line);
    const size_t at = lower.find("content-length:");
    if (at == std::string::npos) continue;
    const std::string value = Trim(line.substr(at + 15));
    length = 0;
    if (value.empty() || value.size() > 18) continue;
    bool digits = true;
    for (char c : value) digits = digits && c >= '0' && c <= '9';
    if (digits) length = std::stoll(value);
  }
  return length;
}

namespace {

// Writes a GET's body into the target file from the resume offset on, and hands what it
// writes to the digest (when there is one) after the file's first `offset` bytes.
class FileBody : public HttpBody {
 public:
  FileBody(OutputFile& file, int64_t offset, int64_t total, bool ranged, const DownloadReport& report,
           ArrivalDigest* digest)
      : file_(file), received_(offset), total_(total), ranged_(ranged), report_(report), digest_(digest) {}

  bool Begin(int status) override {
    if (status >= 400) return false;  // an error page never goes into the archive
    if (ranged_ && status != 206) {
      // The server ignored the range and sends the whole resource: start the file afresh.
      if (!file_.Truncate(0)) return Fail();
      received_ = 0;
      if (digest_) digest_->Restart();
    }
    return true;
  }

  bool Data(const char* data, size_t size) override {
    if (!file_.Write(data, size)) return Fail();
    if (digest_) digest_->Take(data, size);
    received_ += static_cast<int64_t>(size);
    if (report_ && !report_(TransferPercentage(received_, total_), ReceivedText(received_, total_))) {
      stopped_ = true;
      return false;
    }
    return true;
  }

  int64_t Received() const { return received_; }
  bool Failed() const { return failed_ || stopped_; }

 private:
  bool Fail() {
    failed_ = true;
    return false;
  }
  OutputFile& file_;
  int64_t received_;
  int64_t total_;
  bool ranged_;
  const DownloadReport& report_;
  ArrivalDigest* digest_;
  bool failed_ = false;
  bool stopped_ = false;
};

}  // namespace

std::string GroupThousands(int64_t value) {
  const bool negative = value < 0;
  std::string digits = std::to_string(negative ? -value : value);
  for (int i = static_cast<int>(digits.size()) - 3; i > 0; i -= 3) digits.insert(static_cast<size_t>(i), ",");
  return negative ? "-" + digits : digits;
}

int TransferPercentage(int64_t position, int64_t maximum) {
  if (maximum <= 0) return 1;
  const int64_t percentage = position * 100 / maximum + 1;
  return static_cast<int>(std::clamp<int64_t>(percentage, 1, 100));
}

int64_t ResumeOffset(int64_t partial_size, bool resume) {
  return resume && partial_size > kResumeOverlap ? partial_size - kResumeOverlap : 0;
}

std::string ReceivedText(int64_t received, int64_t total) {
  std::string text = GroupThousands(received) + " " + Msg(msg::BytesReceived);
  if (total > 0) text += ", " + std::to_string(TransferPercentage(received, total)) + Msg(msg::PercentComplete);
  return text;
}

std::string MonikerStatusText(uint32_t position, uint32_t maximum, uint32_t status, const std::string& extra) {
  if (status >= static_cast<uint32_t>(kDownloadStatusCount)) status = 0;
  const std::string& shown = DownloadStatusText(static_cast<int>(status));
  std::string text = shown.empty() ? extra : extra.empty() ? shown : shown + " " + extra;
  const std::string& transferring = DownloadStatusText(kStatusTransferringData);
  if (text.compare(0, transferring.size(), transferring) == 0) {
    text = GroupThousands(position) + " " + Msg(msg::BytesReceived);
    if (maximum != 0) text += ", " + std::to_string(TransferPercentage(position, maximum)) + Msg(msg::PercentComplete);
  }
  return text;
}

bool Downloader::DownloadFile(const std::string& url, const std::string& path, const ProxySettings& proxy,
                              bool resume, const DownloadReport& report, const CancelCheck& cancelled,
                              std::string* digest) {
  std::lock_guard<std::mutex> guard(lock_);
  last_failure_.clear();
  if (digest) digest->clear();
  bool received = false;
  bool missing = false;
  if (monikers_available_) {
    received = DownloadThroughMonikers(url, path, resume, report, missing, digest);
    if (missing) monikers_available_ = false;
  }
  if (!monikers_available_) {
    // Without either transport every attempt would fail the same way: say which are missing.
    std::string absent = "no HTTP client";
    if (!http_ || !http_->Load(absent)) {
      no_transport_ = true;
      last_failure_ = "URL monikers (urlmon.dll) and the HTTP client (" + absent + ") cannot be loaded";
      return false;
    }
    received = DownloadThroughHttp(url, path, proxy, resume, report, cancelled, digest);
  }
  if (received && digest && digest->empty()) *digest = FileDigest(files_, path);
  return received;
}

std::string Downloader::LastFailure() {
  std::lock_guard<std::mutex> guard(lock_);
  return last_failure_;
}

bool Downloader::HandOver(const std::string& cache, const std::string& path, bool& same) {
  same = UpperAscii(cache) == UpperAscii(path);
  if (same) return true;
  if (!FileExists(files_, cache)) return false;
  files_.RemoveFile(path);
  ForceFolders(files_, ExtractFilePath(path));
  // The cache's file under a second name where the volume allows it: the same bytes as a
  // copy, without writing them all again.
  same = files_.LinkFile(cache, path);
  std::string reason;
  return same || files_.CopyFileOver(cache, path, reason);
}

bool Downloader::DownloadThroughMonikers(const std::string& url, const std::string& path, bool resume,
                                         const DownloadReport& report, bool& missing, std::string* digest) {
  // Without resume the cache of an earlier attempt is dropped, so the transfer starts anew.
  if (!resume && !cache_file_.empty()) files_.RemoveFile(cache_file_);
  std::string reported_cache;
  // The cache's file is read as far as the data have arrived, while they go on arriving; a
  // continued transfer's earlier part is in the file too, so it is read first.
  std::unique_ptr<FollowedFileDigest> followed;
  if (digest) followed = std::make_unique<FollowedFileDigest>(files_);
  // At the end of the data, the reported cache file is handed over to the target; where the
  // target is that very file under a second name (`same`), what the digest has read of it
  // counts for the target.
  bool handed_over = false, same = false;
  const auto progress = [&](uint32_t position, uint32_t maximum, uint32_t status, const std::string& extra) {
    if (status == kStatusCacheFileName) reported_cache = extra;
    if (followed && !reported_cache.empty() && (status == kStatusTransferringData || status == kStatusEndOfData))
      followed->Arrived(reported_cache, position);
    const std::string text = MonikerStatusText(position, maximum, status, extra);
    if (report && !report(TransferPercentage(position, maximum), text)) return false;
    if (status == kStatusEndOfData && !reported_cache.empty()) handed_over = HandOver(reported_cache, path, same);
    return true;
  };
  std::string returned;
  const UrlMonikers::Result result = monikers_->DownloadToCache(url, progress, returned);
  if (result == UrlMonikers::Result::kMissing) {
    missing = true;
    return false;
  }
  // The file the call returns is the cache's final file; the name reported while the data
  // arrived may be a different, temporary one, which the moniker layer may remove after
  // copying it: then the target holds it only when it was handed over at the end of the data.
  cache_file_ = !returned.empty() ? returned : reported_cache;
  if (result != UrlMonikers::Result::kOk || cache_file_.empty()) return false;
  if (!handed_over) {
    if (!HandOver(cache_file_, path, same)) return false;
    same = same && UpperAscii(cache_file_) == UpperAscii(reported_cache);
  }
  if (followed) *digest = followed->Finish(path, same);
  return true;
}

bool Downloader::DownloadThroughHttp(const std::string& url, const std::string& path, const ProxySettings& proxy,
                                     bool resume, const DownloadReport& report, const CancelCheck& cancelled,
                                     std::string* digest) {
  int64_t partial = 0;
  std::unique_ptr<ByteSource> existing;
  if (FileExists(files_, path)) {
    existing = files_.OpenForReading(path);
    if (existing) partial = static_cast<int64_t>(existing->Size());
  }

  const HttpClient::Answer head = http_->Head(url, proxy, cancelled);
  last_failure_ = head.failure;
  if (head.status >= 400 || (cancelled && cancelled())) return false;
  // The HEAD answer's length is the whole resource's: progress counts against it, so a
  // resumed transfer ends at 100 percent too.
  const int64_t total = ContentLength(head.header_lines);

  int64_t offset = ResumeOffset(partial, resume);
  // A partial file longer than the resource is not a part of it.
  if (total > 0 && partial > total) offset = 0;
  // The part of the partial file that the transfer keeps goes into the digest first.
  std::optional<ArrivalDigest> arriving;
  if (digest) {
    arriving.emplace();
    if (offset > 0 && !arriving->TakeFrom(*existing, static_cast<uint64_t>(offset))) arriving.reset();
  }
  existing.reset();
  ForceFolders(files_, ExtractFilePath(path));
  std::unique_ptr<OutputFile> file = files_.OpenForUpdate(path);
  if (!file || !file->Truncate(static_cast<uint64_t>(offset))) return false;

  FileBody body(*file, offset, total, offset > 0, report, arriving ? &*arriving : nullptr);
  const HttpClient::Answer get = http_->Get(url, proxy, offset > 0 ? offset : -1, body, cancelled);
  if (!get.failure.empty()) last_failure_ = get.failure;
  const int status = get.status;
  if (status <= 0 || status >= 400 || body.Failed()) return false;
  // A body that ended early (the connection closed) is no complete file.
  if (total > 0 && body.Received() != total) return false;
  if (arriving) *digest = arriving->Hex();
  return true;
}

}  // namespace setup
