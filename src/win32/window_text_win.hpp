// A window's text as a string, for the windows the stub builds itself.
#pragma once
#include <windows.h>

#include <string>

namespace setup {

std::string WindowText(HWND w);

}  // namespace setup
