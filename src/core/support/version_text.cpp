/*
 * Converts four-part versions to and from text and compares them as numbers.
 */
#include "support/version_text.hpp"

#include "base/int_text.hpp"

namespace setup {

VersionParts VersionOf(const FileVersionNumbers& n) { return {n.major, n.minor, n.release, n.build}; }

std::string VersionText(const VersionParts& parts) {
  return std::to_string(parts[0]) + "." + std::to_string(parts[1]) + "." + std::to_string(parts[2]) + "." +
         std::to_string(parts[3]);
}

VersionParts ParseVersionText(const std::string& text) {
  VersionParts parts{};
  std::string rest = text;
  for (uint32_t& part : parts) {
    size_t dot = rest.find('.');
    if (dot != std::string::npos) {
      part = static_cast<uint32_t>(TextToInt(rest.substr(0, dot)));
      rest = rest.substr(dot + 1);
    } else {
      part = static_cast<uint32_t>(TryTextToInt(rest).value_or(0));
      rest.clear();
    }
  }
  return parts;
}

bool IsNewerVersion(const VersionParts& file, const VersionParts& reference) {
  for (size_t i = 0; i < 4; ++i)
    if (file[i] != reference[i]) return file[i] > reference[i];
  return false;
}

}  // namespace setup
