// Operations on Windows path text. Folder values keep their trailing backslash.
#pragma once
#include <string>
#include <string_view>

namespace setup {

// Adds "\" when the last character is not one; "" stays "".
std::string IncludeTrailingBackslash(std::string_view path);
// Removes one trailing "\"; "" stays "".
std::string ExcludeTrailingBackslash(std::string_view path);
// Each pair of backslashes becomes one; a leading pair (a network path) stays a pair.
std::string CollapseBackslashPairs(std::string_view path);
// The file-name part: the text after the last "\" or ":".
std::string ExtractFileName(std::string_view path);
// The folder part including its last "\" (or ":"), "" when the path has none.
std::string ExtractFilePath(std::string_view path);
// The drive part of a path: "X:" or "\\\\server\\share"; "" when it has none.
std::string ExtractFileDrive(std::string_view path);
// The file name without folder and without its extension (from the last "." of the name).
std::string FileBaseName(std::string_view path);

}  // namespace setup
