/*
 * Computes SHA-256 digests incrementally and reads digest lines. Update gathers input into 64-byte
 * blocks and hands them to Blocks, which picks the processor's SHA instructions or the portable
 * code at run time; both advance the same eight state words. Final pads through Update and writes
 * the state out, so it comes after all the data. The Sha256Hex functions run that sequence over a
 * buffer or a ByteSource, and ParseSha256Line yields the same lower-case form as FinalHex.
 */
#include "base/sha256.hpp"

#include <algorithm>
#include <vector>

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#include <immintrin.h>
#define SETUP_SHA256_X86 1
#endif

namespace setup {

namespace {

// Order matters to both block functions: the portable one reads entry i in round i, the hardware
// one loads four neighbours at a time.
constexpr uint32_t kRound[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must stay within 1..31, since a shift by 32 is undefined.
inline uint32_t Rotr(uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

std::string Hex(const std::array<uint8_t, 32>& digest) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (uint8_t b : digest) {
    out += digits[b >> 4];
    out += digits[b & 15];
  }
  return out;
}

}  // namespace

std::string Sha256::FinalHex() { return Hex(Final()); }

Sha256::Sha256()
    : state_{0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19} {}

// Folds count whole blocks into state; p must have count * 64 readable bytes, and a count of 0
// changes nothing.
void sha256_detail::PortableBlocks(uint32_t* state, const uint8_t* p, size_t count) {
  for (; count; --count, p += 64) {
    uint32_t w[64];
    for (int i = 0; i < 16; ++i)
      w[i] = uint32_t(p[4 * i]) << 24 | uint32_t(p[4 * i + 1]) << 16 | uint32_t(p[4 * i + 2]) << 8 | p[4 * i + 3];
    // Each new word depends on words 2, 7, 15 and 16 places back, so the schedule is filled in
    // ascending order.
    for (int i = 16; i < 64; ++i) {
      const uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
      const uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
      w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3];
    uint32_t e = state[4], f = state[5], g = state[6], h = state[7];
    for (int i = 0; i < 64; ++i) {
      const uint32_t t1 = h + (Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25)) + ((e & f) ^ (~e & g)) + kRound[i] + w[i];
      const uint32_t t2 = (Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22)) + ((a & b) ^ (a & c) ^ (b & c));
      h = g;
      g = f;
      f = e;
      e = d + t1;
      d = c;
      c = b;
      b = a;
      a = t1 + t2;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
    state[5] += f;
    state[6] += g;
    state[7] += h;
  }
}

#ifdef SETUP_SHA256_X86
// The processor's SHA extensions: two rounds per instruction, the message schedule in four.
__attribute__((target("sha,sse4.1,ssse3"))) bool sha256_detail::HardwareBlocks(uint32_t* state, const uint8_t* p,
                                                                                  size_t count) {
  // Reverses the bytes within each 32-bit lane, because message words are big-endian and the
  // processor is little-endian.
  const __m128i byte_swap = _mm_set_epi64x(0x0c0d0e0f08090a0bULL, 0x0405060700010203ULL);
  // The instructions keep the state as ABEF and CDGH.
  __m128i dcba = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state));
  __m128i hgfe = _mm_loadu_si128(reinterpret_cast<const __m128i*>(state + 4));
  // The names list lanes from high to low. Swapping neighbours here and reversing the other half
  // lets the align and blend below join AB with EF and CD with GH.
  const __m128i cdab = _mm_shuffle_epi32(dcba, 0xB1);
  const __m128i efgh = _mm_shuffle_epi32(hgfe, 0x1B);
  __m128i abef = _mm_alignr_epi8(cdab, efgh, 8);
  __m128i cdgh = _mm_blend_epi16(efgh, cdab, 0xF0);
  for (; count; --count, p += 64) {
    const __m128i abef_before = abef, cdgh_before = cdgh;
    __m128i w[4];
    for (int i = 0; i < 4; ++i)
      w[i] = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i)), byte_swap);
#pragma GCC unroll 16
    for (int g = 0; g < 16; ++g) {
      const __m128i wk = _mm_add_epi32(w[g & 3], _mm_loadu_si128(reinterpret_cast<const __m128i*>(kRound + 4 * g)));
      // Two rounds yield a new ABEF while the old ABEF becomes the new CDGH, so the variables
      // trade roles here and trade back in the next instruction. The 0x0E shuffle brings the upper
      // two sums into the low half, where the instruction reads them.
      cdgh = _mm_sha256rnds2_epu32(cdgh, abef, wk);
      abef = _mm_sha256rnds2_epu32(abef, cdgh, _mm_shuffle_epi32(wk, 0x0E));
      // w is a ring of four groups. At g = 0, words 16..19 replace words 0..3, already used above;
      // the align supplies words 9..12, the ones seven places back. The last four groups need no
      // further words.
      if (g < 12) {
        // Words 4g+16 .. 4g+19 from the four groups before them.
        const __m128i next = _mm_add_epi32(_mm_sha256msg1_epu32(w[g & 3], w[(g + 1) & 3]),
                                           _mm_alignr_epi8(w[(g + 3) & 3], w[(g + 2) & 3], 4));
        w[g & 3] = _mm_sha256msg2_epu32(next, w[(g + 3) & 3]);
      }
    }
    abef = _mm_add_epi32(abef, abef_before);
    cdgh = _mm_add_epi32(cdgh, cdgh_before);
  }
  // Undoes the initial regrouping so state is again stored as a..h, the order Final and the
  // portable code expect.
  const __m128i feba = _mm_shuffle_epi32(abef, 0x1B);
  const __m128i dchg = _mm_shuffle_epi32(cdgh, 0xB1);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state), _mm_blend_epi16(feba, dchg, 0xF0));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(state + 4), _mm_alignr_epi8(dchg, feba, 8));
  return true;
}

