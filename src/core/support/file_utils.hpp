// Path and file-system operations shared by the whole program. None of them throws:
// missing folders give empty lists and failed deletions are ignored.
#pragma once
#include <cstdint>
#include <string>

#include "base/path_text.hpp"
#include "platform/file_system.hpp"

namespace setup {

// A file (not a folder) exists at `path`; false for "".
bool FileExists(FileSystem& fs, const std::string& path);
// A folder exists at `path` (with or without trailing backslash); false for "".
bool FolderExists(FileSystem& fs, const std::string& path);
// Creates every missing folder of the path, from the top down; true when it exists after.
bool ForceFolders(FileSystem& fs, const std::string& path);
// 1,048,576 for a network path ("\\..."); otherwise the free bytes of the drive named by the
// path's first letter, or -1 when that drive cannot be queried.
int64_t FreeSpaceForPath(FileSystem& fs, const std::string& path);
// Files matching the pattern's mask; when recursive, the files of every subfolder (in the
// order the system lists them) come before the folder's own files.
std::vector<std::string> FindFiles(FileSystem& fs, const std::string& pattern, bool recursive);
// Subfolders (without trailing backslash); when recursive, deeper folders precede their parent.
std::vector<std::string> ListSubfolders(FileSystem& fs, const std::string& folder, bool recursive);
// Deletes the folder's files (read-only cleared first); when recursive also empties and
// removes its subfolders. The folder itself stays.
void EmptyFolder(FileSystem& fs, const std::string& folder, bool recursive);
// Schedules the file's deletion at the next restart: through the system on the NT family;
// on the 9x family as a line NUL=<short path> in the [Rename] section of wininit.ini.
void DeleteAtRestart(FileSystem& fs, bool nt_family, const std::string& path);

// wininit.ini text with the line NUL=<short_path> added at the end of its [Rename] section
// (the section is created at the end when missing). Lines end with CR LF.
std::string AddWininitRename(const std::string& ini_text, const std::string& short_path);

}  // namespace setup
