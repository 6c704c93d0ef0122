// The definition-file reader on arbitrary bytes: it either reads a model or raises
// FormFormatError, never anything else. A model it reads writes back to bytes that read as
// the same model, its text form (when the text form can show it) parses again, and its
// published properties read and write consistently.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string_view>

#include "forms/form_stream.hpp"
#include "forms/form_text.hpp"
#include "form_fuzz_common.hpp"

using namespace setup::forms;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  FormModel model;
  try {
    model = ReadFormFile(bytes);
  } catch (const FormFormatError&) {
    return 0;
  }
  if (!(ReadFormFile(WriteFormFile(model)) == model)) std::abort();
  {
    FormModel copy = model;
    ExercisePublishedProperties(copy);
  }
  std::string text;
  try {
    text = FormatFormText(model);
  } catch (const std::invalid_argument&) {
    return 0;  // a name or value the text form has no notation for
  }
  try {
    ParseFormText(text);
  } catch (const FormFormatError&) {
    std::abort();  // the text the dump prints must parse
  }
  return 0;
}
