/*
 * HostPath turns Windows path text into a host path below a temporary root, and the file
 * operations resolve their paths through it before calling POSIX or std::filesystem. Where the
 * host is laxer than Windows, as with deleting read-only files or moving onto an existing name,
 * the methods check first and refuse. Some answers come from state a test sets beforehand, such as
 * free space, short paths and copy failures. Files opened for reading add to a counter inside the
 * file system object, so they must not outlive it.
 */
#include "host_file_system.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include "base/byte_source.hpp"
#include "base/path_text.hpp"
#include "base/text.hpp"

namespace fs = std::filesystem;

namespace setup::testing {

namespace {
// Empty parts are dropped, so "\dir\\file/" gives "dir" and "file". The trailing separator is lost
// here, which is why HostPath puts it back itself.
std::vector<std::string> SplitPath(const std::string& rest) {
  std::vector<std::string> parts;
  std::string part;
  for (char c : rest) {
    if (c == '\\' || c == '/') {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}
}  // namespace

HostFileSystem::HostFileSystem() {
  std::string tmpl = (fs::temp_directory_path() / "hostfs-XXXXXX").string();
  // mkdtemp replaces the X's in place, so it needs a writable buffer, and it creates a new folder
  // each time; two instances never share a root. Only the root exists at first: the drive folders
  // below it appear with the first MakeFile.
  if (!mkdtemp(tmpl.data())) throw std::runtime_error("mkdtemp failed");
  root_ = tmpl;
}

HostFileSystem::~HostFileSystem() {
  // The error_code overloads are used throughout because an exception leaving a destructor would
  // end the test program.
  std::error_code ec;
  // Read-only entries would stop the removal; restore write permission first.
  for (auto it = fs::recursive_directory_iterator(root_, ec); !ec && it != fs::recursive_directory_iterator(); it.increment(ec))
    fs::permissions(it->path(), fs::perms::owner_write, fs::perm_options::add, ec);
  fs::remove_all(root_, ec);
}

// Drive letters are upper-cased, so "c:\a" and "C:\a" both give root/C/a. "\\server\share" becomes
// root/UNC/server/share. Text with neither prefix lands below root/C; current_folder plays no
// part.
std::string HostFileSystem::HostPath(const std::string& w) const {
  std::string rest;
  std::string out = root_;
  if (w.size() >= 2 && w[1] == ':') {
    out += '/';
    out += AsciiUpper(w[0]);
    rest = w.substr(2);
  } else if (w.rfind("\\\\", 0) == 0) {
    out += "/UNC";
    rest = w.substr(1);
  } else {
    out += "/C";
    rest = w;
  }
  // Each component resolves to an existing entry whose name matches ignoring case, as on
  // Windows; components that do not exist are kept as written.
  for (const std::string& part : SplitPath(rest)) {
    std::string next = out + "/" + part;
    std::error_code ec;
    // The exact spelling wins without a scan. Otherwise the folder resolved so far is searched:
    // with root/C/Data on disk, "C:\DATA\new.txt" gives root/C/Data/new.txt. Once a component is
    // missing, the folder cannot be listed and the later ones keep their spelling.
    if (!fs::exists(next, ec)) {
      for (auto it = fs::directory_iterator(out, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        if (SameTextIgnoringCase(it->path().filename().string(), part)) {
          next = it->path().string();
          break;
        }
      }
    }
    out = next;
  }
  if (!rest.empty() && (rest.back() == '\\' || rest.back() == '/')) out += '/';
  return out;
}

bool WildcardMatch(const std::string& mask, const std::string& name) {
  // "*.*" needs its own case because the loop below would demand a dot and so miss a name like
  // "README".
  if (mask == "*.*" || mask == "*") return true;
  // Iterative match with backtracking on the last "*".
  size_t m = 0, n = 0, star = std::string::npos, mark = 0;
  while (n < name.size()) {
    if (m < mask.size() && (mask[m] == '?' || AsciiLower(mask[m]) == AsciiLower(name[n]))) {
      ++m, ++n;
    } else if (m < mask.size() && mask[m] == '*') {
      star = m++, mark = n;
    } else if (star != std::string::npos) {
      // On a mismatch the last "*" takes one more character and matching restarts behind it. For
      // "a*c" against "abcc", mark goes from 1 to 2 and then 3, where the final "c" matches and
      // both texts end together.
      m = star + 1, n = ++mark;
    } else {
      return false;
    }
  }
  while (m < mask.size() && mask[m] == '*') ++m;
  // The name is used up, so what remains of the mask decides: "ab*" matches "ab", while "ab?"
  // still wants a character and fails.
  return m == mask.size();
}

std::vector<DirEntry> HostFileSystem::List(const std::string& folder, const std::string& mask) {
  std::vector<DirEntry> entries;
  std::error_code ec;
  fs::directory_iterator it(HostPath(folder), ec);
  // A folder that cannot be opened gives an empty list, without even the dot entries.
  if (ec) return entries;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::string name = it->path().filename().string();
    if (!WildcardMatch(mask, name)) continue;
    bool read_only = (it->status(ec).permissions() & fs::perms::owner_write) == fs::perms::none;
    entries.push_back({name, it->is_directory(ec), read_only});
  }
  // Like an NTFS listing: names in case-insensitive order, after "." and "..".
  std::sort(entries.begin(), entries.end(), [](const DirEntry& a, const DirEntry& b) {
    return LowerAscii(a.name) < LowerAscii(b.name);
  });
  // Added after the sort, since a name starting with "!" would otherwise come before them. A mask
  // such as "*.txt" does not match ".", so neither entry appears.
  if (WildcardMatch(mask, ".")) {
    entries.insert(entries.begin(), {{".", true}, {"..", true}});
  }
  return entries;
}

bool HostFileSystem::Attributes(const std::string& path, uint32_t& attributes) {
  struct stat st {};
  if (::stat(HostPath(path).c_str(), &st) != 0) return false;
  attributes = S_ISDIR(st.st_mode) ? kAttrDirectory : 0x20;
  if (!(st.st_mode & S_IWUSR)) attributes |= kAttrReadOnly;
  return true;
}

bool HostFileSystem::SetAttributesNormal(const std::string& path) {
  std::error_code ec;
  fs::permissions(HostPath(path), fs::perms::owner_write, fs::perm_options::add, ec);
  return !ec;
}

// Makes one level only: it fails when the parent is missing or the name already exists.
bool HostFileSystem::CreateFolder(const std::string& path) {
  return ::mkdir(HostPath(path).c_str(), 0777) == 0;
}

bool HostFileSystem::RemoveFolder(const std::string& path) {
  return ::rmdir(HostPath(path).c_str()) == 0;
}

// unlink looks at the permissions of the folder, not of the file, so the read-only rule has to be
// checked by hand. Missing paths and folders are refused too.
bool HostFileSystem::RemoveFile(const std::string& path) {
  uint32_t attributes = 0;
  // Windows refuses to delete a read-only file; so does this file system.
  if (!Attributes(path, attributes) || (attributes & (kAttrReadOnly | kAttrDirectory))) return false;
  // Compared as plain text, so a test must list the path in the spelling the caller passes.
  if (in_use.count(path)) return false;
  return ::unlink(HostPath(path).c_str()) == 0;
}

int64_t HostFileSystem::DriveFreeSpace(char letter) {
  auto it = free_space_.find(letter);
  return it == free_space_.end() ? -1 : it->second;
}

std::string HostFileSystem::ShortPath(const std::string& path) {
  uint32_t attributes = 0;
  if (!Attributes(path, attributes)) return "";
  auto it = short_paths_.find(path);
  return it == short_paths_.end() ? UpperAscii(path) : it->second;
}

bool HostFileSystem::MovePath(const std::string& source, const std::string& destination) {
  // rename would silently replace an existing file, so the destination is checked first.
  if (Exists(destination)) return false;
  return ::rename(HostPath(source).c_str(), HostPath(destination).c_str()) == 0;
}

// Only records the request; the file stays on disk.
bool HostFileSystem::DelayDeleteUntilReboot(const std::string& path) {
  delayed_.push_back(path);
  return true;
}

bool HostFileSystem::CopyFileOver(const std::string& source, const std::string& destination, std::string& reason) {
  if (!copy_failure.empty()) {
    reason = copy_failure;
    return false;
  }
  std::error_code ec;
  const std::string to = HostPath(destination);
  uint32_t attributes = 0;
  // Like Windows, a read-only destination is not replaced.
  if (Attributes(destination, attributes) && (attributes & kAttrReadOnly)) {
    reason = "the destination is read-only";
    return false;
  }
  fs::copy_file(HostPath(source), to, fs::copy_options::overwrite_existing, ec);
  if (ec) reason = ec.message();
  return !ec;
}

bool HostFileSystem::LinkFile(const std::string& existing, const std::string& link) {
  return can_link && ::link(HostPath(existing).c_str(), HostPath(link).c_str()) == 0;
}

namespace {

// A host file that counts the bytes read from it.
class CountedFile : public FileByteSource {
 public:
  CountedFile(const std::string& path, std::atomic<uint64_t>& count) : FileByteSource(path), count_(count) {}
  bool ReadAt(uint64_t offset, void* out, size_t n) const override {
    if (!FileByteSource::ReadAt(offset, out, n)) return false;
    // Reached only after a successful read, so failed reads add nothing. ReadAt is const, yet it
    // can add here because the member is a reference to the file system's counter.
    count_ += n;
    return true;
  }

 private:
  std::atomic<uint64_t>& count_;
};

}  // namespace

std::unique_ptr<ByteSource> HostFileSystem::OpenForReading(const std::string& path) {
  auto file = std::make_unique<CountedFile>(HostPath(path), bytes_read);
  if (!file->IsOpen()) return nullptr;
  return file;
}

namespace {

class HostOutputFile : public OutputFile {
 public:
  explicit HostOutputFile(std::string path) : path_(std::move(path)) {}
  bool Open() {
    // "r+b" keeps the contents of an existing file but fails on a missing one; "w+b" creates it.
    // Trying "w+b" first would empty an existing file. The seek makes the first Write append.
    file_ = std::fopen(path_.c_str(), "r+b");
    if (!file_) file_ = std::fopen(path_.c_str(), "w+b");
    return file_ && std::fseek(file_, 0, SEEK_END) == 0;
  }
  ~HostOutputFile() override {
    if (file_) std::fclose(file_);
  }
  bool Truncate(uint64_t size) override {
    // Buffered bytes must reach the file before it is resized, or they would be written after the
    // cut. The seek then lets the next Write continue at the new end.
    std::fflush(file_);
    std::error_code ec;
    std::filesystem::resize_file(path_, size, ec);
    return !ec && std::fseek(file_, static_cast<long>(size), SEEK_SET) == 0;
  }
  bool Write(const void* data, size_t size) override { return std::fwrite(data, 1, size, file_) == size; }
  uint64_t Size() override {
    // Without the flush, the size on disk would leave out bytes still in the stream's buffer.
    std::fflush(file_);
    std::error_code ec;
    const auto size = std::filesystem::file_size(path_, ec);
    return ec ? 0 : size;
  }

 private:
  std::string path_;
  std::FILE* file_ = nullptr;
};

}  // namespace

std::unique_ptr<OutputFile> HostFileSystem::OpenForUpdate(const std::string& path) {
  auto file = std::make_unique<HostOutputFile>(HostPath(path));
  if (!file->Open()) return nullptr;
  return file;
}

bool HostFileSystem::MoveFileTo(const std::string& source, const std::string& destination) {
  // Runs before the destination is looked up, so a file the callback creates there makes the move
  // fail.
  if (before_move) before_move(source);
  std::error_code ec;
  const std::string to = HostPath(destination);
  if (std::filesystem::exists(to, ec)) return false;
  std::filesystem::rename(HostPath(source), to, ec);
  return !ec;
}

std::FILE* HostFileSystem::CreateForWriting(const std::string& path) {
  return std::fopen(HostPath(path).c_str(), "wb");
}

bool HostFileSystem::ReadFile(const std::string& path, std::string& contents) {
  return ReadWholeFile(HostPath(path), contents);
}

bool HostFileSystem::WriteFile(const std::string& path, std::string_view contents) {
  return WriteWholeFile(HostPath(path), contents);
}

std::string HostFileSystem::CreateTempFile(const std::string& folder, const std::string& prefix) {
  // Numbers are tried upwards in upper-case hex: prefix "is" gives is1.tmp first and is1A.tmp as
  // the 26th. The file is left behind empty, which reserves the name for the caller.
  for (unsigned n = 1; n < 0x10000; ++n) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "%X", n);
    const std::string path = IncludeTrailingBackslash(folder) + prefix + hex + ".tmp";
    const fs::path host = HostPath(path);
    if (!fs::is_directory(host.parent_path())) return "";
    if (fs::exists(host)) continue;
    // "x" makes fopen fail if the file has appeared since the check above; the loop then tries the
    // next number.
    if (std::FILE* f = std::fopen(host.c_str(), "wx")) {
      std::fclose(f);
      return path;
    }
  }
  return "";
}

std::string HostFileSystem::ReadIniString(const std::string& file, const std::string& section,
                                          const std::string& key) {
  std::string text;
  if (!ReadFile(file, text)) return "";
  auto trim = [](std::string s) {
    size_t b = s.find_first_not_of(" \t\r"), e = s.find_last_not_of(" \t\r");
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
  };
  bool in_section = false;
  for (const std::string& raw : SplitLines(text)) {
    const std::string line = trim(raw);
    if (!line.empty() && line.front() == '[') {
      // A header line switches the state on or off, so a section that appears twice is searched in
      // both places. "[ Setup ]" is compared as "Setup".
      in_section = SameTextIgnoringCase(trim(line.substr(1, line.find(']') - 1)), section);
    } else if (in_section) {
      size_t eq = line.find('=');
      // The first "=" splits the line, so "a = b = c" gives key "a" and value "b = c". The first
      // matching key wins; a missing file, section or key gives "".
      if (eq != std::string::npos && SameTextIgnoringCase(trim(line.substr(0, eq)), key))
        return trim(line.substr(eq + 1)).substr(0, 259);
    }
  }
  return "";
}

// Creates missing parent folders, unlike CreateFolder, and throws on failure so that a broken test
// set-up shows at once.
void HostFileSystem::MakeFile(const std::string& windows_path, std::string_view contents) {
  fs::path p = HostPath(windows_path);
  fs::create_directories(p.parent_path());
  if (!WriteWholeFile(p.string(), contents)) throw std::runtime_error("cannot write " + p.string());
}

void HostFileSystem::MakeReadOnly(const std::string& windows_path) {
  fs::permissions(HostPath(windows_path), fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
}

bool HostFileSystem::Exists(const std::string& windows_path) const {
  std::error_code ec;
  return fs::exists(HostPath(windows_path), ec);
}

}  // namespace setup::testing
