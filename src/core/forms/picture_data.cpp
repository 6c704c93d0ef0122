#include "forms/picture_data.hpp"

#include <cstdint>
#include <cstring>

namespace setup::forms {

namespace {

bool StartsWith(std::string_view bytes, std::string_view magic) {
  return bytes.size() >= magic.size() && std::memcmp(bytes.data(), magic.data(), magic.size()) == 0;
}

// The format of a picture file from its first bytes.
std::optional<PictureFormat> Sniff(std::string_view file) {
  using namespace std::string_view_literals;
  if (StartsWith(file, "BM"sv) && file.size() >= 14) return PictureFormat::Bitmap;
  if (StartsWith(file, "\xFF\xD8\xFF"sv)) return PictureFormat::Jpeg;
  if (StartsWith(file, "GIF87a"sv) || StartsWith(file, "GIF89a"sv)) return PictureFormat::Gif;
  if (StartsWith(file, "\x89PNG\r\n\x1A\n"sv)) return PictureFormat::Png;
  if (StartsWith(file, "\x00\x00\x01\x00"sv) && file.size() >= 6) return PictureFormat::Icon;
  if (StartsWith(file, "\xD7\xCD\xC6\x9A"sv)) return PictureFormat::Metafile;  // placeable metafile
  if (StartsWith(file, "\x01\x00\x00\x00"sv) && file.size() >= 44 && file.substr(40, 4) == " EMF"sv)
    return PictureFormat::EnhancedMetafile;
  return std::nullopt;
}

uint32_t Le32(std::string_view b) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[0])) | static_cast<uint32_t>(static_cast<uint8_t>(b[1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[2])) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(b[3])) << 24;
}

}  // namespace

const char* PictureFormatName(PictureFormat format) {
  switch (format) {
    case PictureFormat::Bitmap: return "bitmap";
    case PictureFormat::Jpeg: return "JPEG";
    case PictureFormat::Gif: return "GIF";
    case PictureFormat::Png: return "PNG";
    case PictureFormat::Icon: return "icon";
    case PictureFormat::Metafile: return "metafile";
    case PictureFormat::EnhancedMetafile: return "enhanced metafile";
  }
  return "picture";
}

std::optional<PictureData> SplitPictureData(std::string_view data, bool with_class_name, std::string& error) {
  PictureData result;
  std::string_view rest = data;
  if (with_class_name) {
    if (rest.empty()) {
      error = "picture data is empty";
      return std::nullopt;
    }
    const size_t length = static_cast<uint8_t>(rest[0]);
    if (length == 0 || rest.size() < 1 + length) {
      error = "picture data: the graphic class name is cut short";
      return std::nullopt;
    }
    result.class_name = std::string(rest.substr(1, length));
    rest.remove_prefix(1 + length);
  }
  // The file itself, or a byte count and then the file.
  if (auto format = Sniff(rest)) {
    result.format = *format;
    result.file = rest;
    return result;
  }
  if (rest.size() >= 4) {
    const uint32_t count = Le32(rest);
    std::string_view file = rest.substr(4);
    if (count > file.size()) {
      error = "picture data: the byte count " + std::to_string(count) + " is larger than the " +
              std::to_string(file.size()) + " bytes stored";
      return std::nullopt;
    }
    file = file.substr(0, count);
    if (auto format = Sniff(file)) {
      result.format = *format;
      result.file = file;
      return result;
    }
  }
  error = "picture data" + (result.class_name.empty() ? std::string() : " of " + result.class_name) +
          ": no bitmap, JPEG, GIF, PNG, icon or metafile data found";
  return std::nullopt;
}

}  // namespace setup::forms
