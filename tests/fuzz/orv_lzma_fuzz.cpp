// The LZMA decoder: 5 property bytes, 3 bytes of output size, then the packed data.
#include "lzma_decoder.hpp"
#include "orv_fuzz_common.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 8) return 0;
  std::vector<uint8_t> props(data, data + 5);
  uint64_t out = data[5] | (data[6] << 8) | (uint64_t(data[7] & 0x3F) << 16);
  try {
    orv::LzmaStream s(std::make_unique<orv::fuzz::MemoryStream>(data + 8, size - 8), props, out, orv::fuzz::FuzzLimits());
    orv::fuzz::Drain(s);
  } catch (const orv::ArchiveError&) {
  }
  return 0;
}
