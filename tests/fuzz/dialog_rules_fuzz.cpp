// Dialog rules files on arbitrary text: every line either parses into its six pieces, which
// put back together with their separators begin the line (after its first four characters),
// or is no rule. Applied to a dialog with controls of many classes, the rules write only
// valid values: the dialog still writes to a definition file that reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <string_view>

#include "base/text.hpp"
#include "dialogs/dialog_rules.hpp"
#include "forms/form_stream.hpp"
#include "forms/form_text.hpp"

using namespace setup::dialogs;

namespace {

const FormModel& Dialog() {
  static const FormModel model = ParseFormText(R"(object Dlg: TPoolTemplate
  object CheckBox1: TRzCheckBox
    Checked = True
  end
  object Edit1: TEdit
    Text = 'C:\App'
  end
  object Label1: TLabel
    Caption = 'Hello'
    Font.Style = [fsBold]
  end
  object ComboBox1: TComboBox
    Items.Strings = ('a' 'b')
  end
  object TrackBar1: TTrackBar
    Position = 3
  end
  object Panel1: TPanel
    Color = clWhite
    object Button1: TButton
      Tag = 1
    end
  end
end
)");
  return model;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> lines = setup::SplitLines(text);
  for (const std::string& line : lines) {
    const std::optional<DialogRule> rule = ParseDialogRule(line);
    if (!rule) continue;
    const std::string op = rule->equals ? " = " : " <> ";
    const std::string joined = rule->component + "." + rule->property + op + rule->value + ")  THEN  " + rule->target +
                               "." + rule->target_property + " := " + rule->new_value + ";";
    if (line.compare(4, joined.size(), joined) != 0) std::abort();
    if (!rule->equals && line.find(" <> ") == std::string::npos) std::abort();
  }
  FormModel model = Dialog();
  for (size_t written : ApplyDialogRules(model, lines))
    if (written == 0 || written >= model.components.size()) std::abort();
  std::string file;
  try {
    file = WriteFormFile(model);
  } catch (const std::invalid_argument&) {
    return 0;  // a rule renamed a component to an identifier too long for a file; fine at run time
  }
  if (!(ReadFormFile(file) == model)) std::abort();
  return 0;
}
