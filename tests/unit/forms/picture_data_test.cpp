/*
 * Checks how picture data is split into an optional class name, an optional byte count and the
 * image file, and how the format is told from the file's own bytes. Small builders put the pieces
 * together; one table holds data that must split, the other damaged data that must fail with a
 * fitting message.
 */
#include "forms/picture_data.hpp"

#include <gtest/gtest.h>

#include <cstdint>

namespace setup::forms {
namespace {

// Low byte first: 1000 is 0x3E8 and gives E8 03 00 00. The braces make a string of exactly four
// characters, zeros included.
std::string Le32(uint32_t n) {
  return std::string{static_cast<char>(n & 0xFF), static_cast<char>((n >> 8) & 0xFF),
                     static_cast<char>((n >> 16) & 0xFF), static_cast<char>(n >> 24)};
}
// One length byte, then the characters, so s may have at most 255 of them.
std::string ShortString(const std::string& s) { return std::string(1, static_cast<char>(s.size())) + s; }

const std::string kBmp = std::string("BM") + std::string(60, '\x01');
const std::string kJpeg = std::string("\xFF\xD8\xFF\xE0", 4) + "JFIF";
const std::string kGif = "GIF89a" + std::string(10, '\0');
// The length is given because the data starts with a zero byte, which would end a C string at
// once.
const std::string kIcon = std::string("\0\0\1\0\1\0", 6) + std::string(16, '\0');

TEST(PictureData, SplitsClassNameCountAndFile) {
  struct Case {
    const char* what;
    std::string data;
    bool with_class;
    std::string class_name;
    PictureFormat format;
    std::string file;
  } cases[] = {
      {"bitmap with its count", ShortString("TBitmap") + Le32(kBmp.size()) + kBmp, true, "TBitmap",
       PictureFormat::Bitmap, kBmp},
      {"JPEG with its count", ShortString("TJPEGImage") + Le32(kJpeg.size()) + kJpeg, true, "TJPEGImage",
       PictureFormat::Jpeg, kJpeg},
      {"icon without a count", ShortString("TIcon") + kIcon, true, "TIcon", PictureFormat::Icon, kIcon},
      {"GIF with its count", ShortString("TGIFImage") + Le32(kGif.size()) + kGif, true, "TGIFImage",
       PictureFormat::Gif, kGif},
      {"glyph: bitmap data alone", Le32(kBmp.size()) + kBmp, false, "", PictureFormat::Bitmap, kBmp},
      // Bytes after the counted file are not part of it.
      {"count shorter than the rest", Le32(kJpeg.size()) + kJpeg + "trailing", false, "", PictureFormat::Jpeg,
       kJpeg},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto split = SplitPictureData(c.data, c.with_class, error);
    ASSERT_TRUE(split) << c.what << ": " << error;
    EXPECT_EQ(split->class_name, c.class_name) << c.what;
    EXPECT_EQ(split->format, c.format) << c.what;
    EXPECT_EQ(split->file, c.file) << c.what;
  }
}

// Each row breaks one step of the split: \x20 announces 32 name characters where 4 follow, and the
// count 1000 stands before 62 bytes.
TEST(PictureData, DamagedDataFailsWithAReason) {
  struct Case {
    const char* what;
    std::string data;
    bool with_class;
    const char* message;
  } cases[] = {
      {"empty", "", true, "empty"},
      {"name longer than the data", std::string("\x20TBit", 5), true, "cut short"},
      {"zero-length name", std::string("\0BM", 3), true, "cut short"},
      {"count beyond the data", ShortString("TBitmap") + Le32(1000) + kBmp, true, "larger than"},
      {"unknown file", ShortString("TBitmap") + Le32(8) + "NOTAPICT", true, "no bitmap"},
      {"glyph too short for a count", "BM", false, "no bitmap"},
  };
  for (const Case& c : cases) {
    // Fresh for each row, so a message left by the row before cannot pass for this one.
    std::string error;
    EXPECT_FALSE(SplitPictureData(c.data, c.with_class, error)) << c.what;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
  }
}

}  // namespace
}  // namespace setup::forms
