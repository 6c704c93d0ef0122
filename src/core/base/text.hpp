// Text helpers shared by the whole core. Texts are 8-bit strings in the system code page.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace setup {

// The one case rule of the system: only the letters a-z and A-Z change case when texts are
// compared "ignoring case"; every other byte compares as it is.
char AsciiLower(char c);
char AsciiUpper(char c);
std::string LowerAscii(std::string_view text);
std::string UpperAscii(std::string_view text);
bool SameTextIgnoringCase(std::string_view a, std::string_view b);

// Splits text into lines at CR LF, LF or a lone CR. A final line end does not start an
// empty last line.
std::vector<std::string> SplitLines(std::string_view text);

}  // namespace setup
