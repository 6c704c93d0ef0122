/*
 * Computes a bit-reflected CRC-32 eight bytes per step from tables filled during static
 * initialisation. Crc32Update takes and returns the raw register without inverting it, so data can
 * be fed in pieces by passing each result to the next call.
 */
#include "crc32.hpp"

namespace orv {
namespace {

struct Tables {
  uint32_t t[8][256];
  Tables() {
    for (uint32_t i = 0; i < 256; i++) {
      uint32_t r = i;
      for (int k = 0; k < 8; k++) r = (r >> 1) ^ (0xEDB88320u & (0u - (r & 1)));
      t[0][i] = r;
    }
    // t[k][i] is the effect of byte i followed by k zero bytes, so eight lookups can be XORed
    // together.
    for (uint32_t i = 0; i < 256; i++)
      for (int k = 1; k < 8; k++) t[k][i] = (t[k - 1][i] >> 8) ^ t[0][t[k - 1][i] & 0xFF];
  }
};
const Tables kTables;

}  // namespace

uint32_t Crc32Update(uint32_t crc, const void* data, size_t size) {
  const uint8_t* p = static_cast<const uint8_t*>(data);
  const auto& t = kTables.t;
  for (; size && (reinterpret_cast<uintptr_t>(p) & 7); size--) crc = t[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8);
  for (; size >= 8; size -= 8, p += 8) {
    uint32_t a = crc ^ (uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24));
    uint32_t b = uint32_t(p[4]) | (uint32_t(p[5]) << 8) | (uint32_t(p[6]) << 16) | (uint32_t(p[7]) << 24);
    crc = t[7][a & 0xFF] ^ t[6][(a >> 8) & 0xFF] ^ t[5][(a >> 16) & 0xFF] ^ t[4][a >> 24] ^ t[3][b & 0xFF] ^
          t[2][(b >> 8) & 0xFF] ^ t[1][(b >> 16) & 0xFF] ^ t[0][b >> 24];
  }
  for (; size; size--) crc = t[0][(crc ^ *p++) & 0xFF] ^ (crc >> 8);
  return crc;
}

}  // namespace orv
