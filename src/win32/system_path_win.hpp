// The system's paths in the form the stub works with: asked of Windows in their wide form and
// made ANSI by AnsiSystemPath (support/system_path.hpp), so that a folder holding characters
// outside the ANSI code page reaches the stub as its short form, never with "?" in it.
#pragma once
#include <windows.h>

#include <string>

#include "platform/path_code_page.hpp"

namespace setup {

// The ANSI code page of the file API (SetFileApisToANSI) and GetShortPathNameW.
class Win32PathCodePage : public PathCodePage {
 public:
  bool ToAnsi(const std::u16string& wide, std::string& ansi) override;
  bool ShortForm(const std::u16string& wide, std::u16string& short_form, std::string& reason) override;
  unsigned CodePage() override;
};

PathCodePage& SystemPathCodePage();

std::u16string WideText(const wchar_t* text, size_t length);
std::u16string WideText(const wchar_t* text);

// The ANSI form of a path Windows gave in its wide form; throws UnusablePathError naming
// `what` and the path when it has none.
std::string AnsiPathOf(const std::u16string& path, const char* what);

// The wide forms of the running program's path, the temporary folder (created when missing,
// with trailing backslash) and the current folder (with trailing backslash; "" when it
// cannot be read).
std::u16string WideModulePath();
std::u16string WideTempFolder();
std::u16string WideCurrentFolder();

// The ANSI form of the current folder, with trailing backslash; "" when it has none.
std::string AnsiCurrentFolder();

}  // namespace setup
