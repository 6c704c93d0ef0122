// SHA-256 (FIPS 180-4) of bytes and of whole files, for the integrity line of web media.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "base/byte_source.hpp"

namespace setup {

class Sha256 {
 public:
  Sha256();
  void Update(const void* data, size_t size);
  // The digest; the object is spent afterwards.
  std::array<uint8_t, 32> Final();
  // The digest as 64 lower-case hex digits; the object is spent afterwards.
  std::string FinalHex();

 private:
  void Blocks(const uint8_t* blocks, size_t count);
  std::array<uint32_t, 8> state_;
  std::array<uint8_t, 64> buffer_{};
  size_t buffered_ = 0;
  uint64_t length_ = 0;
};

// The two block functions behind Sha256, open for the test that compares them.
namespace sha256_detail {
void PortableBlocks(uint32_t* state, const uint8_t* blocks, size_t count);
// The processor's SHA instructions (x86 and x64); false, doing nothing, where they are not
// built in.
bool HardwareBlocks(uint32_t* state, const uint8_t* blocks, size_t count);
// Whether this processor has them.
bool HardwareAvailable();
}  // namespace sha256_detail

// The digest as 64 lower-case hex digits.
std::string Sha256Hex(std::string_view bytes);
// The digest of everything a source holds, read in 1 MiB pieces; `progress` (optional) gets
// the bytes read so far and the total and may return false to stop, which gives "".
// "" also when the source cannot be read to its end.
std::string Sha256Hex(const ByteSource& source,
                      const std::function<bool(uint64_t done, uint64_t total)>& progress = nullptr);

// The expected digest of an integrity line: exactly "sha256:" followed by 64 hex digits
// (either case), given back in lower case; "" for any other text.
std::string ParseSha256Line(std::string_view line);

}  // namespace setup
