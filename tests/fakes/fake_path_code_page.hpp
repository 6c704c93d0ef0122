// A code page for native tests: the characters U+0000 to U+00FF convert to the byte of the
// same value, every other one becomes "?". Short forms come from a table, as the system would
// give them for existing paths; `short_names_off` makes it answer with the long form, as a
// volume without short names does.
#pragma once
#include <map>
#include <string>

#include "platform/path_code_page.hpp"

namespace setup::testing {

class FakePathCodePage : public PathCodePage {
 public:
  bool ToAnsi(const std::u16string& wide, std::string& ansi) override {
    ansi.clear();
    bool exact = true;
    for (char16_t c : wide) {
      exact = exact && c <= 0xFF;
      ansi += c <= 0xFF ? static_cast<char>(c) : '?';
    }
    return exact;
  }
  bool ShortForm(const std::u16string& wide, std::u16string& short_form, std::string& reason) override {
    const auto found = short_forms.find(wide);
    if (found == short_forms.end()) {
      reason = "The system cannot find the file specified.";
      return false;
    }
    short_form = short_names_off ? wide : found->second;
    return true;
  }
  unsigned CodePage() override { return 28591; }

  // Existing paths and their short forms.
  std::map<std::u16string, std::u16string> short_forms;
  bool short_names_off = false;
};

// The text of an ASCII or Latin-1 literal in its wide form.
inline std::u16string Wide(const std::string& text) {
  std::u16string wide;
  for (unsigned char c : text) wide += static_cast<char16_t>(c);
  return wide;
}

}  // namespace setup::testing
