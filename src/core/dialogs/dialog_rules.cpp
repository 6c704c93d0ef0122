#include "dialogs/dialog_rules.hpp"

#include "base/text.hpp"

namespace setup::dialogs {

namespace {

// Takes the text before `separator` off the front of `rest`, with the separator; false when
// the separator is not there.
bool TakeUntil(std::string_view& rest, std::string_view separator, std::string& piece) {
  const size_t at = rest.find(separator);
  if (at == std::string_view::npos) return false;
  piece.assign(rest.substr(0, at));
  rest.remove_prefix(at + separator.size());
  return true;
}

std::string ReadProperty(const FormModel& form, std::string_view component, std::string_view property) {
  const std::optional<size_t> index = form.FindComponent(component);
  // Because a missing component reads as "", IF (Gone.Text <> abc) holds and its write goes ahead.
  if (!index) return "";
  PropertyResult read = form.GetPropertyText(*index, property);
  return read.ok ? read.text : "";
}

}  // namespace

std::optional<DialogRule> ParseDialogRule(std::string_view line) {
  if (line.size() < 4) return std::nullopt;
  std::string_view rest = line.substr(4);
  DialogRule rule;
  rule.equals = rest.find(" <> ") == std::string_view::npos;
  const std::string_view op = rule.equals ? " = " : " <> ";
  // The left-to-right order of && matters. In "Ed.Text = 1.2)  THEN  Lb.Caption := a.b;" the dots
  // of 1.2 and a.b stay in the values, since other separators are being looked for by then.
  if (TakeUntil(rest, ".", rule.component) && TakeUntil(rest, op, rule.property) &&
      TakeUntil(rest, ")  THEN  ", rule.value) && TakeUntil(rest, ".", rule.target) &&
      TakeUntil(rest, " := ", rule.target_property) && TakeUntil(rest, ";", rule.new_value))
    return rule;
  return std::nullopt;
}

std::vector<size_t> ApplyDialogRules(FormModel& form, const std::vector<std::string>& lines) {
  std::vector<size_t> written;
  for (const std::string& line : lines) {
    const std::optional<DialogRule> rule = ParseDialogRule(line);
    if (!rule) continue;
    const bool same = ReadProperty(form, rule->component, rule->property) == rule->value;
    if (same != rule->equals) continue;
    const std::optional<size_t> target = form.FindComponent(rule->target);
    if (!target) continue;
    const PropertyResult current = form.GetPropertyText(*target, rule->target_property);
    // Skipping an equal text keeps the component out of the result and leaves an unstored property
    // unstored.
    if (current.ok && current.text == rule->new_value) continue;
    (void)WriteProperty(form, *target, rule->target_property, rule->new_value, written);
  }
  return written;
}

bool WriteProperty(FormModel& form, size_t component, std::string_view property, std::string_view text,
                   std::vector<size_t>& written) {
  if (!form.SetPropertyText(component, property, text).ok) return false;
  written.push_back(component);
  auto is_radio = [&](size_t i) { return form.components[i].Is(ControlClass::RadioButton); };
  auto checked = [&](size_t i) { return form.GetPropertyText(i, "Checked").text == "True"; };
  const int parent = form.components[component].parent;
  if (parent < 0 || !is_radio(component) || !SameTextIgnoringCase(property, "Checked") || !checked(component))
    return true;
  for (size_t sibling : form.Children(static_cast<size_t>(parent)))
    if (sibling != component && is_radio(sibling) && checked(sibling) &&
        form.SetPropertyText(sibling, "Checked", "False").ok)
      written.push_back(sibling);
  return true;
}

}  // namespace setup::dialogs
