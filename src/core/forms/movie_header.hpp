// The frame size of a movie file, from its header: a 3-byte signature, a version byte, the
// 32-bit file length, then the frame rectangle as a bit field counted from the most significant
// bit of its first byte: 5 bits give Nbits, then Xmin, Xmax, Ymin and Ymax, each Nbits bits
// wide, in twips (twenty to a pixel). At most 5 + 4 × 31 bits: 17 bytes from offset 8.
//
// A compressed movie ("CWS": zlib, "ZWS": LZMA) keeps its rectangle inside the packed part,
// so the bytes at offset 8 are no rectangle there: its size counts as unreadable. Any other
// signature is read as it stands.
#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace setup::forms {

// The bytes a frame size needs: signature, version, length and the largest rectangle.
constexpr size_t kMovieHeaderBytes = 25;

struct MovieFrameSize {
  int width = 0;   // Xmax div 20
  int height = 0;  // Ymax div 20
  bool operator==(const MovieFrameSize&) const = default;
};

// The frame size from a movie's first bytes; nullopt when fewer than kMovieHeaderBytes are
// given or the movie is compressed. Bytes after the header are not looked at.
std::optional<MovieFrameSize> MovieFrameSizeOf(std::string_view header);

}  // namespace setup::forms
