#include "media/arrival_digest.hpp"

#include <algorithm>
#include <limits>
#include <vector>

#include "base/text.hpp"

namespace setup {

std::string FileDigest(FileSystem& files, const std::string& path) {
  const std::unique_ptr<ByteSource> source = files.OpenForReading(path);
  return source ? Sha256Hex(*source) : "";
}

void ArrivalDigest::Take(const void* data, size_t size) {
  hash_.Update(data, size);
  length_ += size;
}

bool ArrivalDigest::TakeFrom(const ByteSource& source, uint64_t end) {
  end = std::min(end, source.Size());
  std::vector<uint8_t> piece(static_cast<size_t>(std::min<uint64_t>(1 << 20, end > length_ ? end - length_ : 0)));
  while (length_ < end) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(piece.size(), end - length_));
    if (!source.ReadAt(length_, piece.data(), n)) return false;
    Take(piece.data(), n);
  }
  return true;
}

void ArrivalDigest::Restart() {
  hash_ = Sha256();
  length_ = 0;
}

std::string ArrivalDigest::Hex() {
  const std::string hex = hash_.FinalHex();
  Restart();
  return hex;
}

FollowedFileDigest::~FollowedFileDigest() {
  {
    std::lock_guard<std::mutex> guard(lock_);
    stop_ = true;
  }
  reported_.notify_one();
  if (thread_.joinable()) thread_.join();
}

void FollowedFileDigest::Arrived(const std::string& path, uint64_t arrived) {
  bool wake = false;
  {
    std::lock_guard<std::mutex> guard(lock_);
    if (stop_) return;
    const bool again = arrived < arrived_ || UpperAscii(path) != UpperAscii(path_);
    if (again) ++start_;
    path_ = path;
    arrived_ = arrived;
    ++reports_;
    wake = again || arrived_ >= taken_.load() + kStep;
    if (!thread_.joinable()) thread_ = std::thread([this] { Follow(); });
  }
  if (wake) reported_.notify_one();
}

void FollowedFileDigest::Follow() {
  uint64_t seen = 0;
  for (;;) {
    std::string path;
    uint64_t start = 0, end = 0;
    {
      std::unique_lock<std::mutex> guard(lock_);
      // A file that does not hold what was reported yet is tried again at the next report.
      reported_.wait(guard, [&] {
        const uint64_t taken = start_ == digest_start_ ? taken_.load() : 0;
        return stop_ || (reports_ != seen && arrived_ >= taken + kStep);
      });
      if (stop_) return;
      seen = reports_;
      path = path_;
      start = start_;
      end = arrived_;
    }
    TakeUpTo(path, start, end);
  }
}

bool FollowedFileDigest::TakeUpTo(const std::string& path, uint64_t start, uint64_t end) {
  if (start != digest_start_ || UpperAscii(path) != UpperAscii(digest_path_)) {
    digest_.Restart();
    digest_path_ = path;
    digest_start_ = start;
  }
  const std::unique_ptr<ByteSource> source = files_.OpenForReading(path);
  bool read = false;
  if (source) {
    if (source->Size() < digest_.Length()) digest_.Restart();  // written again from the start
    read = digest_.TakeFrom(*source, end);
  }
  taken_ = digest_.Length();
  return read;
}

std::string FollowedFileDigest::Finish(const std::string& path, bool same_file) {
  uint64_t start = 0;
  {
    std::lock_guard<std::mutex> guard(lock_);
    stop_ = true;
    start = start_;
  }
  reported_.notify_one();
  if (thread_.joinable()) thread_.join();
  if (same_file && start == digest_start_) digest_path_ = path;
  if (!TakeUpTo(path, start, std::numeric_limits<uint64_t>::max())) return "";
  return digest_.Hex();
}

}  // namespace setup
