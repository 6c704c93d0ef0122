// The SHA-256 of a download taken while its file arrives, so that a received archive is not
// read once more to be checked. The HTTP path hands over the blocks it writes; the URL
// moniker path, which does not see the data, has the download cache's file followed on a
// thread of its own, read as far as the progress reports say the data have arrived.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

#include "base/byte_source.hpp"
#include "base/sha256.hpp"
#include "platform/file_system.hpp"

namespace setup {

// The SHA-256 (hex) of a whole file, "" when it cannot be read.
std::string FileDigest(FileSystem& files, const std::string& path);

// The digest of a file's bytes, taken in order from the first.
class ArrivalDigest {
 public:
  // The file's next bytes.
  void Take(const void* data, size_t size);
  // Reads and takes the bytes of `source` from Length() up to `end` (at most its size). False
  // when a read fails; what was taken before the failure stays taken.
  bool TakeFrom(const ByteSource& source, uint64_t end);
  // The file starts again from its first byte.
  void Restart();
  // How many bytes have been taken.
  uint64_t Length() const { return length_; }
  // The digest (64 lower-case hex digits) of what was taken; it starts again afterwards.
  std::string Hex();

 private:
  Sha256 hash_;
  uint64_t length_ = 0;
};

// Follows a file that another writer fills front to back (the download cache of URL
// monikers). Once the writer has reported a step's worth of new data, a thread of its own
// reads the file as far as reported (never past the file's end), while the transfer goes on.
// A report that goes back, or names another file, starts the reading again from the first
// byte; so does a file found shorter than what was read of it.
class FollowedFileDigest {
 public:
  // Data are read once this much more has arrived than has been read.
  static constexpr uint64_t kStep = 4 << 20;

  explicit FollowedFileDigest(FileSystem& files) : files_(files) {}
  ~FollowedFileDigest();
  FollowedFileDigest(const FollowedFileDigest&) = delete;
  FollowedFileDigest& operator=(const FollowedFileDigest&) = delete;

  // The writer's progress: the file at `path` holds its first `arrived` bytes. Never waits
  // for the reading.
  void Arrived(const std::string& path, uint64_t arrived);
  // The digest of the finished file at `path`, read to its end now. A file other than the one
  // followed is read from its first byte, unless `same_file` tells that `path` is a second
  // name for the followed file. "" when it cannot be read.
  std::string Finish(const std::string& path, bool same_file = false);
  // How many bytes of the followed file have been taken so far.
  uint64_t Taken() const { return taken_.load(); }

 private:
  void Follow();
  // Takes the file at `path` up to `end` (at most its end), from its first byte when the
  // reports have started again (`start`) since the last time; false when it cannot be read.
  bool TakeUpTo(const std::string& path, uint64_t start, uint64_t end);

  FileSystem& files_;
  std::mutex lock_;  // guards the reports and the stop request
  std::condition_variable reported_;
  std::string path_;
  uint64_t arrived_ = 0;
  uint64_t reports_ = 0;
  uint64_t start_ = 0;  // counts the times the reports started again (another file, going back)
  bool stop_ = false;
  std::atomic<uint64_t> taken_{0};
  // Only the thread uses these while it runs; Finish after it has ended.
  ArrivalDigest digest_;
  std::string digest_path_;  // the file the digest's bytes come from
  uint64_t digest_start_ = 0;
  std::thread thread_;
};

}  // namespace setup
