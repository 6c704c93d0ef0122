// The companion library beside the stub: its archive extractor.
#pragma once
#include <string>

namespace setup {

class SetupLibrary {
 public:
  virtual ~SetupLibrary() = default;
  // Unpacks the archive into `destination` (a folder with trailing backslash); false when
  // the library is missing or any entry could not be written, with the reason (a damaged or
  // truncated archive, an unsafe entry path, a library that cannot be loaded) in `reason`,
  // "" when none is known.
  virtual bool ExtractArchive(const std::string& archive, const std::string& destination, std::string& reason) = 0;
};

}  // namespace setup
