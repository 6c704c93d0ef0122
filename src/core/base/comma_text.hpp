// Comma text: a list of texts as one line, the wire format of the whole variable store
// towards plug-ins, dialogs and the installer thread. The rules bind exactly; both ends of
// the wire must agree byte for byte.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace setup {

// Items joined by ",". An item containing a character 0x01..0x20, a double quote or a comma
// is written in double quotes with inner quotes doubled; other items (the empty one
// included) are written as they are. A list of exactly one empty item is written as "".
std::string ToCommaText(const std::vector<std::string>& items);

// Reads comma text back. Characters 0x01..0x20 before the first item and around commas are
// skipped; a quoted item runs to its closing quote (doubled quotes stand for one, and an
// unclosed quote runs to the end of the text); an unquoted item runs up to a comma or a
// character 0x00..0x20; a comma that is the very last character adds one final empty item.
// A NUL character ends the text.
std::vector<std::string> FromCommaText(std::string_view text);

}  // namespace setup
