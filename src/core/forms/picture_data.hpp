// The picture data a form stores for an image or a button glyph, split into the graphic's
// class and the picture file inside it. A picture property ("Picture.Data") stores the
// graphic class name as a short string (a length byte, then the name) followed by that
// class's own data; a bitmap property ("Glyph.Data") stores the bitmap's data alone. A
// class's data is the picture file itself, or a 32-bit little-endian byte count followed by
// the file (bitmaps, JPEG images and most others write the count first).
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace setup::forms {

enum class PictureFormat { Bitmap, Jpeg, Gif, Png, Icon, Metafile, EnhancedMetafile };

struct PictureData {
  std::string class_name;  // "TBitmap", "TJPEGImage", ...; "" for a bitmap property
  PictureFormat format = PictureFormat::Bitmap;
  std::string_view file;   // the picture file's bytes, a view into the stored data
};

// Splits stored picture data; `with_class_name` is true for a picture property and false for
// a bitmap property. Fails (nullopt, `error` set) when the data is cut short, the count
// claims more than is there, or no known picture file starts where one should.
std::optional<PictureData> SplitPictureData(std::string_view data, bool with_class_name, std::string& error);

// The short name of a format for messages ("bitmap", "JPEG", ...).
const char* PictureFormatName(PictureFormat format);

}  // namespace setup::forms
