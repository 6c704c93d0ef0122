/*
 * Renders the form class descriptions as two Markdown tables in one string. The class list is
 * gathered once and feeds both tables: the first groups properties by name and type text, the
 * second walks each class in list order and gives its properties with their defaults. TypeText
 * supplies both the wording and the grouping key, so changing its text can split or merge rows.
 */
#include "form_classes.hpp"

#include <map>
#include <vector>

#include "forms/published_properties.hpp"

namespace setup::tools {

namespace {

using forms::ClassInfo;
using forms::PropertyInfo;
using forms::PropertyKind;

std::string Join(std::span<const char* const> idents) {
  std::string s;
  for (const char* i : idents) s += (s.empty() ? "" : ", ") + std::string(i);
  return s;
}

std::string TypeText(const PropertyInfo& p) {
  std::string t;
  switch (p.kind) {
    case PropertyKind::Integer: t = "integer"; break;
    case PropertyKind::Boolean: t = "`True`, `False`"; break;
    case PropertyKind::Enum: t = "one of " + Join(p.idents); break;
    case PropertyKind::Set: t = "set of " + Join(p.idents); break;
    case PropertyKind::Color: t = "colour"; break;
    case PropertyKind::Charset: t = "character set"; break;
    case PropertyKind::Cursor: t = "cursor"; break;
    case PropertyKind::String: t = "string"; break;
    case PropertyKind::Char: t = "character"; break;
    case PropertyKind::Strings: t = std::string("lines, stored as `") + p.StoredName() + "`"; break;
    case PropertyKind::Component: t = "component name"; break;
    case PropertyKind::Name: t = "the component's own name"; break;
    case PropertyKind::FontSize: t = "integer: points, stored as `Font.Height` at 96 pixels per inch"; break;
    case PropertyKind::TabOrder: t = "integer; unstored, the place among the parent's windowed controls"; break;
  }
  // The suffix is part of the compared text, so two integer properties get separate rows if only
  // one follows its parent.
  if (p.follows) t += std::string("; unstored, the parent's while `") + p.follows + "` is True";
  return t;
}

// An empty result tells the caller to print the name alone. An empty default_text still yields a
// pair of backticks, so it is not mistaken for that case.
std::string DefaultText(const PropertyInfo& p) {
  if (p.kind == PropertyKind::Name || p.kind == PropertyKind::TabOrder) return "";
  return std::string("`") + p.default_text + "`";
}

}  // namespace

std::string DescribeFormClasses() {
  // Only addresses are kept, so the class objects must outlive both loops below.
  std::vector<const ClassInfo*> classes{&forms::PoolFormClass()};
  for (const auto& c : forms::RegisteredClasses()) classes.push_back(&c);

  // Property types: one row per distinct name and type, with the classes that differ.
  std::map<std::string, std::vector<std::pair<std::string, std::vector<std::string>>>> types;
  for (const ClassInfo* c : classes)
    for (const auto& p : c->properties) {
      auto& variants = types[p.name];
      const std::string t = TypeText(p);
      // A linear search keeps the types of a name in the order first met, while the map sorts the
      // names.
      auto it = variants.begin();
      while (it != variants.end() && it->first != t) ++it;
      if (it == variants.end()) {
        variants.push_back({t, {}});
        // push_back may reallocate and invalidate `it`, so it is taken afresh.
        it = variants.end() - 1;
      }
      it->second.push_back(c->name);
    }
  std::string out = "| Property | Type |\n|---|---|\n";
  for (const auto& [name, variants] : types)
    for (const auto& [type, users] : variants) {
      out += "| " + name + " | " + type;
      // Classes are named only where a name has several types: integer in A and B but string in C
      // gives rows ending "(A, B)" and "(C)".
      if (variants.size() > 1) {
        out += " (";
        for (size_t i = 0; i < users.size(); ++i) out += (i ? ", " : "") + users[i];
        out += ")";
      }
      out += " |\n";
    }

  out += "\n| Class | Published properties and their defaults |\n|---|---|\n";
  for (const ClassInfo* c : classes) {
    out += "| " + c->name + " | ";
    for (size_t i = 0; i < c->properties.size(); ++i) {
      const auto& p = c->properties[i];
      const std::string d = DefaultText(p);
      out += (i ? ", " : "") + std::string(p.name) + (d.empty() ? "" : " " + d);
    }
    out += " |\n";
  }
  return out;
}

}  // namespace setup::tools
