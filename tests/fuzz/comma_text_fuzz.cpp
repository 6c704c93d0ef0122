// Comma text on arbitrary input: reading never fails or hangs, and what is read is written
// and read back unchanged; lists cut from the input round-trip too.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "base/comma_text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);

  const std::vector<std::string> items = setup::FromCommaText(text);
  if (setup::FromCommaText(setup::ToCommaText(items)) != items) std::abort();

  // The input as a list: items separated by 0xFF bytes; NUL (which ends comma text) is
  // replaced, since no value of the system holds one.
  std::vector<std::string> list(1);
  for (char c : text) {
    if (static_cast<unsigned char>(c) == 0xFF) {
      list.emplace_back();
    } else {
      list.back() += c == '\0' ? '\x01' : c;
    }
  }
  if (setup::FromCommaText(setup::ToCommaText(list)) != list) std::abort();
  return 0;
}
