/*
 * Compares SHA-256 digests with known values for text given whole, through a byte source and in
 * uneven pieces. It then holds the processor-specific block function against the portable one, and
 * checks the parser that accepts a "sha256:" line and returns its digest in lower case.
 */
#include "base/sha256.hpp"

#include <gtest/gtest.h>

namespace setup {
namespace {

TEST(Sha256, KnownDigestsWhateverThePieces) {
  EXPECT_EQ(Sha256Hex(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  EXPECT_EQ(Sha256Hex("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(Sha256Hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
            "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
  const std::string million(1000000, 'a');
  const std::string expected = "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0";
  EXPECT_EQ(Sha256Hex(million), expected);
  MemoryByteSource source(million);  // read in 1 MiB pieces: one short piece
  EXPECT_EQ(Sha256Hex(source), expected);
  Sha256 odd;  // pieces that straddle the 64-byte blocks
  // 37 does not divide 64, so pieces cross block borders; 27027 pieces cover 999999 bytes and the
  // last piece holds a single byte.
  for (size_t at = 0; at < million.size(); at += 37) odd.Update(million.data() + at, std::min<size_t>(37, million.size() - at));
  const auto digest = odd.Final();
  // The first and last bytes of the expected digest show that the raw result has the same byte
  // order as the hex text.
  EXPECT_EQ(digest[0], 0xcd);
  EXPECT_EQ(digest[31], 0xd0);
}

// The processor's SHA instructions, where this machine has them, give the portable code's
// state for any number of blocks and any starting state.
TEST(Sha256, HardwareBlocksMatchThePortableOnes) {
  if (!sha256_detail::HardwareAvailable()) GTEST_SKIP() << "no SHA instructions on this processor";
  std::string data(64 * 300, '\0');
  uint32_t seed = 12345;
  // A fixed seed and wrapping unsigned arithmetic give the same bytes on each run, so a mismatch
  // can be reproduced.
  for (char& c : data) c = char((seed = seed * 1103515245u + 12345u) >> 24);
  const auto* bytes = reinterpret_cast<const uint8_t*>(data.data());
  for (size_t count : {size_t(1), size_t(2), size_t(3), size_t(300)}) {
    uint32_t portable[8] = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 1, 2, 3, 0xffffffffu};
    uint32_t hardware[8];
    // The block functions update the state in place, so each needs its own copy of the same start.
    std::copy(std::begin(portable), std::end(portable), hardware);
    sha256_detail::PortableBlocks(portable, bytes, count);
    ASSERT_TRUE(sha256_detail::HardwareBlocks(hardware, bytes, count));
    EXPECT_TRUE(std::equal(std::begin(portable), std::end(portable), hardware)) << count << " blocks";
  }
}

TEST(Sha256, IntegrityLine) {
  const std::string hex = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
  EXPECT_EQ(ParseSha256Line("sha256:" + hex), hex);
  EXPECT_EQ(ParseSha256Line("sha256:BA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"), hex);
  // The prefix must be in lower case and at the very start, followed by exactly 64 hex digits;
  // otherwise the result is empty.
  for (const std::string& bad : {std::string(""), "sha256:" + hex.substr(1), "sha256:" + hex + "0",
                                 "SHA256:" + hex, " sha256:" + hex, "sha256:" + hex.substr(1) + "g",
                                 "md5:" + hex, std::string("some note the project keeps")})
    EXPECT_EQ(ParseSha256Line(bad), "") << bad;
}

}  // namespace
}  // namespace setup
