// Building and comparing form models: what the text-form compiler, orvpack and the tests do
// with them. Apart from the rest of the model so that the stub, which only reads forms and
// edits their properties, does not link it.
#include <cstring>

#include "base/text.hpp"
#include "forms/form_model.hpp"

namespace setup::forms {

bool operator==(const FormValue& a, const FormValue& b) {
  // Floating-point values compare by their bits, so that a NaN equals itself.
  return a.type == b.type && a.integer == b.integer && std::memcmp(&a.real, &b.real, sizeof a.real) == 0 &&
         a.extended == b.extended && a.text == b.text && a.wide == b.wide && a.members == b.members &&
         a.list == b.list && a.items == b.items;
}

bool operator==(const FormProperty& a, const FormProperty& b) { return a.name == b.name && a.value == b.value; }

bool operator==(const CollectionItem& a, const CollectionItem& b) {
  return a.index == b.index && a.properties == b.properties;
}

bool operator==(const FormComponent& a, const FormComponent& b) {
  return a.class_name == b.class_name && a.name == b.name && a.flags == b.flags && a.child_pos == b.child_pos &&
         a.parent == b.parent && a.owner == b.owner && a.properties == b.properties;
}

bool operator==(const FormModel& a, const FormModel& b) { return a.components == b.components; }

std::optional<size_t> FormModel::FindAny(std::string_view name) const {
  for (size_t i = 0; i < components.size(); ++i)
    if (SameTextIgnoringCase(components[i].name, name)) return i;
  return std::nullopt;
}

size_t FormModel::AddComponent(int parent, std::string class_name, std::string name) {
  FormComponent c;
  c.SetClass(std::move(class_name));
  c.name = std::move(name);
  c.parent = parent;
  if (parent < 0) {
    if (!components.empty()) throw Error("a form has one root");
    components.push_back(std::move(c));
    return 0;
  }
  if (static_cast<size_t>(parent) >= components.size()) throw RangeError("no such parent component");
  c.owner = OwnerBelow(parent);
  // After the parent's last descendant.
  auto descends = [this, parent](size_t i) {
    for (int p = components[i].parent; p >= 0; p = components[static_cast<size_t>(p)].parent)
      if (p == parent) return true;
    return false;
  };
  size_t at = static_cast<size_t>(parent) + 1;
  while (at < components.size() && descends(at)) ++at;
  for (size_t i = at; i < components.size(); ++i) {
    if (components[i].parent >= static_cast<int>(at)) ++components[i].parent;
    if (components[i].owner >= static_cast<int>(at)) ++components[i].owner;
  }
  components.insert(components.begin() + static_cast<std::ptrdiff_t>(at), std::move(c));
  return at;
}

}  // namespace setup::forms
