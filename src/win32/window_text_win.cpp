#include "window_text_win.hpp"

namespace setup {

std::string WindowText(HWND w) {
  std::string s;
  s.resize(static_cast<size_t>(GetWindowTextLengthA(w)) + 1);
  s.resize(static_cast<size_t>(GetWindowTextA(w, s.data(), static_cast<int>(s.size()))));
  return s;
}

}  // namespace setup
