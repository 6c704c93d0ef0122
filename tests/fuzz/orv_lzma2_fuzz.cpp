// The LZMA2 decoder: 1 property byte, 3 bytes of output size, then the chunks.
#include "lzma_decoder.hpp"
#include "orv_fuzz_common.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  std::vector<uint8_t> props(data, data + 1);
  uint64_t out = data[1] | (data[2] << 8) | (uint64_t(data[3] & 0x3F) << 16);
  try {
    orv::Lzma2Stream s(std::make_unique<orv::fuzz::MemoryStream>(data + 4, size - 4), props, out, orv::fuzz::FuzzLimits());
    orv::fuzz::Drain(s);
  } catch (const orv::ArchiveError&) {
  }
  return 0;
}
