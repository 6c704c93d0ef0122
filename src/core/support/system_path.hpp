// The one answer to "the ANSI form of this system path". The stub works with 8-bit texts in
// the system's ANSI code page, but the system's folders (the user's profile, TEMP below it,
// the folder a setup is started from) may hold characters that code page lacks. Every path
// the stub takes from the system is asked in its wide form and made ANSI here:
//   1. a path that converts to the code page and back unchanged is used as it is;
//   2. otherwise its short (8.3) form, whose generated names are plain ASCII;
//   3. a path that does not exist yet (a log file) keeps its missing part as named when that
//      part converts, behind the ANSI form of the part that exists;
//   4. otherwise the path cannot be used, and UnusablePathError says which and why. A path
//      holding the code page's replacement characters is never handed on.
#pragma once
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "platform/path_code_page.hpp"

namespace setup {

class UnusablePathError : public Error {
 public:
  using Error::Error;
};

// The ANSI form of `path` by the rule above; `what` names the path in the failure's message
// ("temporary folder", "log file"). Throws UnusablePathError.
std::string AnsiSystemPath(PathCodePage& code_page, const std::u16string& path, std::string_view what);

// The ANSI form of a file name that must stay as it is (files beside it are found by it, so
// no short form will do). Throws UnusablePathError when it does not convert unchanged.
std::string AnsiFileName(PathCodePage& code_page, const std::u16string& name, std::string_view what);

// The path for a message: what the code page lacks is written as <U+XXXX>.
std::string PathForMessage(PathCodePage& code_page, const std::u16string& path);

}  // namespace setup
