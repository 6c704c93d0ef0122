// The dialog text parser on arbitrary text: it either parses or raises FormFormatError. What
// it parses writes to a definition file that reads back as the same model, and prints as text
// that parses to the same model again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "dialogs/form_stream.hpp"
#include "dialogs/form_text.hpp"

using namespace setup::dialogs;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  FormModel model;
  try {
    model = ParseFormText(text);
  } catch (const FormFormatError&) {
    return 0;
  }
  const std::string file = WriteFormFile(model);
  if (!(ReadFormFile(file) == model)) std::abort();
  if (!(ParseFormText(FormatFormText(model)) == model)) std::abort();
  // Reading and writing published properties on what was parsed never fails unexpectedly.
  for (size_t i = 0; i < model.components.size(); ++i) {
    const auto r = model.GetPropertyText(i, "Caption");
    if (!r.ok) continue;
    if (!model.SetPropertyText(i, "Caption", r.text).ok) std::abort();
    if (model.GetPropertyText(i, "Caption").text != r.text) std::abort();
  }
  return 0;
}
