// PPMd: data[0] the order, data[1] the model size (2 KiB shifted left by 0..7, so small
// models restart often), data[2..3] the output size (kept small for speed; data[4] is
// unused), then the range-coded stream.
#include "orv_fuzz_common.hpp"
#include "ppmd_decoder.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 5) return 0;
  uint32_t memory = (1u << 11) << (data[1] % 8);
  std::vector<uint8_t> props{data[0], uint8_t(memory), uint8_t(memory >> 8), uint8_t(memory >> 16),
                             uint8_t(memory >> 24)};
  uint64_t out = data[2] | (data[3] << 8);
  try {
    orv::PpmdStream s(std::make_unique<orv::fuzz::MemoryStream>(data + 5, size - 5), props, out,
                      orv::fuzz::FuzzLimits());
    orv::fuzz::Drain(s);
  } catch (const orv::ArchiveError&) {
  }
  return 0;
}
