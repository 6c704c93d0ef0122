/*
 * Fetches the system's message for an error code into a buffer that FormatMessage allocates, then
 * copies, frees and trims it.
 */
#include "system_error_win.hpp"

namespace setup {

std::string SystemErrorText(DWORD code) {
  char* text = nullptr;
  // Inserts are ignored because no arguments are supplied for them.
  FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                 nullptr, code, 0, reinterpret_cast<LPSTR>(&text), 0, nullptr);
  std::string result = text ? text : "System error " + std::to_string(code);
  if (text) LocalFree(text);
  while (!result.empty() && (result.back() == '\n' || result.back() == '\r' || result.back() == '.')) result.pop_back();
  return result;
}

}  // namespace setup
