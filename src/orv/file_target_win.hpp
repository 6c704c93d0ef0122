// The Windows output target: the wide file API below a destination given in the ANSI code
// page, so that stored names outside that code page survive.
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "extract.hpp"

namespace orv {

// Progress receives the entry's relative name converted to the ANSI code page.
using AnsiProgress = std::function<bool(const std::string& name, uint64_t done, uint64_t total)>;

std::unique_ptr<OutputTarget> MakeWindowsTarget(const std::string& destination_ansi, AnsiProgress progress);

}  // namespace orv
