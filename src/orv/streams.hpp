// Byte sources (the archive file or memory) and the pull streams that decoders chain into.
#pragma once
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "orv_types.hpp"

namespace orv {

// Random access to the archive's bytes.
class ByteSource {
 public:
  virtual ~ByteSource() = default;
  virtual uint64_t Size() const = 0;
  // Reads exactly `size` bytes at `offset`; raises ArchiveError when that is not possible.
  virtual void ReadAt(uint64_t offset, void* buffer, size_t size) = 0;
};

class MemorySource : public ByteSource {
 public:
  MemorySource(const void* data, size_t size) : data_(static_cast<const uint8_t*>(data)), size_(size) {}
  uint64_t Size() const override { return size_; }
  void ReadAt(uint64_t offset, void* buffer, size_t size) override;

 private:
  const uint8_t* data_;
  size_t size_;
};

// A file opened read-only with the C library (the path in the platform's narrow encoding:
// the ANSI code page on Windows, UTF-8 elsewhere).
class FileSource : public ByteSource {
 public:
  explicit FileSource(const std::string& path);
  ~FileSource() override;
  uint64_t Size() const override { return size_; }
  void ReadAt(uint64_t offset, void* buffer, size_t size) override;

 private:
  std::FILE* file_ = nullptr;
  uint64_t size_ = 0;
  uint64_t position_ = UINT64_MAX;
};

// A decoder's output: Read returns between 1 and `size` bytes, or 0 once the stream has
// delivered all of its bytes. Errors are raised as ArchiveError.
class InStream {
 public:
  virtual ~InStream() = default;
  virtual size_t Read(uint8_t* buffer, size_t size) = 0;
};

// One packed stream of the archive: a byte range of the source.
class PackStream : public InStream {
 public:
  PackStream(ByteSource& source, uint64_t offset, uint64_t size) : source_(source), offset_(offset), left_(size) {}
  size_t Read(uint8_t* buffer, size_t size) override;

 private:
  ByteSource& source_;
  uint64_t offset_;
  uint64_t left_;
};

// Reads `size` bytes from `stream` into `buffer` unless the stream ends first; returns the count.
size_t ReadFull(InStream& stream, uint8_t* buffer, size_t size);

// A zero-filled block for a decoder's large tables that it reads all over at random (the
// PPMd model, a BZip2 block's links). Where the system gives large pages on request they
// are asked for: with small pages, address translation misses cost such a decoder much of
// its time. Raises std::bad_alloc when the memory is not there, as new does.
class LargeBlock {
 public:
  LargeBlock() = default;
  explicit LargeBlock(size_t size);
  ~LargeBlock();
  LargeBlock(const LargeBlock&) = delete;
  LargeBlock& operator=(const LargeBlock&) = delete;
  uint8_t* data() const { return data_; }
  size_t size() const { return size_; }

 private:
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t mapped_ = 0;  // the length of the system mapping at data_, 0 for memory from new
};

// A read buffer over an InStream with `kPad` readable zero bytes after its end, so that the
// range decoders may look ahead without bounds checks per byte.
class InputBuffer {
 public:
  static constexpr size_t kPad = 64;
  InputBuffer(InStream& in, size_t capacity) : in_(in), data_(capacity + kPad, 0), capacity_(capacity) {}
  const uint8_t* pos = nullptr;  // next unread byte
  const uint8_t* end = nullptr;  // end of the bytes read so far
  bool eof = false;              // the underlying stream has ended
  // Moves the unread bytes to the front and reads until at least `want` (<= capacity)
  // bytes are available or the stream ends.
  void Fill(size_t want);
  size_t Available() const { return size_t(end - pos); }
  uint8_t Byte();  // the next byte; raises ArchiveError at the end of the stream

 private:
  InStream& in_;
  std::vector<uint8_t> data_;
  size_t capacity_;
};

}  // namespace orv
