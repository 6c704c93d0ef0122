// The readable script source format of the package tools, compiled to the project file and
// printed back from one. docs/script-source.md describes it.
#pragma once
#include <functional>
#include <map>
#include <string>

#include "project/setup_project.hpp"

namespace setup::tools {

// Compiles source text into the project file text. Statements without an "id:" get a fresh
// braced GUID from `new_id`. Throws std::runtime_error naming the line of a fault.
// `web_media_digests` (block name -> SHA-256 hex of its archive) sets the third line of every
// "Web Media Block" of that name (compared ignoring case) to "sha256:" + the digest.
std::string CompileScriptSource(const std::string& source, const std::function<std::string()>& new_id,
                                const std::map<std::string, std::string>& web_media_digests = {});

// Prints a project back as source text; compiling that text gives the same project file.
std::string DumpScriptSource(const SetupProject& project);

// A random braced GUID, upper-case hex.
std::string NewGuid();

}  // namespace setup::tools
