// Where the viewer's links lead: a link as a page writes it, turned into a full path of
// the file it names, relative to the page shown.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace setup::html {

// Whether a link names something by a scheme ("http:", "mailto:") rather than a file: a
// ":" at its third character or later ("C:\x" is a drive letter).
bool HasUrlScheme(std::string_view link);

// The full path of a file link relative to the page `page_file` (a full path, "" for a
// document loaded from text): a "file:" prefix goes, "%XX" escapes are decoded, "/" becomes
// "\" and "|" ":", a "#place" or "?query" is dropped, and "." and ".." steps are resolved.
// A link that is already a full path ("C:\...", "\\server\...") keeps its own; one starting
// with "\" takes the page's drive.
std::string ExpandLink(std::string_view page_file, std::string_view link);

// The file a link clicked in the viewer leads to, when the viewer can follow it itself: a
// file link (with or without "file:"); nullopt for other schemes and for a link to a place
// in the same page.
std::optional<std::string> FollowableLink(std::string_view page_file, std::string_view link);

}  // namespace setup::html
