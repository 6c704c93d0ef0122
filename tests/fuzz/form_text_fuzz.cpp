// The dialog text parser on arbitrary text: it either parses or raises FormFormatError. What
// it parses writes to a definition file that reads back as the same model, and prints as text
// that parses to the same model again. Its published properties read and write consistently.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "forms/form_stream.hpp"
#include "forms/form_text.hpp"
#include "form_fuzz_common.hpp"

using namespace setup::forms;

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
  ExercisePublishedProperties(model);
  return 0;
}
