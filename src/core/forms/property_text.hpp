// The types of published properties and their text forms, as an object inspector shows
// them: how a stored value reads as text and which text gives which stored value, with the
// named colours, character sets and cursors.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "forms/form_model.hpp"

namespace setup::forms {

enum class PropertyKind {
  Integer,    // decimal text; stored as the smallest integer type
  Boolean,    // True / False
  Enum,       // one identifier of `idents`
  Set,        // "[a,b]" of identifiers of `idents`, in their order
  Color,      // colour identifier where one exists, else "$00BBGGRR"-style hex
  Charset,    // character-set identifier where one exists, else decimal
  Cursor,     // cursor identifier where one exists, else decimal
  String,     // the text itself
  Char,       // a printable character as itself, others as "#n"
  Strings,    // a string list: every line followed by CR LF
  Component,  // the name of another component, "" for none
  Name,       // the component's own name
  FontSize,   // points, derived from Font.Height at 96 pixels per inch
  TabOrder,   // an integer; unstored, the position among the parent's windowed children
};

struct PropertyInfo {
  const char* name;                  // published name, dotted for nested objects
  PropertyKind kind;
  const char* default_text;          // text form of the default ("" for none)
  std::span<const char* const> idents = {};  // Enum and Set members in ordinal order
  const char* stored_as = nullptr;   // stored name when it differs ("Items.Strings")
  const char* follows = nullptr;     // "ParentFont"/"ParentColor": unstored, the parent's value
                                     // while that flag reads True; writing clears the flag
  const char* StoredName() const { return stored_as ? stored_as : name; }
};

// The text form of a stored value for a property; nullopt with `error` set when the value
// does not fit the property's type.
std::optional<std::string> StoredValueToText(const PropertyInfo& property, const FormValue& value,
                                             std::string& error);
// The value to store for a property's text form; nullopt with `error` set when the text is
// not a valid value. A Strings or Component value of "" gives a Null value: nothing stored.
std::optional<FormValue> TextToStoredValue(const PropertyInfo& property, std::string_view text,
                                           std::string& error);

// Colours as the class library names and prints them.
std::string ColorToText(int32_t color);
std::optional<int32_t> TextToColor(std::string_view text);

// 8-bit text of a string value of any of the string types; UTF-16 units and code points
// above 255 become "?".
std::optional<std::string> StringValueText(const FormValue& value);

}  // namespace setup::forms
