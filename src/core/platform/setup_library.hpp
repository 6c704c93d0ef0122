// The companion library beside the stub: its archive extractor.
#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace setup {

class SetupLibrary {
 public:
  virtual ~SetupLibrary() = default;
  // Called before each entry and as the data is written: the entry's name, the bytes written
  // so far and the total of all entries; false stops the extraction.
  using ExtractProgress = std::function<bool(const std::string& entry, uint64_t done, uint64_t total)>;
  // Unpacks the archive into `destination` (a folder with trailing backslash); false when
  // the library is missing or any entry could not be written, with the reason (a damaged or
  // truncated archive, an unsafe entry path, a library that cannot be loaded) in `reason`,
  // "" when none is known.
  virtual bool ExtractArchive(const std::string& archive, const std::string& destination, std::string& reason) = 0;
  // The same with progress reports. The default reports nothing.
  virtual bool ExtractArchive(const std::string& archive, const std::string& destination, std::string& reason,
                              const ExtractProgress& progress) {
    return ExtractArchive(archive, destination, reason);
  }
};

}  // namespace setup
