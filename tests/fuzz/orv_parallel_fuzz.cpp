// Differential: the same packed stream decoded on one thread and on several must give the
// same bytes, or fail on both. data[0] picks LZMA2 (even) or BZip2 (odd) and, for LZMA2,
// the size below which encoder blocks are joined (so that tiny blocks join as large ones
// do); data[1] the LZMA2 dictionary property; data[2..4] the output size; then the stream.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bzip2_decoder.hpp"
#include "lzma_decoder.hpp"
#include "orv_fuzz_common.hpp"
#include "parallel_lzma2.hpp"

namespace {

struct Outcome {
  bool ok = false;
  std::string bytes;
  std::string error;
};

Outcome Collect(orv::InStream& s, uint64_t expected) {
  Outcome r;
  try {
    uint8_t buf[4096];
    while (size_t n = s.Read(buf, sizeof buf)) {
      r.bytes.append(reinterpret_cast<char*>(buf), n);
      if (r.bytes.size() > expected) orv::Fail("more bytes than declared");
    }
    if (r.bytes.size() != expected) orv::Fail("fewer bytes than declared");
    r.ok = true;
  } catch (const orv::ArchiveError& e) {
    r.error = e.what();
  }
  return r;
}

void Compare(const Outcome& one, const Outcome& many) {
  if (one.ok != many.ok) {
    std::fprintf(stderr, "one thread: %s; several: %s\n", one.ok ? "ok" : one.error.c_str(),
                 many.ok ? "ok" : many.error.c_str());
    std::abort();
  }
  if (one.ok && one.bytes != many.bytes) {
    std::fprintf(stderr, "the threads decoded different bytes\n");
    std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 6) return 0;
  const uint64_t out = data[2] | (data[3] << 8) | (uint64_t(data[4] & 0x3F) << 16);
  const uint8_t* packed = data + 5;
  const size_t packed_size = size - 5;
  orv::Limits limits = orv::fuzz::FuzzLimits();
  if (data[0] & 1) {
    Outcome one, many;
    limits.threads = 1;
    try {
      orv::BZip2Stream s(std::make_unique<orv::fuzz::MemoryStream>(packed, packed_size), out, limits);
      one = Collect(s, out);
    } catch (const orv::ArchiveError& e) {
      one.error = e.what();
    }
    limits.threads = 3;
    try {
      orv::BZip2Stream s(std::make_unique<orv::fuzz::MemoryStream>(packed, packed_size), out, limits);
      many = Collect(s, out);
    } catch (const orv::ArchiveError& e) {
      many.error = e.what();
    }
    Compare(one, many);
    return 0;
  }
  const std::vector<uint8_t> props{data[1]};
  size_t window;
  try {
    window = orv::Lzma2Window(props, out, limits);
  } catch (const orv::ArchiveError&) {
    return 0;  // refused before either path starts
  }
  orv::MemorySource source(packed, packed_size);
  const uint64_t min_block = uint64_t(1) << ((data[0] >> 1) % 21);
  auto blocks = orv::FindLzma2Blocks(source, 0, packed_size, out, min_block);
  if (blocks.size() < 2) return 0;  // the reader would decode it sequentially
  Outcome one, many;
  try {
    orv::Lzma2Stream s(std::make_unique<orv::fuzz::MemoryStream>(packed, packed_size), props, out, limits);
    one = Collect(s, out);
  } catch (const orv::ArchiveError& e) {
    one.error = e.what();
  }
  try {
    orv::ParallelLzma2Stream s(source, 0, blocks, 3, window);
    many = Collect(s, out);
  } catch (const orv::ArchiveError& e) {
    many.error = e.what();
  }
  Compare(one, many);
  return 0;
}
