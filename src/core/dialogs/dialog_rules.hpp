// Dialog rules: the lines of a dialog's rules file (NAME.dfm.orvf), each of the form
//
//   IF (C1.P1 OP V1)  THEN  C2.P2 := V2;
//
// with OP " = " or " <> ". When P1 of component C1 reads as V1 (" = ") or as anything else
// (" <> "), V2 is written into P2 of C2. Properties are read and written in their
// object-inspector text form (FormModel::GetPropertyText / SetPropertyText).
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/form_model.hpp"

namespace setup::dialogs {

// The runtime works on the form model in the model's own words.
using namespace forms;

struct DialogRule {
  std::string component;      // C1
  std::string property;       // P1
  bool equals = true;         // OP: true for " = ", false for " <> "
  std::string value;          // V1
  std::string target;         // C2
  std::string target_property;  // P2
  std::string new_value;      // V2
};

// Parses one line. The first four characters ("IF (") are passed over; OP is " <> " when the
// rest holds " <> " anywhere, else " = "; then C1 is the text before the first ".", P1 the
// text before the first OP after it, V1 the text before ")  THEN  ", C2 the text before the
// next ".", P2 the text before " := " and V2 the text before the next ";", each piece taken
// off with its separator before the next is looked for. A line in which a separator is
// missing gives nullopt: it is no rule.
std::optional<DialogRule> ParseDialogRule(std::string_view line);

// Applies the rules in order, each once; a later rule sees what earlier ones wrote. C1 and C2
// are looked up among the components the form owns (not the form itself), properties among
// their published ones, both ignoring case. A missing component or property, or one that
// cannot be read, reads as ""; the comparison is exact (letter case included). A property is
// written only when its text differs from V2 and V2 is a valid value for it (through
// WriteProperty, so a radio button checked by a rule unchecks its siblings); nothing is
// written to a missing component or property. Lines that are no rule are skipped. Returns
// the indexes of the components written, in the order of the writes (repeats possible).
std::vector<size_t> ApplyDialogRules(FormModel& form, const std::vector<std::string>& lines);

// Writes a published property from its text form as the control's class does: a
// TRzRadioButton whose Checked is set to True clears Checked of the other TRzRadioButtons of
// its parent. Appends the components written (the one named first) to `written`; false,
// changing nothing, when the property is unknown or the text is no valid value for it.
bool WriteProperty(FormModel& form, size_t component, std::string_view property, std::string_view text,
                   std::vector<size_t>& written);

}  // namespace setup::dialogs
