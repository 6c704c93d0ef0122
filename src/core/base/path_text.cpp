/*
 * Edits and splits Windows paths as plain text, without asking the file system. Folder and name
 * are cut at the same point, after the last backslash or colon, so ExtractFilePath followed by
 * ExtractFileName gives the input back.
 */
#include "base/path_text.hpp"

namespace setup {

std::string IncludeTrailingBackslash(std::string_view path) {
  std::string out(path);
  // An empty path stays empty rather than turning into a lone backslash, the root.
  if (!out.empty() && out.back() != '\\') out += '\\';
  return out;
}

std::string ExcludeTrailingBackslash(std::string_view path) {
  std::string out(path);
  if (!out.empty() && out.back() == '\\') out.pop_back();
  return out;
}

std::string CollapseBackslashPairs(std::string_view path) {
  const bool network = path.size() >= 2 && path[0] == '\\' && path[1] == '\\';
  std::string out;
  out.reserve(path.size() + 1);
  for (size_t i = 0; i < path.size(); ++i) {
    out += path[i];
    // Inside a path three backslashes leave two, since pairs are halved and not whole runs.
    if (path[i] == '\\' && i + 1 < path.size() && path[i + 1] == '\\') ++i;  // a pair becomes one
  }
  // The loop halved the leading pair too; this restores it, so \\srv\\a becomes \\srv\a.
  if (network) out.insert(out.begin(), '\\');
  return out;
}

static size_t NameStart(std::string_view path) {
  size_t pos = path.find_last_of("\\:");
  return pos == std::string_view::npos ? 0 : pos + 1;
}

std::string ExtractFileName(std::string_view path) { return std::string(path.substr(NameStart(path))); }

std::string ExtractFilePath(std::string_view path) { return std::string(path.substr(0, NameStart(path))); }

std::string FileBaseName(std::string_view path) {
  std::string name = ExtractFileName(path);
  size_t dot = name.rfind('.');
  // Only the last extension goes: a.tar.gz gives a.tar, and .cfg gives an empty name.
  if (dot != std::string::npos) name.erase(dot);
  return name;
}

std::string ExtractFileDrive(std::string_view path) {
  if (path.size() >= 2 && path[1] == ':') return std::string(path.substr(0, 2));
  if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\') {
    // Server and share: up to the backslash after the share, or the end.
    size_t server_end = path.find('\\', 2);
    if (server_end == std::string::npos) return std::string(path);
    size_t share_end = path.find('\\', server_end + 1);
    // With no backslash after the share, npos takes the whole rest; \\srv\share\dir gives
    // \\srv\share.
    return std::string(path.substr(0, share_end));
  }
  return "";
}

}  // namespace setup
