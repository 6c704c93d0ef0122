// The conversions of the system information queries that do not depend on Windows itself.
#pragma once
#include <cstdint>
#include <string>

#include "base/error.hpp"
#include "platform/file_system.hpp"
#include "platform/system_info.hpp"

namespace setup {

// The service pack number of a CSD version text: when it begins with "Service Pack ", its
// last character read as a decimal digit (a later "Service Pack 10" reads as 0); otherwise 0.
// Throws ArgumentError when that last character is not a digit.
int ServicePackFromCsd(const std::string& csd);

// Windows 98 Second Edition (4.10, build number field above 67766445) reports minor 11.
uint32_t AdjustedMinorVersion(bool nt_family, uint32_t major, uint32_t minor, uint32_t build_field);

// The path with every component in its long form as the file system reports it: one trailing
// backslash removed; a bare drive stays as it is; a component that does not exist
// contributes an empty name (the result then ends with "\" and the rest is lost).
std::string LongPathOf(FileSystem& fs, const std::string& path);

// The file version fields from the two version words.
FileVersionNumbers SplitFileVersion(uint32_t ms, uint32_t ls);

}  // namespace setup
