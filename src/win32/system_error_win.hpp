// The system's own text for an error code.
#pragma once
#include <windows.h>

#include <string>

namespace setup {

// FormatMessage's text for `code` without its trailing line break and full stop;
// "System error N" when the system has no text for it.
std::string SystemErrorText(DWORD code);

}  // namespace setup
