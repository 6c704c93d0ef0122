/*
 * Serves bytes at absolute offsets from memory or a file, and loads or writes whole files. The
 * integer readers go through the virtual ReadAt, so one decoder works on either source. A file's
 * size is taken once at opening, and later reads are checked against it.
 */
#include "base/byte_source.hpp"

#include <cstring>

namespace setup {

namespace {
bool Seek(std::FILE* f, uint64_t offset) {
#ifdef _WIN32
  return _fseeki64(f, static_cast<long long>(offset), SEEK_SET) == 0;
#else
  return fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}
int64_t Tell(std::FILE* f) {
#ifdef _WIN32
  return _ftelli64(f);
#else
  return ftello(f);
#endif
}
}  // namespace

bool ByteSource::ReadU16(uint64_t offset, uint16_t& v) const {
  unsigned char b[2];
  if (!ReadAt(offset, b, 2)) return false;
  // The low byte comes first whatever the machine's own order: bytes 34 12 read as 0x1234.
  v = static_cast<uint16_t>(b[0] | (b[1] << 8));
  return true;
}

bool ByteSource::ReadU32(uint64_t offset, uint32_t& v) const {
  unsigned char b[4];
  if (!ReadAt(offset, b, 4)) return false;
  v = static_cast<uint32_t>(b[0]) | (static_cast<uint32_t>(b[1]) << 8) |
      (static_cast<uint32_t>(b[2]) << 16) | (static_cast<uint32_t>(b[3]) << 24);
  return true;
}

bool MemoryByteSource::ReadAt(uint64_t offset, void* out, size_t n) const {
  // Testing offset first keeps the subtraction from wrapping, as offset + n could: with 10 bytes,
  // offset 8 and n 3, 3 > 2 refuses.
  if (offset > bytes_.size() || n > bytes_.size() - offset) return false;
  if (n) std::memcpy(out, bytes_.data() + offset, n);
  return true;
}

FileByteSource::FileByteSource(const std::string& path) {
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) return;
  if (std::fseek(file_, 0, SEEK_END) == 0) {
    int64_t end = Tell(file_);
    if (end >= 0) size_ = static_cast<uint64_t>(end);
  }
}

FileByteSource::~FileByteSource() {
  if (file_) std::fclose(file_);
}

bool FileByteSource::ReadAt(uint64_t offset, void* out, size_t n) const {
  if (!file_ || offset > size_ || n > size_ - offset) return false;
  if (!Seek(file_, offset)) return false;
  return std::fread(out, 1, n, file_) == n;
}

bool ReadWholeFile(const std::string& path, std::string& out) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  out.clear();
  char buf[65536];
  size_t got;
  while ((got = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, got);
  // fread returns 0 at the end and on an error alike; ferror tells them apart.
  bool ok = !std::ferror(f);
  std::fclose(f);
  return ok;
}

bool WriteWholeFile(const std::string& path, std::string_view bytes) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  // fclose writes out buffered bytes and can fail too; it stands first so that the file is closed
  // even after a short write.
  ok = (std::fclose(f) == 0) && ok;
  return ok;
}

}  // namespace setup
