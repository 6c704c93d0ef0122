// Reading a dialog component's published properties the way the runtime and its contents do:
// a property the class does not publish reads as "", a Tag that is missing or no number as 0.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

#include "base/int_text.hpp"
#include "base/text.hpp"
#include "forms/form_model.hpp"

namespace setup::dialogs {

// The runtime works on the form model in the model's own words.
using namespace forms;

inline std::string Prop(const FormModel& form, size_t component, std::string_view property) {
  PropertyResult r = form.GetPropertyText(component, property);
  return r.ok ? r.text : "";
}

inline int TagOf(const FormModel& form, size_t component) {
  return TryTextToInt(Prop(form, component, "Tag")).value_or(0);
}

}  // namespace setup::dialogs
