// Shared basics of the 7-Zip reader: the error type, limits and little-endian helpers.
#pragma once
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace orv {

// Every failure inside the reader (damaged data, unsupported method, refused path, write
// failure, cancel) is raised as ArchiveError and caught at the extraction entry points.
class ArchiveError : public std::runtime_error {
 public:
  explicit ArchiveError(const std::string& what) : std::runtime_error(what) {}
};

[[noreturn]] inline void Fail(const std::string& what) { throw ArchiveError(what); }

// Upper bounds that keep a hostile archive from exhausting a 32-bit process.
struct Limits {
  uint32_t max_dictionary = 1u << 30;             // LZMA/LZMA2 window per coder
  uint64_t max_header = 64ull << 20;              // stored (possibly packed) header
  uint64_t max_unpacked_header = 256ull << 20;    // header after unpacking
  // Threads for an LZMA2 stream cut into blocks (0: one per core; 1: decode sequentially),
  // and the memory they may hold at once: one block per thread plus the one being read.
  unsigned threads = 0;
  uint64_t parallel_memory = sizeof(void*) == 4 ? (128ull << 20) : (512ull << 20);
};

inline uint16_t Get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t Get32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline uint64_t Get64(const uint8_t* p) { return uint64_t(Get32(p)) | (uint64_t(Get32(p + 4)) << 32); }

}  // namespace orv
