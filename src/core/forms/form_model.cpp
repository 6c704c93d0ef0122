/*
 * Reads and writes the properties of a form's components as text and answers questions about the
 * component tree. GetPropertyText and SetPropertyText first go through Find, which ties a
 * component to its class table, and then work on the component's stored property bag. A read falls
 * back from the stored value to the parent's value, then to a computed or default one; a write
 * converts the text before it changes the bag. The tree walks rely on parents standing before
 * their children in the component list.
 */
#include "forms/form_model.hpp"

#include "base/text.hpp"
#include "forms/published_properties.hpp"

namespace setup::forms {

FormValue IntValue(int64_t n) {
  FormValue v;
  v.integer = n;
  // The ranges are tried from the narrowest up: 127 gives Int8, 128 gives Int16 and 32768 gives
  // Int32.
  if (n >= -128 && n <= 127) {
    v.type = ValueType::Int8;
  } else if (n >= -32768 && n <= 32767) {
    v.type = ValueType::Int16;
  } else if (n >= INT32_MIN && n <= INT32_MAX) {
    v.type = ValueType::Int32;
  } else {
    v.type = ValueType::Int64;
  }
  return v;
}

FormValue StrValue(std::string_view s) {
  FormValue v;
  // String has an 8-bit length, so 255 bytes is the most it can hold.
  v.type = s.size() <= 255 ? ValueType::String : ValueType::LString;
  v.text = s;
  return v;
}

FormValue IdentValue(std::string_view s) {
  FormValue v;
  v.type = ValueType::Ident;
  v.text = s;
  return v;
}

FormValue BoolValue(bool b) {
  FormValue v;
  v.type = b ? ValueType::True : ValueType::False;
  return v;
}

void FormComponent::SetClass(std::string name) {
  // Resolved before the move, which leaves `name` with unspecified contents.
  control_class = ResolveControlClass(name);
  class_name = std::move(name);
}

// The pointer leads into the `properties` vector, so adding or removing a property can invalidate
// it.
const FormValue* FormComponent::Stored(std::string_view property) const {
  // A property stored twice takes its last value, as reading the stream would.
  for (auto it = properties.rbegin(); it != properties.rend(); ++it)
    if (SameTextIgnoringCase(it->name, property)) return &it->value;
  return nullptr;
}

std::optional<size_t> FormModel::FindComponent(std::string_view name) const {
  // Starts past the root. A component inside an inline one has that component as its owner, not 0,
  // and is passed over.
  for (size_t i = 1; i < components.size(); ++i)
    if (components[i].owner == 0 && SameTextIgnoringCase(components[i].name, name)) return i;
  return std::nullopt;
}

std::vector<size_t> FormModel::Children(size_t index) const {
  std::vector<size_t> out;
  // Children stand after their parent, so the search can start behind it. Only direct children are
  // returned.
  for (size_t i = index + 1; i < components.size(); ++i)
    if (components[i].parent == static_cast<int>(index)) out.push_back(i);
  return out;
}

int FormModel::OwnerBelow(int parent) const {
  if (parent < 0) return -1;
  // The walk starts with `parent` itself, so a component directly below an inline one is owned by
  // it. It ends at the root, index 0, whose flags are not looked at.
  for (int p = parent; p > 0; p = components[static_cast<size_t>(p)].parent)
    if (components[static_cast<size_t>(p)].flags & kFlagInline) return p;
  return 0;
}

void FormModel::SetStored(size_t component, std::string_view property, FormValue value) {
  auto& props = components.at(component).properties;
  // Searches from the back, as Stored does, so that with duplicates the entry that reads see is
  // the one changed. A new property goes to the end.
  for (auto it = props.rbegin(); it != props.rend(); ++it)
    if (SameTextIgnoringCase(it->name, property)) {
      it->value = std::move(value);
      return;
    }
  props.push_back({std::string(property), std::move(value)});
}

void FormModel::RemoveStored(size_t component, std::string_view property) {
  auto& props = components.at(component).properties;
  // Removes all duplicates; if only the last went, an earlier one would become the stored value.
  std::erase_if(props, [&](const FormProperty& p) { return SameTextIgnoringCase(p.name, property); });
}

namespace {

// The class whose table describes a component: the pool form for the root, else its
// registered class.
const ClassInfo* ClassOf(const FormModel& model, size_t component) {
  if (component == 0) return &PoolFormClass();
  const ControlClass c = model.components[component].control_class;
  // Only the root may be the pool form; further down, that class counts as not registered.
  return c == ControlClass::PoolForm ? nullptr : ClassInfoOf(c);
}

// Callers test `property` alone: when it is null, `error` says why.
struct Lookup {
  const ClassInfo* info = nullptr;
  const PropertyInfo* property = nullptr;
  std::string error;
};

Lookup Find(const FormModel& model, size_t component, std::string_view property) {
  Lookup l;
  if (component >= model.components.size()) {
    l.error = "no component " + std::to_string(component);
    return l;
  }
  const FormComponent& c = model.components[component];
  l.info = ClassOf(model, component);
  if (!l.info) {
    l.error = c.name + ": class " + c.class_name + " is not registered";
    return l;
  }
  l.property = l.info->Find(property);
  if (!l.property) l.error = c.name + ": " + l.info->name + " has no published property " + std::string(property);
  return l;
}

// a * b / c rounded half away from zero, as the system's MulDiv rounds.
int64_t MulDivRound(int64_t a, int64_t b, int64_t c) {
  const int64_t p = a * b;
  // C++ division drops the fraction, so half of c is first added away from zero: for -11 * 72 /
  // 96, p is -792, then -840, and the result is -8. c must be positive.
  return (p >= 0 ? p + c / 2 : p - c / 2) / c;
}

PropertyResult Fail(std::string error) { return {false, "", std::move(error)}; }

}  // namespace

PropertyResult FormModel::GetPropertyText(size_t component, std::string_view property) const {
  const Lookup l = Find(*this, component, property);
  if (!l.property) return Fail(l.error);
  const PropertyInfo& p = *l.property;
  const FormComponent& c = components[component];

  if (p.kind == PropertyKind::Name) return {true, c.name, ""};
  // Font.Size is computed from Font.Height and so takes over that property's stored value, parent
  // or default. A height of -11 reads as size 8.
  if (p.kind == PropertyKind::FontSize) {
    // Points from the font's height in pixels at 96 pixels per inch.
    PropertyResult height = GetPropertyText(component, "Font.Height");
    if (!height.ok) return height;
    const int64_t h = std::stoll(height.text);  // a decimal integer text by construction
    if (h < INT32_MIN || h > INT32_MAX) return Fail(c.name + ".Font.Height: " + height.text + " is out of range");
    return {true, std::to_string(-MulDivRound(h, 72, 96)), ""};
  }
  if (const FormValue* stored = c.Stored(p.StoredName())) {
    std::string error;
    if (auto text = StoredValueToText(p, *stored, error)) return {true, *text, ""};
    return Fail(c.name + "." + p.name + ": " + error);
  }
  // A parent always comes before its children; the check keeps a malformed model from
  // following itself.
  if (p.follows && c.parent >= 0 && static_cast<size_t>(c.parent) < component) {
    PropertyResult follows = GetPropertyText(component, p.follows);
    if (follows.ok && follows.text == "True") {
      const size_t parent = static_cast<size_t>(c.parent);
      const ClassInfo* parent_info = ClassOf(*this, parent);
      if (parent_info && parent_info->Find(p.name)) return GetPropertyText(parent, p.name);
    }
  }
  if (p.kind == PropertyKind::TabOrder) {
    // Unstored, a windowed control's tab position is its place among its parent's windowed
    // children in creation order.
    int position = 0;
    if (c.parent >= 0)
      for (size_t sibling : Children(static_cast<size_t>(c.parent))) {
        if (sibling == component) break;
        // Controls without a window take no number: after a label and an edit, a button reads 1 if
        // only the label is not windowed.
        const ClassInfo* info = ClassOf(*this, sibling);
        if (info && info->windowed) ++position;
      }
    return {true, std::to_string(position), ""};
  }
  return {true, p.default_text, ""};
}

PropertyResult FormModel::SetPropertyText(size_t component, std::string_view property, std::string_view text) {
  const Lookup l = Find(*this, component, property);
  if (!l.property) return Fail(l.error);
  const PropertyInfo& p = *l.property;
  FormComponent& c = components[component];

  std::string error;
  // Converted before anything is changed, so text that does not fit leaves the component as it
  // was.
  std::optional<FormValue> value = TextToStoredValue(p, text, error);
  if (!value) return Fail(c.name + "." + p.name + ": " + error);

  if (p.kind == PropertyKind::Name) {
    // Names are compared over all components, the root and those inside inline ones included. The
    // component itself is left out, so a change of case alone is allowed.
    for (size_t i = 0; i < components.size(); ++i)
      if (i != component && SameTextIgnoringCase(components[i].name, text))
        return Fail(c.name + ".Name: a component named " + std::string(text) + " exists already");
    c.name = std::string(text);
    return {true, "", ""};
  }
  if (p.kind == PropertyKind::FontSize) {
    // The reverse of the read: size 8 gives 768 / 72, rounded to 11, and is stored as height -11.
    const int64_t height = -MulDivRound(value->integer, 96, 72);
    if (height < INT32_MIN || height > INT32_MAX) return Fail(c.name + "." + p.name + ": '" + std::string(text) + "' is too large");
    SetStored(component, "Font.Height", IntValue(height));
  } else if (value->type == ValueType::Null) {
    RemoveStored(component, p.StoredName());
  } else {
    SetStored(component, p.StoredName(), std::move(*value));
  }
  // A control given its own font or colour no longer follows its parent's.
  if (p.follows) SetStored(component, p.follows, BoolValue(false));
  return {true, "", ""};
}

std::string CheckRegisteredClasses(const FormModel& model) {
  // Uses the same ClassOf as property access, so a component that passes will not fail there for
  // want of a class.
  for (size_t i = 1; i < model.components.size(); ++i)
    if (!ClassOf(model, i))
      return "Class " + model.components[i].class_name + " not found (component " + model.components[i].name + ")";
  return "";
}

}  // namespace setup::forms
