/*
 * Carries packed bytes from memory or a file up to the decoders, and allocates their large tables.
 * PackStream turns a byte range of a ByteSource into a pull stream, and InputBuffer collects a
 * stream's short reads into one padded buffer. Reads from a source are all or nothing, while
 * stream reads may be short and return 0 at the end.
 */
#include "streams.hpp"

#include <cstring>
#include <new>

// Under AddressSanitizer every block comes from new, so that its bounds stay checked.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define ORV_CHECKED_MEMORY 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define ORV_CHECKED_MEMORY 1
#endif
#if defined(__linux__) && !defined(ORV_CHECKED_MEMORY)
#include <sys/mman.h>
#if defined(MADV_HUGEPAGE)
#define ORV_LARGE_PAGES 1
#endif
#endif

namespace orv {

LargeBlock::LargeBlock(size_t size) : size_(size) {
#if defined(ORV_LARGE_PAGES)
  // Large pages cover 2 MiB extents aligned to 2 MiB: map that much more, keep the aligned
  // part and hand the rest back. Mapped memory reads as zero.
  constexpr size_t kLarge = size_t(2) << 20;
  if (size >= kLarge) {
    // Rounds up to whole 2 MiB extents: 5 MiB gives 6, so 8 are mapped. If the mapping starts 0.5
    // MiB past a boundary, 1.5 MiB go back at the front and 0.5 at the tail.
    const size_t length = (size + kLarge - 1) & ~(kLarge - 1);
    void* map = mmap(nullptr, length + kLarge, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (map == MAP_FAILED) throw std::bad_alloc();
    uint8_t* start = static_cast<uint8_t*>(map);
    uint8_t* aligned = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(start) + kLarge - 1) & ~uintptr_t(kLarge - 1));
    if (aligned != start) munmap(start, size_t(aligned - start));
    if (size_t tail = kLarge - size_t(aligned - start)) munmap(aligned + length, tail);
    madvise(aligned, length, MADV_HUGEPAGE);  // a request: without it the pages are small
    data_ = aligned;
    // The destructor must unmap this rounded length, not size_; non-zero also tells it not to use
    // delete[].
    mapped_ = length;
    return;
  }
#endif
  data_ = new uint8_t[size ? size : 1]();
}

LargeBlock::~LargeBlock() {
#if defined(ORV_LARGE_PAGES)
  if (mapped_ != 0) {
    munmap(data_, mapped_);
    return;
  }
#endif
  delete[] data_;
}

void MemorySource::ReadAt(uint64_t offset, void* buffer, size_t size) {
  // Compared by subtraction because offset + size could wrap; the first test keeps size_ - offset
  // from going below zero.
  if (offset > size_ || size > size_ - offset) Fail("unexpected end of archive");
  std::memcpy(buffer, data_ + offset, size);
}

FileSource::FileSource(const std::string& path) {
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_) Fail("cannot open archive " + path);
#ifdef _WIN32
  if (_fseeki64(file_, 0, SEEK_END) != 0) Fail("cannot read archive " + path);
  long long size = _ftelli64(file_);
#else
  if (fseeko(file_, 0, SEEK_END) != 0) Fail("cannot read archive " + path);
  long long size = ftello(file_);
#endif
  if (size < 0) Fail("cannot read archive " + path);
  size_ = uint64_t(size);
  std::setvbuf(file_, nullptr, _IONBF, 0);
}

FileSource::~FileSource() {
  if (file_) std::fclose(file_);
}

void FileSource::ReadAt(uint64_t offset, void* buffer, size_t size) {
  if (offset > size_ || size > size_ - offset) Fail("unexpected end of archive");
  if (size == 0) return;
  // Consecutive reads skip the seek. The initial UINT64_MAX matches no valid offset, so the first
  // read seeks away from the end, where the constructor left the file.
  if (position_ != offset) {
#ifdef _WIN32
    int rc = _fseeki64(file_, (long long)offset, SEEK_SET);
#else
    int rc = fseeko(file_, (off_t)offset, SEEK_SET);
#endif
    if (rc != 0) Fail("cannot read archive");
  }
  size_t got = std::fread(buffer, 1, size, file_);
  if (got != size) {
    // After a short read the file's real position is unknown, so the next read has to seek.
    position_ = UINT64_MAX;
    Fail("cannot read archive");
  }
  position_ = offset + size;
}

size_t PackStream::Read(uint8_t* buffer, size_t size) {
  if (size > left_) size = size_t(left_);
  if (size == 0) return 0;
  source_.ReadAt(offset_, buffer, size);
  // Advanced only once ReadAt has succeeded; an exception leaves the range as it was.
  offset_ += size;
  left_ -= size;
  return size;
}

size_t ReadFull(InStream& stream, uint8_t* buffer, size_t size) {
  size_t done = 0;
  while (done < size) {
    size_t n = stream.Read(buffer + done, size - done);
    if (n == 0) break;
    done += n;
  }
  return done;
}

// May move the data, so pointers taken from `pos` earlier are stale afterwards.
void InputBuffer::Fill(size_t want) {
  uint8_t* base = data_.data();
  if (!pos) pos = end = base;
  size_t have = size_t(end - pos);
  if (have >= want || eof) return;
  if (pos != base) {
    std::memmove(base, pos, have);
    pos = base;
    end = base + have;
  }
  while (!eof && have < want) {
    // Asks for all the free room, not just `want`, to keep calls few.
    size_t n = in_.Read(base + have, capacity_ - have);
    if (n == 0) eof = true;
    have += n;
  }
  end = base + have;
  // Clears old bytes behind the new end; data_ has kPad bytes beyond the capacity, so this fits
  // even when full.
  std::memset(base + have, 0, kPad);
}

uint8_t InputBuffer::Byte() {
  if (pos == end || !pos) {
    Fill(capacity_);
    if (pos == end) Fail("unexpected end of packed data");
  }
  return *pos++;
}

}  // namespace orv
