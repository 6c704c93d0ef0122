// Deflate and Deflate64: data[0] picks the variant (bit 0), data[1..3] the output size.
#include "deflate_decoder.hpp"
#include "orv_fuzz_common.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  uint64_t out = data[1] | (data[2] << 8) | (uint64_t(data[3] & 0x3F) << 16);
  try {
    orv::DeflateStream s(std::make_unique<orv::fuzz::MemoryStream>(data + 4, size - 4), data[0] & 1, out,
                         orv::fuzz::FuzzLimits());
    orv::fuzz::Drain(s);
  } catch (const orv::ArchiveError&) {
  }
  return 0;
}
