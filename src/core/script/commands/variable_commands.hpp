// The computations behind "Parse String" and "Mathematics", usable without a script run.
#pragma once
#include <cstdint>
#include <string>

namespace setup {

struct ParsedParts {
  std::string first;
  std::string second;
};

// Splits `source`. Mode 0 cuts at the first occurrence of `delimiter` and mode 1 at the last
// (the delimiter is dropped); mode 2 takes the first N characters as the first part and
// mode 3 the last N characters as the second part, N being `delimiter` as an integer text.
// An invalid cut (a count that is not an integer, mode 3 leaving no first part, any other
// mode) gives two empty parts. `ignore_case` affects the search only; `trim` removes
// characters up to code 32 from both ends of both parts.
ParsedParts ParseString(const std::string& source, const std::string& delimiter, int32_t mode, bool trim,
                        bool ignore_case);

// a+b, a-b, a*b (32-bit wrap) or a/b (truncated) for op 0..3, as signed decimal text; ""
// for division by 0, for -2147483648 / -1 and for any other op.
std::string Mathematics(int32_t a, int32_t b, int32_t op);

}  // namespace setup
