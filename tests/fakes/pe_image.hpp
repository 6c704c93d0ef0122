// Minimal PE images for tests of the overlay reader and of start-up.
#pragma once
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace setup::testing {

struct PeSection {
  uint32_t pointer, size;
};

inline void Put16(std::string& b, size_t at, uint16_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>(v >> 8);
}

inline void Put32(std::string& b, size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

// DOS header, PE signature, file header, an optional header of the given magic and size
// (with a certificate table entry), the section table, and raw data up to the largest
// section end.
inline std::string MakePeImage(uint16_t magic, uint16_t optional_size, const std::vector<PeSection>& sections,
                               uint32_t cert_offset = 0, uint32_t cert_size = 0) {
  const size_t pe = 0x80, optional = pe + 24, table = optional + optional_size;
  size_t end = table + 40 * sections.size();
  for (auto s : sections) end = std::max<size_t>(end, size_t(s.pointer) + s.size);
  std::string b(end, '\0');
  b[0] = 'M', b[1] = 'Z';
  Put32(b, 0x3C, pe);
  std::memcpy(&b[pe], "PE\0\0", 4);
  Put16(b, pe + 4 + 2, static_cast<uint16_t>(sections.size()));
  Put16(b, pe + 4 + 16, optional_size);
  Put16(b, optional, magic);
  const size_t dirs = optional + (magic == 0x20b ? 112 : 96);
  Put32(b, dirs - 4, 16);
  Put32(b, dirs + 4 * 8, cert_offset);
  Put32(b, dirs + 4 * 8 + 4, cert_size);
  for (size_t i = 0; i < sections.size(); ++i) {
    Put32(b, table + 40 * i + 16, sections[i].size);
    Put32(b, table + 40 * i + 20, sections[i].pointer);
  }
  return b;
}

// A plain 32-bit image of 0x600 bytes.
inline std::string SmallImage() { return MakePeImage(0x10b, 224, {{0x400, 0x200}}); }

}  // namespace setup::testing
