#include "project/pe_overlay.hpp"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "base/error.hpp"

namespace setup {

namespace {

constexpr uint16_t kPe32Magic = 0x10b;
constexpr uint16_t kPe32PlusMagic = 0x20b;
constexpr uint32_t kSecurityDirectory = 4;

// The image end and certificate table start from the headers; nullopt-like false when the
// headers make no sense.
bool ReadLayout(const ByteSource& f, uint64_t& image_end, uint64_t& cert_start) {
  const uint64_t size = f.Size();
  uint16_t mz = 0;
  uint32_t pe_offset = 0, signature = 0;
  if (!f.ReadU16(0, mz) || mz != 0x5A4D) return false;  // "MZ"
  if (!f.ReadU32(0x3C, pe_offset) || !f.ReadU32(pe_offset, signature)) return false;
  if (signature != 0x00004550) return false;  // "PE\0\0"

  // Widened to 64 bits before adding, so a PE offset close to 4 GB cannot wrap round to a small
  // position.
  const uint64_t file_header = static_cast<uint64_t>(pe_offset) + 4;
  uint16_t sections = 0, optional_size = 0, magic = 0;
  if (!f.ReadU16(file_header + 2, sections) || !f.ReadU16(file_header + 16, optional_size))
    return false;
  if (sections == 0) return false;
  const uint64_t optional = file_header + 20;
  const uint64_t table = optional + optional_size;
  // With the PE header at 0x80 and an optional header of 0xE0 bytes, the optional header starts at
  // 0x98 and the section table at 0x178; four 40-byte entries end at 0x218.
  if (table + 40ull * sections > size) return false;

  image_end = 0;
  for (uint16_t i = 0; i < sections; ++i) {
    uint32_t raw_size = 0, raw_pointer = 0;
    const uint64_t entry = table + 40ull * i;
    if (!f.ReadU32(entry + 16, raw_size) || !f.ReadU32(entry + 20, raw_pointer)) return false;
    const uint64_t raw_end = static_cast<uint64_t>(raw_pointer) + raw_size;
    if (raw_end > size) return false;
    // Takes the maximum because section entries need not follow the order of their data in the
    // file.
    image_end = std::max(image_end, raw_end);
  }

  // From here the image end is known, so an unreadable or missing certificate entry still counts
  // as success and the overlay runs to the file end.
  cert_start = size;
  if (!f.ReadU16(optional, magic)) return true;
  uint64_t count_at = 0;
  if (magic == kPe32Magic) count_at = optional + 92;
  else if (magic == kPe32PlusMagic) count_at = optional + 108;
  else return true;
  uint32_t dir_count = 0, cert_offset = 0, cert_size = 0;
  // Entries are 8 bytes each after the 4-byte count, which puts this one at optional + 128 for
  // PE32 and optional + 144 for PE32+.
  const uint64_t entry = count_at + 4 + 8ull * kSecurityDirectory;
  if (!f.ReadU32(count_at, dir_count) || dir_count <= kSecurityDirectory) return true;
  // Past the declared optional header these bytes would belong to the section table, so they are
  // not read as a directory entry.
  if (entry + 8 > optional + optional_size) return true;
  if (!f.ReadU32(entry, cert_offset) || !f.ReadU32(entry + 4, cert_size)) return true;
  // The security directory holds a file offset, not an address.
  if (cert_size != 0 && cert_offset >= image_end && cert_offset < size &&
      static_cast<uint64_t>(cert_offset) + cert_size <= size)
    cert_start = cert_offset;
  return true;
}

}  // namespace

OverlayRange FindOverlay(const ByteSource& file) {
  const uint64_t size = file.Size();
  uint64_t image_end = 0, cert_start = 0;
  if (!ReadLayout(file, image_end, cert_start)) return {size, size};
  return {image_end, cert_start};
}

namespace {

// Copies the overlay of an open source to a file that `create` opens; see CopyFileOverlay.
template <typename Create>
bool CopyOverlay(const ByteSource* in, const std::string& source, const std::string& destination, Create create,
                 const std::function<void()>& remove_destination) {
  if (!in) throw Error("Cannot open file \"" + source + "\"");
  const OverlayRange range = FindOverlay(*in);
  if (range.Empty()) return false;

  std::FILE* out = create();
  if (!out) throw Error("Cannot create file \"" + destination + "\"");
  std::vector<char> buffer(64 * 1024);
  uint64_t at = range.begin;
  bool ok = true;
  while (ok && at < range.end) {
    const size_t n = static_cast<size_t>(std::min<uint64_t>(buffer.size(), range.end - at));
    ok = in->ReadAt(at, buffer.data(), n) && std::fwrite(buffer.data(), 1, n, out) == n;
    at += n;
  }
  ok = (std::fclose(out) == 0) && ok;
  if (!ok) {
    remove_destination();
    throw Error("Cannot copy data appended to \"" + source + "\"");
  }
  return true;
}

}  // namespace

bool CopyFileOverlay(const std::string& source, const std::string& destination) {
  FileByteSource in(source);
  return CopyOverlay(in.IsOpen() ? &in : nullptr, source, destination,
                     [&] { return std::fopen(destination.c_str(), "wb"); },
                     [&] { std::remove(destination.c_str()); });
}

bool CopyFileOverlay(FileSystem& fs, const std::string& source, const std::string& destination) {
  std::unique_ptr<ByteSource> in = fs.OpenForReading(source);
  return CopyOverlay(in.get(), source, destination, [&] { return fs.CreateForWriting(destination); },
                     [&] { fs.RemoveFile(destination); });
}

}  // namespace setup
