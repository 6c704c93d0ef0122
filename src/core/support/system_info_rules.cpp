/*
 * Turns service pack texts, version numbers and paths into the values reported for the system; the
 * functions share no state, and only the path walk reads the file system.
 */
#include "support/system_info_rules.hpp"


#include "base/error.hpp"
#include "base/path_text.hpp"

namespace setup {

int ServicePackFromCsd(const std::string& csd) {
  static const std::string prefix = "Service Pack ";
  if (csd.rfind(prefix, 0) != 0) return 0;
  // The prefix test guarantees a non-empty text, so back() is valid; the bare prefix ends in a
  // space and throws.
  const char last = csd.back();
  if (last < '0' || last > '9') throw ArgumentError("'" + std::string(1, last) + "' is not a valid integer value");
  return last - '0';
}

uint32_t AdjustedMinorVersion(bool nt_family, uint32_t major, uint32_t minor, uint32_t build_field) {
  if (!nt_family && major == 4 && minor == 10 && build_field > 67766445u) return 11;
  return minor;
}

std::string LongPathOf(FileSystem& fs, const std::string& path) {
  const std::string trimmed = ExcludeTrailingBackslash(path);
  const std::string folder = ExcludeTrailingBackslash(ExtractFilePath(trimmed));
  // Ends the recursion: no shorter parent is left to look up.
  if (folder == trimmed || folder.empty()) return trimmed;
  std::string name;
  const std::vector<DirEntry> found = fs.List(ExtractFilePath(trimmed), ExtractFileName(trimmed));
  for (const DirEntry& e : found) {
    if (e.name != "." && e.name != "..") {
      name = e.name;
      break;
    }
  }
  return LongPathOf(fs, folder) + "\\" + name;
}

FileVersionNumbers SplitFileVersion(uint32_t ms, uint32_t ls) {
  FileVersionNumbers v;
  v.ms = ms;
  v.ls = ls;
  // For example, ms 0x00050001 and ls 0x0A280002 give 5.1.2600.2.
  v.major = static_cast<uint16_t>(ms >> 16);
  v.minor = static_cast<uint16_t>(ms & 0xFFFF);
  v.release = static_cast<uint16_t>(ls >> 16);
  v.build = static_cast<uint16_t>(ls & 0xFFFF);
  return v;
}

}  // namespace setup
