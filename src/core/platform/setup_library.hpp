// The companion library beside the stub: its archive extractor.
#pragma once
#include <string>

namespace setup {

class SetupLibrary {
 public:
  virtual ~SetupLibrary() = default;
  // Unpacks the archive into `destination` (a folder with trailing backslash); false when
  // the library is missing or any entry could not be written.
  virtual bool ExtractArchive(const std::string& archive, const std::string& destination) = 0;
};

}  // namespace setup
