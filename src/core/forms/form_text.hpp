// The readable text form of a form stream, as setup authors write dialogs:
//
//   object Form1: TPoolTemplate
//     Caption = 'Welcome'
//     object Label1: TLabel
//       Caption = 'Hello, '#13#10'world'
//     end
//   end
//
// ParseFormText turns such text into a model (which WriteFormFile stores as a definition
// file); FormatFormText prints a model back. docs/dialog-format.md lists the value syntaxes.
#pragma once
#include <string>
#include <string_view>

#include "forms/form_model.hpp"

namespace setup::forms {

// Parses text into a model. Throws FormFormatError naming the line (Where() is the line
// number) and what was expected.
FormModel ParseFormText(std::string_view text);

// Prints a model as text, lines ending in LF. Parsing the text gives the same model for every
// model that ParseFormText made. Throws std::invalid_argument for what the text form cannot
// express: a name that is not an identifier, a floating-point value that is not finite.
std::string FormatFormText(const FormModel& model);

}  // namespace setup::forms
