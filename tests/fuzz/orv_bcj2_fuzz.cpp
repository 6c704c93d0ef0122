// BCJ2: three 2-byte lengths split the input into main, call, jump and range-coder streams.
#include "filters.hpp"
#include "orv_fuzz_common.hpp"

// Cuts one buffer into the decoder's four inputs and drains the result. An ArchiveError is an
// accepted outcome, while any other exception escapes and fails the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 9) return 0;
  uint64_t out = data[0] | (data[1] << 8) | (uint64_t(data[2]) << 16);
  size_t len[3];
  for (int i = 0; i < 3; i++) len[i] = size_t(data[3 + 2 * i] | (data[4 + 2 * i] << 8));
  const uint8_t* p = data + 9;
  size_t left = size - 9;
  std::vector<std::unique_ptr<orv::InStream>> in;
  for (int i = 0; i < 3; i++) {
    // Lengths are clamped to what remains: with 10 bytes left, lengths 6, 8 and 1 give 6, 4 and 0.
    size_t n = len[i] < left ? len[i] : left;
    in.push_back(std::make_unique<orv::fuzz::MemoryStream>(p, n));
    p += n;
    left -= n;
  }
  in.push_back(std::make_unique<orv::fuzz::MemoryStream>(p, left));
  try {
    orv::Bcj2Stream s(std::move(in), out);
    orv::fuzz::Drain(s);
  } catch (const orv::ArchiveError&) {
  }
  return 0;
}
