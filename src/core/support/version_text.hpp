// Four-part file versions: from a file's version numbers, as text and from text, compared.
#pragma once
#include <array>
#include <cstdint>
#include <string>

#include "platform/system_info.hpp"

namespace setup {

// A four-part file version: major, minor, release, build.
using VersionParts = std::array<uint32_t, 4>;

VersionParts VersionOf(const FileVersionNumbers& numbers);
// "major.minor.release.build".
std::string VersionText(const VersionParts& parts);
// A version text cut from the left at "."; missing parts are 0, and so is a last part that
// is no integer. Raises ConversionError for a part before a "." that is no integer.
VersionParts ParseVersionText(const std::string& text);
// True when `file` is strictly newer than `reference` (parts compared unsigned, in order).
bool IsNewerVersion(const VersionParts& file, const VersionParts& reference);

}  // namespace setup
