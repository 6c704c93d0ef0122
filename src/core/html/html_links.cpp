/*
 * Turns a link as written in a page into a path. FollowableLink turns away what the viewer can't
 * open itself and passes the rest to ExpandLink, which strips and decodes the text, picks a root
 * (the link's own or the page's) and leaves dot steps to Normalise. The work is on text alone, so
 * a returned path may name a file that doesn't exist.
 */
#include "html/html_links.hpp"

#include <vector>

#include "base/int_text.hpp"
#include "base/path_text.hpp"
#include "base/text.hpp"

namespace setup::html {

namespace {

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && SameTextIgnoringCase(text.substr(0, prefix.size()), prefix);
}

// Resolves "." and ".." steps of a path whose first `keep` characters (its root) stay.
std::string Normalise(const std::string& path, size_t keep) {
  std::vector<std::string> steps;
  size_t p = keep;
  // The bound is <= so that a path ending in "\" yields a last empty step, which keeps that
  // separator; other empty steps are dropped. A ".." with no step left is ignored: "C:\a\..\..\b"
  // with keep 3 gives "C:\b".
  while (p <= path.size()) {
    size_t end = path.find('\\', p);
    if (end == std::string::npos) end = path.size();
    const std::string step = path.substr(p, end - p);
    if (step == "..") {
      if (!steps.empty()) steps.pop_back();
    } else if (step != "." && !(step.empty() && end < path.size())) {
      steps.push_back(step);
    }
    p = end + 1;
  }
  std::string out = path.substr(0, keep);
  for (size_t i = 0; i < steps.size(); ++i) out += (i ? "\\" : "") + steps[i];
  return out;
}

}  // namespace

bool HasUrlScheme(std::string_view link) {
  const size_t colon = link.find(':');
  return colon != std::string_view::npos && colon >= 2;
}

std::string ExpandLink(std::string_view page_file, std::string_view link) {
  std::string_view l = link;
  const size_t cut = l.find_first_of("#?");
  if (cut != std::string_view::npos) l = l.substr(0, cut);
  // The longest prefix is tested first, since "file:" also matches the other two and would leave
  // their slashes behind.
  if (StartsWithIgnoringCase(l, "file:///")) l.remove_prefix(8);
  else if (StartsWithIgnoringCase(l, "file://")) l.remove_prefix(7);
  else if (StartsWithIgnoringCase(l, "file:")) l.remove_prefix(5);
  std::string path;
  for (size_t i = 0; i < l.size(); ++i) {
    // "%20" gives 2 * 16 + 0 = 32, a space. An incomplete escape, or "%00", stays as written.
    if (l[i] == '%' && i + 2 < l.size() && HexDigit(l[i + 1]) >= 0 && HexDigit(l[i + 2]) >= 0) {
      const char c = static_cast<char>(HexDigit(l[i + 1]) * 16 + HexDigit(l[i + 2]));
      if (c != '\0') {
        path += c;
        i += 2;
        continue;
      }
    }
    path += l[i] == '/' ? '\\' : l[i] == '|' ? ':' : l[i];
  }
  if (path.empty()) return std::string(page_file);
  if (path.size() >= 2 && path[1] == ':') return Normalise(path, path.size() >= 3 && path[2] == '\\' ? 3 : 2);
  if (path.rfind("\\\\", 0) == 0) return path;
  if (page_file.empty()) return path;
  if (path[0] == '\\') {
    const std::string drive = ExtractFileDrive(page_file);
    return Normalise(drive + path, drive.size() + 1);
  }
  const std::string folder = ExtractFilePath(page_file);
  const std::string drive = ExtractFileDrive(page_file);
  const std::string joined = folder + path;
  // The root is the drive plus the "\" after it, if there is one, so ".." steps stop there.
  return Normalise(joined, drive.size() + (joined.size() > drive.size() && joined[drive.size()] == '\\' ? 1 : 0));
}

std::optional<std::string> FollowableLink(std::string_view page_file, std::string_view link) {
  if (link.empty() || link[0] == '#') return std::nullopt;
  // "file:" passes the scheme test too, its colon being at index 4, so it needs this exception.
  if (HasUrlScheme(link) && !StartsWithIgnoringCase(link, "file:")) return std::nullopt;
  return ExpandLink(page_file, link);
}

}  // namespace setup::html
