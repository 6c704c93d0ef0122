// Random-access reading of bytes from a file or a memory buffer, bounds-checked.
#pragma once
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace setup {

class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t Size() const = 0;
  // Reads exactly n bytes at offset; false (and nothing promised in out) when they are not
  // all there.
  virtual bool ReadAt(uint64_t offset, void* out, size_t n) const = 0;

  bool ReadU16(uint64_t offset, uint16_t& v) const;
  bool ReadU32(uint64_t offset, uint32_t& v) const;
};

class MemoryByteSource : public ByteSource {
 public:
  explicit MemoryByteSource(std::string_view bytes) : bytes_(bytes) {}
  uint64_t Size() const override { return bytes_.size(); }
  bool ReadAt(uint64_t offset, void* out, size_t n) const override;

 private:
  std::string_view bytes_;
};

// A file opened read-only. Paths are ANSI text on Windows, UTF-8 on the host.
class FileByteSource : public ByteSource {
 public:
  explicit FileByteSource(const std::string& path);
  ~FileByteSource() override;
  FileByteSource(const FileByteSource&) = delete;
  FileByteSource& operator=(const FileByteSource&) = delete;

  bool IsOpen() const { return file_ != nullptr; }
  uint64_t Size() const override { return size_; }
  bool ReadAt(uint64_t offset, void* out, size_t n) const override;

 private:
  std::FILE* file_ = nullptr;
  uint64_t size_ = 0;
};

// Whole-file helpers for small text files; false when the file cannot be read or written.
bool ReadWholeFile(const std::string& path, std::string& out);
bool WriteWholeFile(const std::string& path, std::string_view bytes);

}  // namespace setup
