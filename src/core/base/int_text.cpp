/*
 * Converts between texts and 32-bit integers. TryTextToInt strips blanks and a sign, picks decimal
 * or hexadecimal, and answers nullopt for bad input; TextToInt wraps it and turns that nullopt
 * into a ConversionError. HexDigit serves the hexadecimal branch, and HexText goes the other way,
 * from number to digits.
 */
#include "base/int_text.hpp"

namespace setup {

ConversionError::ConversionError(std::string_view text)
    : Error("'" + std::string(text) + "' is not an integer") {}

// Clamps digits to 1..8, then widens until the value fits, so no digit is lost: 0x1234 with digits
// 2 gives "1234". Stopping at 8 also keeps the shift below 32 bits.
std::string HexText(uint32_t value, int digits) {
  int count = digits < 1 ? 1 : digits > 8 ? 8 : digits;
  while (count < 8 && (value >> (4 * count)) != 0) ++count;
  std::string text(static_cast<size_t>(count), '0');
  for (int i = count - 1; i >= 0; --i, value >>= 4) text[static_cast<size_t>(i)] = "0123456789ABCDEF"[value & 0xF];
  return text;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<int32_t> TryTextToInt(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
    negative = text[i] == '-';
    ++i;
  }
  if (i >= text.size()) return std::nullopt;

  bool hex = false;
  if (text[i] == '$' || text[i] == 'x' || text[i] == 'X') {
    hex = true;
    ++i;
  } else if (text[i] == '0' && i + 1 < text.size() && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
    hex = true;
    i += 2;
  }
  if (i >= text.size()) return std::nullopt;

  if (hex) {
    uint32_t value = 0;
    for (; i < text.size(); ++i) {
      int d = HexDigit(text[i]);
      if (d < 0) return std::nullopt;
      if (value > 0x0FFFFFFFu) return std::nullopt;  // a fifth hex byte does not fit
      value = (value << 4) | static_cast<uint32_t>(d);
    }
    if (negative) value = 0u - value;
    return static_cast<int32_t>(value);
  }

  // Decimal: the magnitude may reach 2147483648 only with a minus sign.
  uint64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c < '0' || c > '9') return std::nullopt;
    magnitude = magnitude * 10 + static_cast<uint64_t>(c - '0');
    // Checking after each digit stops a long text before the 64-bit magnitude can overflow.
    if (magnitude > 2147483648ull) return std::nullopt;
  }
  // Negated in 64 bits because 2147483648 has no positive int32_t form.
  if (negative) return static_cast<int32_t>(-static_cast<int64_t>(magnitude));
  if (magnitude > 2147483647ull) return std::nullopt;
  return static_cast<int32_t>(magnitude);
}

int32_t TextToInt(std::string_view text) {
  auto value = TryTextToInt(text);
  if (!value) throw ConversionError(text);
  return *value;
}

}  // namespace setup
