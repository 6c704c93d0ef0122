/*
 * Tests, creates, lists and empties folders and schedules deletions, reaching the disk only
 * through the FileSystem passed in and keeping nothing between calls. The tree functions call
 * themselves for each subfolder and deal with the deeper level before the entry that led there.
 * For the 9x family, DeleteAtRestart reads and writes wininit.ini, while AddWininitRename works on
 * the text alone.
 */
#include "support/file_utils.hpp"

#include "base/text.hpp"

namespace setup {

namespace {
// "." names the listed folder itself and ".." its parent, so a recursive walk that followed them
// would not end or would leave the tree.
bool IsDotEntry(const std::string& name) { return name == "." || name == ".."; }
}  // namespace

bool FileExists(FileSystem& fs, const std::string& path) {
  uint32_t attributes = 0;
  return !path.empty() && fs.Attributes(path, attributes) && (attributes & kAttrDirectory) == 0;
}

bool FolderExists(FileSystem& fs, const std::string& path) {
  uint32_t attributes = 0;
  return !path.empty() && fs.Attributes(path, attributes) && (attributes & kAttrDirectory) != 0;
}

bool ForceFolders(FileSystem& fs, const std::string& path) {
  const std::string folder = ExcludeTrailingBackslash(path);
  if (folder.empty()) return false;
  // This also ends the recursion: climbing towards the drive stops at the first folder that
  // already exists.
  if (FolderExists(fs, folder)) return true;
  const std::string parent = ExtractFilePath(folder);
  // A bare drive ("C:"), a share root or a relative name has no parent to create first.
  if (!parent.empty() && parent != folder && ExcludeTrailingBackslash(parent) != folder)
    ForceFolders(fs, parent);
  // The result for the parents is ignored because this step fails anyway when one is missing. The
  // second check accepts a folder that came into being between the first check and the creation.
  return fs.CreateFolder(folder) || FolderExists(fs, folder);
}

int64_t FreeSpaceForPath(FileSystem& fs, const std::string& path) {
  // Must come before the letter test, since a backslash is no drive letter and a network path
  // would otherwise give -1.
  if (path.rfind("\\\\", 0) == 0) return 1048576;
  if (path.empty()) return -1;
  const char letter = AsciiUpper(path[0]);
  if (letter < 'A' || letter > 'Z') return -1;
  return fs.DriveFreeSpace(letter);
}

std::vector<std::string> FindFiles(FileSystem& fs, const std::string& pattern, bool recursive) {
  const std::string folder = IncludeTrailingBackslash(ExtractFilePath(pattern));
  const std::string mask = ExtractFileName(pattern);
  std::vector<std::string> result;
  if (recursive) {
    // Folders are listed with "*.*" because the mask applies to file names only. For
    // "C:\Src\*.txt" a subfolder Sub is searched as "C:\Src\Sub\*.txt", even though "Sub" does not
    // match the mask.
    for (const DirEntry& e : fs.List(folder, "*.*")) {
      if (!e.is_folder || IsDotEntry(e.name)) continue;
      std::vector<std::string> deeper = FindFiles(fs, folder + e.name + "\\" + mask, true);
      result.insert(result.end(), deeper.begin(), deeper.end());
    }
  }
  for (const DirEntry& e : fs.List(folder, mask))
    if (!e.is_folder && !IsDotEntry(e.name)) result.push_back(folder + e.name);
  return result;
}

std::vector<std::string> ListSubfolders(FileSystem& fs, const std::string& folder, bool recursive) {
  const std::string parent = IncludeTrailingBackslash(folder);
  std::vector<std::string> result;
  for (const DirEntry& e : fs.List(parent, "*.*")) {
    if (!e.is_folder || IsDotEntry(e.name)) continue;
    if (recursive) {
      std::vector<std::string> deeper = ListSubfolders(fs, parent + e.name, true);
      result.insert(result.end(), deeper.begin(), deeper.end());
    }
    // Added after its own subfolders, so a caller can remove the folders from the front of the
    // list to the back.
    result.push_back(parent + e.name);
  }
  return result;
}

void EmptyFolder(FileSystem& fs, const std::string& folder, bool recursive) {
  const std::string base = ExcludeTrailingBackslash(folder) + "\\";
  for (const DirEntry& e : fs.List(base, "*.*")) {
    if (IsDotEntry(e.name)) continue;
    const std::string path = base + e.name;
    if (e.is_folder) {
      if (recursive) {
        EmptyFolder(fs, path, true);
        // Comes after the recursive call because a folder must be empty before it can be removed;
        // if a file inside could not be deleted, the folder stays too.
        fs.RemoveFolder(path);
      }
    } else {
      if (e.read_only) fs.SetAttributesNormal(path);  // the only attribute that stops a deletion
      fs.RemoveFile(path);
    }
  }
}

std::string AddWininitRename(const std::string& ini_text, const std::string& short_path) {
  const std::string entry = "NUL=" + short_path + "\r\n";
  std::vector<std::string> lines = SplitLines(ini_text);
  size_t section = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    // Blanks after the header are tolerated, blanks before it are not; only the first matching
    // section is used.
    std::string trimmed = lines[i];
    while (!trimmed.empty() && (trimmed.back() == ' ' || trimmed.back() == '\t')) trimmed.pop_back();
    if (SameTextIgnoringCase(trimmed, "[Rename]")) {
      section = i;
      break;
    }
  }
  std::string out;
  if (section == lines.size()) {
    for (const auto& l : lines) out += l + "\r\n";
    return out + "[Rename]\r\n" + entry;
  }
  // The section ends before the next "[" line; blank lines at its end stay after the entry.
  size_t end = section + 1;
  while (end < lines.size() && (lines[end].empty() || lines[end][0] != '[')) ++end;
  // With the lines "[Rename]", "a=b", "", "[X]" the end is 3 and the insertion point moves back to
  // 2, directly after "a=b". It never moves above the line after the header.
  size_t insert_at = end;
  while (insert_at > section + 1 && lines[insert_at - 1].empty()) --insert_at;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i == insert_at) out += entry;
    out += lines[i] + "\r\n";
  }
  // The loop inserts only in front of an existing line, so an entry that belongs after the last
  // line is added here.
  if (insert_at == lines.size()) out += entry;
  return out;
}

void DeleteAtRestart(FileSystem& fs, bool nt_family, const std::string& path) {
  if (nt_family) {
    fs.DelayDeleteUntilReboot(path);
    return;
  }
  const std::string short_path = fs.ShortPath(path);
  // Without a short path no line can be written, so nothing is scheduled and the caller is not
  // told.
  if (short_path.empty()) return;
  // Joined without a separator, so WindowsFolder has to end with a backslash.
  const std::string ini = fs.WindowsFolder() + "wininit.ini";
  std::string text;
  if (!fs.ReadFile(ini, text)) text.clear();
  fs.WriteFile(ini, AddWininitRename(text, short_path));
}

}  // namespace setup
