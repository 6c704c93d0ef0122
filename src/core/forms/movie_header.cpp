#include "forms/movie_header.hpp"

#include <cstdint>

namespace setup::forms {

namespace {

constexpr size_t kRectangleOffset = 8;
constexpr size_t kRectangleBytes = 17;

// Reads fields of up to 31 bits, most significant bit first, from a fixed run of bytes.
class BitReader {
 public:
  explicit BitReader(std::string_view bytes) : bytes_(bytes) {}
  uint32_t Read(unsigned count) {
    uint32_t value = 0;
    for (unsigned k = 0; k < count; ++k, ++bit_) {
      const auto byte = static_cast<uint8_t>(bytes_[bit_ / 8]);
      value = (value << 1) | ((byte >> (7 - bit_ % 8)) & 1u);
    }
    return value;
  }

 private:
  std::string_view bytes_;
  size_t bit_ = 0;
};

}  // namespace

std::optional<MovieFrameSize> MovieFrameSizeOf(std::string_view header) {
  if (header.size() < kMovieHeaderBytes) return std::nullopt;
  const std::string_view signature = header.substr(0, 3);
  if (signature == "CWS" || signature == "ZWS") return std::nullopt;
  // 5 + 4 × 31 = 129 bits: every field lies inside the 17 bytes.
  BitReader bits(header.substr(kRectangleOffset, kRectangleBytes));
  const unsigned nbits = bits.Read(5);
  bits.Read(nbits);  // Xmin
  const uint32_t xmax = bits.Read(nbits);
  bits.Read(nbits);  // Ymin
  const uint32_t ymax = bits.Read(nbits);
  return MovieFrameSize{static_cast<int>(xmax / 20), static_cast<int>(ymax / 20)};
}

}  // namespace setup::forms
