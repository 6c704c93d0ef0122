// The in-place filters: the first byte picks the filter and its property. For the branch
// converters, the input is also converted in two calls split where data[1] says, as a
// stream hands it over, and must come out as in one call.
#include <cstdlib>
#include <cstring>

#include "filters.hpp"
#include "orv_fuzz_common.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const unsigned pick = data[0] % 9;
  if (pick >= 3) {
    const orv::Branch kind = orv::Branch(pick - 3);
    const uint32_t pc = uint32_t(data[0] >> 4) << 4;
    std::vector<uint8_t> whole(data + 2, data + size), split = whole;
    size_t done = orv::BranchDecode(kind, whole.data(), whole.size(), pc);
    if (done > whole.size()) std::abort();
    // The first call sees a prefix; the unconverted rest of it is handed over again.
    size_t cut = std::min<size_t>(split.size(), size_t(data[1]) * 3);
    size_t first = orv::BranchDecode(kind, split.data(), cut, pc);
    if (first > cut) std::abort();
    size_t second = orv::BranchDecode(kind, split.data() + first, split.size() - first, pc + uint32_t(first));
    // The bytes after the converted part pass unchanged at the end of a stream.
    if (first + second != done || std::memcmp(whole.data(), split.data(), done) != 0) std::abort();
  }
  auto in = std::make_unique<orv::fuzz::MemoryStream>(data + 2, size - 2);
  try {
    std::unique_ptr<orv::InStream> s;
    switch (pick) {
      case 0: s = std::make_unique<orv::BcjX86Filter>(std::move(in)); break;
      case 1: s = std::make_unique<orv::Arm64Filter>(std::move(in), std::vector<uint8_t>{}); break;
      case 2: s = std::make_unique<orv::DeltaFilter>(std::move(in), std::vector<uint8_t>{data[1]}); break;
      default: s = std::make_unique<orv::BranchFilter>(std::move(in), orv::Branch(pick - 3), std::vector<uint8_t>{}); break;
    }
    orv::fuzz::Drain(*s);
  } catch (const orv::ArchiveError&) {
  }
  return 0;
}
