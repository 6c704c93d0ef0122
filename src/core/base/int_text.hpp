// Integer texts: the one conversion every part of the engine uses when a text becomes a
// number (conditions, integer parameters, PROGRESS).
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace setup {

// Raised when a text is not an integer text. The message names the text.
class ConversionError : public Error {
 public:
  explicit ConversionError(std::string_view text);
};

// Leading blanks (0x20 only), one optional sign, then decimal digits or a hexadecimal prefix
// ("$", "x", "X", "0x", "0X") and hexadecimal digits; nothing may follow the last digit.
// Decimal values must fit a signed 32-bit integer; hexadecimal values may use all 32 bits
// (80000000 and up read as negative) and a "-" negates them with 32-bit wrap.
std::optional<int32_t> TryTextToInt(std::string_view text);
// The same, raising ConversionError on failure.
int32_t TextToInt(std::string_view text);

// The value of a hexadecimal digit (either case), or -1 for any other character.
int HexDigit(char c);

// `value` in upper-case hexadecimal digits, at least `digits` of them (leading zeros), no prefix.
std::string HexText(uint32_t value, int digits);

}  // namespace setup
