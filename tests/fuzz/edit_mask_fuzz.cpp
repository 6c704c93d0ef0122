// Edit masks from arbitrary text, then typed into, erased and set from arbitrary text: the
// shown text always has one character per position and Type never moves the caret back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "forms/edit_mask.hpp"

using namespace setup::forms;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const size_t split = input.find('\n');
  EditMask mask(input.substr(0, split));
  const std::string_view keys = split == std::string_view::npos ? std::string_view() : input.substr(split + 1);
  size_t caret = 0;
  for (char c : keys) {
    if (c == '\b') {
      caret = mask.Backspace(caret);
    } else if (auto next = mask.Type(caret, c)) {
      if (*next <= caret && !mask.Empty()) std::abort();
      caret = *next;
    }
    if (mask.Display().size() != mask.Size()) std::abort();
  }
  mask.SetText(keys);
  mask.SetText(mask.Text());
  if (mask.Display().size() != mask.Size()) std::abort();
  return 0;
}
