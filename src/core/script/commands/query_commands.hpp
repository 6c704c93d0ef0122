// The tables and computations behind the query commands, usable without a script run.
#pragma once
#include <cstdint>
#include <string>

#include "platform/file_system.hpp"
#include "platform/registry.hpp"
#include "platform/system_info.hpp"

namespace setup {

// "Extract Path": 0 file name, 1 name without extension, 2 extension without ".",
// 3 folder with "\", 4 parent folder with "\", 5 drive (or \\server\share) with "\";
// any other code gives the path itself.
std::string ExtractPathPart(const std::string& path, int32_t code);

// "Get System Settings": the answer for a setting code; "" for a code outside 0 to 57.
// Raises ScriptError when the web server's key exists without a DWORD "MajorVersion".
std::string SystemSettingAnswer(int32_t code, SystemInfo& system, Registry& registry);

// "Get Folder Location": the folder of a folder code with trailing backslash, "" when it
// cannot be found or the code is outside 0 to 27.
std::string FolderLocation(int32_t code, bool all_users, SystemInfo& system, FileSystem& files, Registry& registry);

// The shell folder numbers of a folder code; -1 for the codes computed otherwise and for
// codes outside the table.
int FolderCsidl(int32_t code, bool all_users);

}  // namespace setup
