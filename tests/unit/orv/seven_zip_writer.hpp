// Test helper: writes small Copy-coded 7z archives with arbitrary names and contents, so
// that tests can build what 7-Zip refuses to make (traversal names, wrong CRCs ...).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "crc32.hpp"

namespace orv::test {

struct WriterEntry {
  std::u16string name;
  std::string data;
  bool is_dir = false;
  uint32_t attrib = 0;  // Windows attributes; stored for every entry when any has some
};

struct WriterOptions {
  bool corrupt_file_crc = false;   // store a wrong CRC for the first file
  bool corrupt_header_crc = false; // store a wrong next-header CRC
  // Replaces the folder's coder list (from the coder count to the end of the bind pairs
  // and packed-stream list) and repeats the unpack size once per coder.
  std::vector<uint8_t> folder;
  int folder_coders = 1;
};

inline void PutNumber(std::vector<uint8_t>& out, uint64_t v) {
  int n = 0;
  while (n < 8 && v >= (uint64_t(1) << (7 * (n + 1)))) n++;
  if (n == 8) {
    out.push_back(0xFF);
  } else {
    uint8_t first = uint8_t((0xFF00 >> n) & 0xFF);
    first |= uint8_t(v >> (8 * n));
    out.push_back(first);
  }
  for (int i = 0; i < n; i++) out.push_back(uint8_t(v >> (8 * i)));
}

inline void Put32(std::vector<uint8_t>& out, uint32_t v) {
  for (int i = 0; i < 4; i++) out.push_back(uint8_t(v >> (8 * i)));
}
inline void Put64(std::vector<uint8_t>& out, uint64_t v) {
  for (int i = 0; i < 8; i++) out.push_back(uint8_t(v >> (8 * i)));
}

inline std::string WriteCopyArchive(const std::vector<WriterEntry>& entries, const WriterOptions& opt = {}) {
  std::vector<uint8_t> packed, h;
  std::vector<const WriterEntry*> streams;
  for (auto& e : entries)
    if (!e.is_dir && !e.data.empty()) {
      streams.push_back(&e);
      packed.insert(packed.end(), e.data.begin(), e.data.end());
    }
  h.push_back(0x01);  // Header
  if (!streams.empty()) {
    h.push_back(0x04);  // MainStreamsInfo
    h.push_back(0x06);  // PackInfo
    PutNumber(h, 0);
    PutNumber(h, 1);
    h.push_back(0x09);
    PutNumber(h, packed.size());
    h.push_back(0x00);
    h.push_back(0x07);  // UnpackInfo
    h.push_back(0x0B);
    PutNumber(h, 1);
    h.push_back(0x00);
    if (opt.folder.empty()) {
      PutNumber(h, 1);   // one coder
      h.push_back(0x01);  // id size 1, simple
      h.push_back(0x00);  // Copy
    } else {
      h.insert(h.end(), opt.folder.begin(), opt.folder.end());
    }
    h.push_back(0x0C);
    for (int i = 0; i < opt.folder_coders; i++) PutNumber(h, packed.size());
    h.push_back(0x00);
    h.push_back(0x08);  // SubStreamsInfo
    h.push_back(0x0D);
    PutNumber(h, streams.size());
    h.push_back(0x09);
    for (size_t i = 0; i + 1 < streams.size(); i++) PutNumber(h, streams[i]->data.size());
    h.push_back(0x0A);
    h.push_back(0x01);
    for (size_t i = 0; i < streams.size(); i++) {
      uint32_t crc = Crc32(streams[i]->data.data(), streams[i]->data.size());
      if (i == 0 && opt.corrupt_file_crc) crc ^= 1;
      Put32(h, crc);
    }
    h.push_back(0x00);
    h.push_back(0x00);
  }
  h.push_back(0x05);  // FilesInfo
  PutNumber(h, entries.size());
  // EmptyStream / EmptyFile
  bool any_empty = false;
  for (auto& e : entries) any_empty |= e.is_dir || e.data.empty();
  if (any_empty) {
    std::vector<uint8_t> bits((entries.size() + 7) / 8, 0), files;
    size_t k = 0;
    std::vector<bool> empty_file;
    for (size_t i = 0; i < entries.size(); i++)
      if (entries[i].is_dir || entries[i].data.empty()) {
        bits[i / 8] |= uint8_t(0x80 >> (i % 8));
        empty_file.push_back(!entries[i].is_dir);
        k++;
      }
    h.push_back(0x0E);
    PutNumber(h, bits.size());
    h.insert(h.end(), bits.begin(), bits.end());
    files.assign((k + 7) / 8, 0);
    for (size_t i = 0; i < k; i++)
      if (empty_file[i]) files[i / 8] |= uint8_t(0x80 >> (i % 8));
    h.push_back(0x0F);
    PutNumber(h, files.size());
    h.insert(h.end(), files.begin(), files.end());
  }
  std::vector<uint8_t> names{0};
  for (auto& e : entries) {
    for (char16_t c : e.name) {
      names.push_back(uint8_t(c));
      names.push_back(uint8_t(c >> 8));
    }
    names.push_back(0);
    names.push_back(0);
  }
  h.push_back(0x11);
  PutNumber(h, names.size());
  h.insert(h.end(), names.begin(), names.end());
  bool any_attrib = false;
  for (auto& e : entries) any_attrib |= e.attrib != 0;
  if (any_attrib) {
    h.push_back(0x15);  // attributes, all defined, stored inline
    PutNumber(h, 2 + 4 * entries.size());
    h.push_back(0x01);
    h.push_back(0x00);
    for (auto& e : entries) Put32(h, e.attrib);
  }
  h.push_back(0x00);
  h.push_back(0x00);

  std::vector<uint8_t> start;
  Put64(start, packed.size());
  Put64(start, h.size());
  uint32_t hcrc = Crc32(h.data(), h.size());
  if (opt.corrupt_header_crc) hcrc ^= 1;
  Put32(start, hcrc);
  std::string out("7z\xBC\xAF\x27\x1C\x00\x04", 8);
  std::vector<uint8_t> sig;
  Put32(sig, Crc32(start.data(), start.size()));
  out.append(sig.begin(), sig.end());
  out.append(start.begin(), start.end());
  out.append(packed.begin(), packed.end());
  out.append(h.begin(), h.end());
  return out;
}

}  // namespace orv::test
