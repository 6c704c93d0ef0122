// Data appended after an executable image (the overlay): the project file after the stub,
// the language file after the companion library.
#pragma once
#include <cstdint>
#include <string>

#include "base/byte_source.hpp"
#include "base/error.hpp"
#include "platform/file_system.hpp"

namespace setup {

struct OverlayRange {
  uint64_t begin = 0;  // the image end: largest PointerToRawData + SizeOfRawData
  uint64_t end = 0;    // where the overlay stops: the file end, or a certificate table
  bool Empty() const { return end <= begin; }
  uint64_t Size() const { return Empty() ? 0 : end - begin; }
};

// Reads the PE headers of the image in `file` and returns the overlay's range. An image whose
// headers make no sense (no MZ/PE signature, tables outside the file, a section beyond the
// file end, no sections) has no overlay: the range is empty, begin = end = the file size.
// When the optional header names a certificate table that starts at or after the image end,
// the overlay ends where that table begins (a setup signed after its project was appended).
OverlayRange FindOverlay(const ByteSource& file);

// Copies the overlay of `source` to `destination` (created or replaced) in chunks. Returns
// false, writing nothing, when the file has no overlay. Throws Error with a
// clear message when the source cannot be opened or the destination cannot be written.
bool CopyFileOverlay(const std::string& source, const std::string& destination);
// The same through a FileSystem (paths are the system's path text).
bool CopyFileOverlay(FileSystem& fs, const std::string& source, const std::string& destination);

}  // namespace setup
