// Shared pieces of the 7-Zip reader's fuzz targets.
#pragma once
#include <cstring>

#include "extract.hpp"
#include "streams.hpp"

namespace orv::fuzz {

// Small limits: a fuzz run must not allocate a 1 GiB window.
inline Limits FuzzLimits() {
  Limits l;
  l.max_dictionary = 1u << 24;
  l.max_header = 1u << 20;
  l.max_unpacked_header = 1u << 22;
  return l;
}

class MemoryStream : public InStream {
 public:
  MemoryStream(const uint8_t* data, size_t size) : p_(data), left_(size) {}
  size_t Read(uint8_t* buffer, size_t size) override {
    if (size > left_) size = left_;
    // Deliver in odd pieces to exercise the refill paths.
    if (size > 7 && (left_ & 1)) size = size / 2;
    std::memcpy(buffer, p_, size);
    p_ += size;
    left_ -= size;
    return size;
  }

 private:
  const uint8_t* p_;
  size_t left_;
};

// Reads a stream to its end (bounded), discarding the bytes.
inline void Drain(InStream& s, size_t max = 64u << 20) {
  static uint8_t buf[1 << 16];
  size_t total = 0;
  while (total < max) {
    size_t n = s.Read(buf, sizeof buf);
    if (n == 0) break;
    total += n;
  }
}

class NullTarget : public OutputTarget {
 public:
  class File : public OutFile {
   public:
    void Write(const uint8_t*, size_t) override {}
    void Finish(const Entry&) override {}
    void Discard() override {}
  };
  void MakeFolder(const std::u16string&) override {}
  std::unique_ptr<OutFile> CreateFile(const std::u16string&, const Entry&) override { return std::make_unique<File>(); }
};

}  // namespace orv::fuzz
