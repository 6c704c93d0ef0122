// The published properties of the classes a dialog may contain: the pool form and the 33
// registered control classes, each with its properties' types and defaults (the text forms
// of each type are in property_text.hpp). The tables are data keyed by ControlClass:
// each class names the shared groups it takes (control, win-control, font, colour,
// button-like, list-like, ...), its own entries and the defaults it changes.
#pragma once
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "forms/control_class.hpp"
#include "forms/form_model.hpp"
#include "forms/property_text.hpp"

namespace setup::forms {

struct ClassInfo {
  ControlClass id = ControlClass::Unknown;
  std::string name;
  std::vector<PropertyInfo> properties;  // in inspector order, each name once
  bool windowed = false;                 // a win-control: takes part in tab order

  const PropertyInfo* Find(std::string_view property) const;  // ignoring case
};

// The table of a class; nullptr for Unknown.
const ClassInfo* ClassInfoOf(ControlClass c);
// The 33 registered control classes, in registration order.
std::span<const ClassInfo> RegisteredClasses();
// The pool form class TPoolTemplate, which every dialog's root is read into.
const ClassInfo& PoolFormClass();
// A registered class or the pool form class by name, ignoring case; nullptr when unknown.
const ClassInfo* FindClassInfo(std::string_view class_name);

}  // namespace setup::forms
