// BCJ (x86), ARM64 and Delta: the first byte picks the filter and its property.
#include "filters.hpp"
#include "orv_fuzz_common.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  auto in = std::make_unique<orv::fuzz::MemoryStream>(data + 2, size - 2);
  try {
    std::unique_ptr<orv::InStream> s;
    switch (data[0] % 3) {
      case 0: s = std::make_unique<orv::BcjX86Filter>(std::move(in)); break;
      case 1: s = std::make_unique<orv::Arm64Filter>(std::move(in), std::vector<uint8_t>{}); break;
      default: s = std::make_unique<orv::DeltaFilter>(std::move(in), std::vector<uint8_t>{data[1]}); break;
    }
    orv::fuzz::Drain(*s);
  } catch (const orv::ArchiveError&) {
  }
  return 0;
}
