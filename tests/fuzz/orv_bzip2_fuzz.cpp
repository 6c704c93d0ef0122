// BZip2 on one thread: data[0..2] the output size, then the stream (the several-thread
// path is in orv_parallel_fuzz).
#include "bzip2_decoder.hpp"
#include "orv_fuzz_common.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 3) return 0;
  uint64_t out = data[0] | (data[1] << 8) | (uint64_t(data[2] & 0x3F) << 16);
  orv::Limits limits = orv::fuzz::FuzzLimits();
  limits.threads = 1;
  try {
    orv::BZip2Stream s(std::make_unique<orv::fuzz::MemoryStream>(data + 3, size - 3), out, limits);
    orv::fuzz::Drain(s);
  } catch (const orv::ArchiveError&) {
  }
  return 0;
}
