/*
 * Writes entries below a destination folder through POSIX calls. The constructor creates the
 * destination, MakeFolder the levels below it, and CreateFile returns an object that owns the
 * descriptor until Finish or Discard. Permissions and times are applied by path at the end, and
 * failures to set them are ignored.
 */
#include "host_target.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv {
namespace {

// Converts 100 ns units since 1601 to Unix time. Division truncates toward zero, so times before
// 1970 need the borrow: one unit before gives 0 s and -100 ns, which becomes -1 s and 999999900
// ns.
timespec FromFileTime(uint64_t ft) {
  timespec ts{};
  int64_t unix100 = int64_t(ft) - 116444736000000000LL;
  ts.tv_sec = time_t(unix100 / 10000000);
  ts.tv_nsec = long((unix100 % 10000000) * 100);
  if (ts.tv_nsec < 0) {
    ts.tv_nsec += 1000000000L;
    ts.tv_sec--;
  }
  return ts;
}

void SetTimeAndMode(const std::string& path, const Entry& e, bool dir) {
  if (e.attrib_defined) {
    mode_t mode = 0;
    // High bits of 0x81A4 give 0644; the mask drops the file type, setuid, setgid and sticky bits.
    if (e.attrib & 0x8000) mode = mode_t((e.attrib >> 16) & 0777);   // Unix permissions in the high attribute bits
    else if (e.attrib & 1) mode = dir ? 0555 : 0444;                   // read-only
    // A mode of 0 leaves the permissions alone. Folders keep full owner access, so a read-only one
    // becomes 0755 and can still be filled.
    if (mode) chmod(path.c_str(), mode | (dir ? 0700 : 0));
  }
  if (e.mtime_defined) {
    timespec ts[2] = {FromFileTime(e.mtime), FromFileTime(e.mtime)};
    utimensat(AT_FDCWD, path.c_str(), ts, 0);
  }
}

class HostFile : public OutFile {
 public:
  HostFile(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~HostFile() override {
    if (fd_ >= 0) close(fd_);
  }
  void Write(const uint8_t* data, size_t size) override {
    while (size > 0) {
      ssize_t n = ::write(fd_, data, size);
      // An interrupted call wrote nothing and is repeated; a short write continues with the rest.
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) Fail("cannot write " + path_ + ": " + std::strerror(errno));
      data += n;
      size -= size_t(n);
    }
  }
  void Finish(const Entry& entry) override {
    int fd = fd_;
    // Cleared first, so that a failed close is not repeated on a number that may already belong to
    // another file.
    fd_ = -1;
    if (close(fd) != 0) Fail("cannot write " + path_ + ": " + std::strerror(errno));
    SetTimeAndMode(path_, entry, false);
  }
  void Discard() override {
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
    unlink(path_.c_str());
  }

 private:
  int fd_;
  std::string path_;
};

}  // namespace

HostTarget::HostTarget(std::string destination) : dest_(std::move(destination)) {
  while (dest_.size() > 1 && dest_.back() == '/') dest_.pop_back();
  if (dest_.empty()) dest_ = ".";
  // The destination itself, with its missing levels.
  std::string path;
  // For /a/b this makes /a, then /a/b; the leading slash is no level of its own.
  for (size_t i = 0; i <= dest_.size(); i++) {
    if (i == dest_.size() || (dest_[i] == '/' && i > 0)) {
      path = dest_.substr(0, i);
      if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) Fail("cannot create folder " + path);
    }
  }
}

std::string HostTarget::Full(const std::u16string& relative) const { return dest_ + "/" + Utf8(relative); }

void HostTarget::MakeFolder(const std::u16string& relative) {
  std::string full = Full(relative);
  struct stat st;
  if (stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return;
  for (size_t i = dest_.size() + 1; i <= full.size(); i++) {
    if (i == full.size() || full[i] == '/') {
      std::string level = full.substr(0, i);
      if (mkdir(level.c_str(), 0777) != 0 && errno != EEXIST) Fail("cannot create folder " + level + ": " + std::strerror(errno));
    }
  }
  // EEXIST is also reported for a plain file, so the result must be checked to be a folder.
  if (stat(full.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) Fail("cannot create folder " + full);
}

std::unique_ptr<OutFile> HostTarget::CreateFile(const std::u16string& relative, const Entry&) {
  std::string full = Full(relative);
  // O_NOFOLLOW makes the open fail if the last component is a symbolic link; it does not cover the
  // parents.
  int fd = open(full.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  if (fd < 0 && errno == EACCES) {  // a read-only file from an earlier run
    chmod(full.c_str(), 0666);
    fd = open(full.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0666);
  }
  if (fd < 0) Fail("cannot create " + full + ": " + std::strerror(errno));
  return std::make_unique<HostFile>(fd, full);
}

void HostTarget::FinishFolder(const std::u16string& relative, const Entry& entry) {
  // Belongs after the folder's contents, since creating files in it would change its time again.
  SetTimeAndMode(Full(relative), entry, true);
}

bool HostTarget::Progress(const std::u16string& relative, uint64_t done, uint64_t total) {
  return on_progress ? on_progress(Utf8(relative), done, total) : true;
}

}  // namespace orv
