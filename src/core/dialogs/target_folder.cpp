/*
 * Finds how much of a folder path exists on disk and moves the rest onto another folder: the
 * snapshot splits TARGETDIR into an existing and a missing part, and the missing part is later
 * appended to the folder the user picks.
 */
#include "dialogs/target_folder.hpp"

#include "base/path_text.hpp"
#include "base/text.hpp"
#include "support/file_utils.hpp"

namespace setup::dialogs {

std::string DeepestExistingFolder(FileSystem& fs, std::string path) {
  while (!FolderExists(fs, path)) {
    std::string parent = IncludeTrailingBackslash(ExtractFilePath(ExcludeTrailingBackslash(path)));
    if (parent == path) break;
    path = std::move(parent);
  }
  return path;
}

std::string TargetAnchor(FileSystem& fs, const VariableStore& variables) {
  return DeepestExistingFolder(fs, CollapseBackslashPairs(variables.ResolveVariableText("$TARGETDIR$")));
}

TargetSnapshot TakeTargetSnapshot(FileSystem& fs, const VariableStore& variables) {
  TargetSnapshot s;
  if (variables.IsDefined("TARGETDIR")) s.target = variables.ExpandPath(variables.Get("TARGETDIR"));
  const std::string existing = DeepestExistingFolder(fs, s.target);
  if (!existing.empty()) {
    // The trailing backslash is counted so that the remainder starts without one: for C:\Apps\Foo
    // with only C:\Apps existing, n is 8 and the remainder is Foo.
    const size_t n = IncludeTrailingBackslash(existing).size();
    if (n < s.target.size()) s.remainder = s.target.substr(n);
  }
  return s;
}

std::string BrowsedTargetFolder(const TargetSnapshot& snapshot, std::string_view chosen) {
  if (chosen.empty()) return "";
  const std::string base = snapshot.target.empty() ? std::string(chosen) : snapshot.target;
  if (LowerAscii(base).starts_with(LowerAscii(chosen))) return base;
  return IncludeTrailingBackslash(chosen) + snapshot.remainder;
}

}  // namespace setup::dialogs
