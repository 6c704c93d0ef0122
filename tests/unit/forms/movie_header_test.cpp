/*
 * Builds movie headers bit by bit and checks the frame size read from them, first from bytes in
 * memory and then from files. The size is the rectangle's Xmax and Ymax in whole pixels, at 20
 * units a pixel. Headers under 25 bytes, compressed movies, missing files and folders must give no
 * size at all.
 */
#include "forms/movie_header.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "dialogs/movie_content.hpp"
#include "host_file_system.hpp"

namespace setup::forms {
namespace {

// A movie header: signature, version, length, and the rectangle packed with `nbits` bits a
// field, most significant bit first; filled up with 0xFF bytes after the rectangle's last
// byte, or cut, to `size` bytes.
std::string Header(const char* signature, unsigned nbits, std::vector<uint32_t> rect, size_t size = 25) {
  // The length 4 is passed because the field has zero bytes, at which a C string would end. The
  // field does not follow size.
  std::string bytes = std::string(signature, 3) + "\x06" + std::string("\x40\x00\x00\x00", 4);
  std::vector<bool> bits;
  // Appends the low n bits of v, highest first; with n = 0 the loop adds nothing.
  auto put = [&](uint32_t v, unsigned n) {
    for (unsigned k = n; k-- > 0;) bits.push_back((v >> k) & 1u);
  };
  // Five bits hold a width of at most 31. Then 5 + 4 * 31 = 129 bits fill 17 bytes, which with the
  // 8 before them make 25, so the default size just holds the widest rectangle.
  put(nbits, 5);
  for (uint32_t v : rect) put(v, nbits);
  while (bits.size() % 8) bits.push_back(false);
  for (size_t k = 0; k < bits.size(); k += 8) {
    uint8_t byte = 0;
    for (size_t b = 0; b < 8; ++b) byte = static_cast<uint8_t>((byte << 1) | bits[k + b]);
    bytes += static_cast<char>(byte);
  }
  bytes.resize(size, '\xFF');  // what follows the rectangle must not leak into it
  return bytes;
}

// The rectangle is given as Xmin, Xmax, Ymin, Ymax. 11019 / 20 is 550.95 and gives 550. The 31-bit
// row has the top bit of its field set and still expects a positive width, so fields are read
// without a sign.
TEST(MovieHeader, FrameSizeIsXmaxAndYmaxInWholePixels) {
  struct Case {
    const char* what;
    std::string header;
    std::optional<MovieFrameSize> size;
  } cases[] = {
      {"550 x 400", Header("FWS", 15, {0, 11000, 0, 8000}), MovieFrameSize{550, 400}},
      {"twips cut down to whole pixels", Header("FWS", 15, {0, 11019, 0, 8039}), MovieFrameSize{550, 401}},
      {"Xmin and Ymin do not count", Header("FWS", 15, {2000, 11000, 4000, 8000}), MovieFrameSize{550, 400}},
      {"the widest fields: 31 bits", Header("FWS", 31, {0, 0x7FFFFFFF, 0, 20 * 3}),
       MovieFrameSize{0x7FFFFFFF / 20, 3}},
      {"no bits: an empty rectangle", Header("FWS", 0, {0, 0, 0, 0}), MovieFrameSize{0, 0}},
      {"a few bits", Header("FWS", 4, {0, 15, 0, 9}), MovieFrameSize{0, 0}},
      {"longer than the header", Header("FWS", 15, {0, 6400, 0, 4800}, 4096), MovieFrameSize{320, 240}},
      // The signature is not checked beyond the compressed kinds.
      {"unknown signature read as it stands", Header("ABC", 15, {0, 11000, 0, 8000}), MovieFrameSize{550, 400}},
      {"24 bytes: too short", Header("FWS", 15, {0, 11000, 0, 8000}, 24), std::nullopt},
      {"empty", "", std::nullopt},
      {"zlib-compressed", Header("CWS", 15, {0, 11000, 0, 8000}), std::nullopt},
      {"LZMA-compressed", Header("ZWS", 15, {0, 11000, 0, 8000}), std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto size = MovieFrameSizeOf(c.header);
    // Once both agree on having a value, *c.size can be read wherever size is set.
    ASSERT_EQ(size.has_value(), c.size.has_value());
    if (size) EXPECT_EQ(*size, *c.size) << size->width << " x " << size->height;
  }
}

TEST(MovieHeader, ReadsTheFileOrSaysItCannot) {
  testing::HostFileSystem files;
  files.MakeFile("C:\\movie.swf", Header("FWS", 15, {0, 11000, 0, 8000}, 300));
  files.MakeFile("C:\\short.swf", Header("FWS", 15, {0, 11000, 0, 8000}, 20));
  files.MakeFile("C:\\packed.swf", Header("CWS", 15, {0, 11000, 0, 8000}, 300));
  // Without the folder the last check would only repeat the missing file.
  ASSERT_TRUE(files.CreateFolder("C:\\folder.swf"));

  EXPECT_EQ(dialogs::ReadMovieFrameSize(files, "C:\\movie.swf"), (MovieFrameSize{550, 400}));
  EXPECT_EQ(dialogs::ReadMovieFrameSize(files, "C:\\short.swf"), std::nullopt);
  EXPECT_EQ(dialogs::ReadMovieFrameSize(files, "C:\\packed.swf"), std::nullopt);
  EXPECT_EQ(dialogs::ReadMovieFrameSize(files, "C:\\missing.swf"), std::nullopt);
  EXPECT_EQ(dialogs::ReadMovieFrameSize(files, "C:\\folder.swf"), std::nullopt);
}

}  // namespace
}  // namespace setup::forms