// The processor is asked once and the answer kept. A processor lacking either CPUID leaf counts as
// having no support.
bool sha256_detail::HardwareAvailable() {
  static const bool available = [] {
    unsigned a = 0, b = 0, c = 0, d = 0;
    if (!__get_cpuid(1, &a, &b, &c, &d)) return false;
    const bool sse = (c & bit_SSSE3) && (c & bit_SSE4_1);
    if (!__get_cpuid_count(7, 0, &a, &b, &c, &d)) return false;
    return sse && (b & (1u << 29)) != 0;  // SHA
  }();
  return available;
}
#else
bool sha256_detail::HardwareBlocks(uint32_t*, const uint8_t*, size_t) { return false; }
bool sha256_detail::HardwareAvailable() { return false; }
#endif

// The availability check must come first: executing these instructions on a processor without them
// would fault.
void Sha256::Blocks(const uint8_t* p, size_t count) {
  if (sha256_detail::HardwareAvailable())
    sha256_detail::HardwareBlocks(state_.data(), p, count);
  else
    sha256_detail::PortableBlocks(state_.data(), p, count);
}

// Between calls buffer_ holds fewer than 64 bytes. With 60 buffered and 100 arriving, 4 complete
// the old block, 64 are hashed straight from the input and 32 are kept.
void Sha256::Update(const void* data, size_t size) {
  const auto* p = static_cast<const uint8_t*>(data);
  length_ += size;
  if (buffered_) {
    while (size && buffered_ < 64) {
      buffer_[buffered_++] = *p++;
      --size;
    }
    // The input ran out before the block was full, so nothing is hashed yet.
    if (buffered_ < 64) return;
    Blocks(buffer_.data(), 1);
    buffered_ = 0;
  }
  const size_t whole = size / 64;
  if (whole) Blocks(p, whole);
  p += whole * 64;
  size -= whole * 64;
  for (; size; --size) buffer_[buffered_++] = *p++;
}

std::array<uint8_t, 32> Sha256::Final() {
  // Taken before padding, because the Update calls below also add to length_.
  const uint64_t bits = length_ * 8;
  const uint8_t pad = 0x80;
  // The marker, zeros up to byte 56 and the 8-byte length end exactly on a block boundary. A
  // 3-byte message takes 52 zeros; with 56 or more bytes buffered, the zeros run on into another
  // block. The state is not reset, so call Final once per message.
  Update(&pad, 1);
  const uint8_t zero = 0;
  while (buffered_ != 56) Update(&zero, 1);
  uint8_t tail[8];
  for (int i = 0; i < 8; ++i) tail[i] = uint8_t(bits >> (56 - 8 * i));
  Update(tail, 8);
  std::array<uint8_t, 32> digest;
  for (int i = 0; i < 8; ++i)
    for (int k = 0; k < 4; ++k) digest[4 * i + k] = uint8_t(state_[i] >> (24 - 8 * k));
  return digest;
}

std::string Sha256Hex(std::string_view bytes) {
  Sha256 hash;
  hash.Update(bytes.data(), bytes.size());
  return hash.FinalHex();
}

// Reads pieces of at most 1 MiB, so memory use does not grow with the source. A failed read gives
// "", as does progress returning false, even after the last piece. An empty source gives the
// digest of no bytes without calling progress.
std::string Sha256Hex(const ByteSource& source, const std::function<bool(uint64_t, uint64_t)>& progress) {
  Sha256 hash;
  std::vector<uint8_t> piece(1 << 20);
  const uint64_t total = source.Size();
  for (uint64_t done = 0; done < total;) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(piece.size(), total - done));
    if (!source.ReadAt(done, piece.data(), n)) return "";
    hash.Update(piece.data(), n);
    done += n;
    if (progress && !progress(done, total)) return "";
  }
  return hash.FinalHex();
}

// The line must be exactly 71 characters, with the prefix in lower case; surrounding blanks or a
// line end give "". Upper-case digits are lowered, so results compare directly with Sha256Hex.
std::string ParseSha256Line(std::string_view line) {
  constexpr std::string_view kPrefix = "sha256:";
  if (line.size() != kPrefix.size() + 64 || line.substr(0, kPrefix.size()) != kPrefix) return "";
  std::string digest;
  for (char c : line.substr(kPrefix.size())) {
    if (c >= '0' && c <= '9') digest += c;
    else if (c >= 'a' && c <= 'f') digest += c;
    else if (c >= 'A' && c <= 'F') digest += char(c - 'A' + 'a');
    else return "";
  }
  return digest;
}

}  // namespace setup
