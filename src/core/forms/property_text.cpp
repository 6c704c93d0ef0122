// The text forms of property values: named values first, then the conversions by kind.
#include "forms/property_text.hpp"


#include "base/int_text.hpp"
#include "base/text.hpp"

namespace setup::forms {

namespace {

using K = PropertyKind;

// ---- Named values ------------------------------------------------------------------------

struct NamedValue {
  const char* name;
  int32_t value;
};

constexpr int32_t kSys = static_cast<int32_t>(0x80000000u);
const NamedValue kColors[] = {
    {"clBlack", 0x000000},  {"clMaroon", 0x000080},  {"clGreen", 0x008000},    {"clOlive", 0x008080},
    {"clNavy", 0x800000},   {"clPurple", 0x800080},  {"clTeal", 0x808000},     {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0}, {"clRed", 0x0000FF},     {"clLime", 0x00FF00},     {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},   {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00},     {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0}, {"clSkyBlue", 0xF0CAA6}, {"clCream", 0xF0FBFF}, {"clMedGray", 0xA4A0A0},
    {"clScrollBar", kSys | 0},  {"clBackground", kSys | 1}, {"clActiveCaption", kSys | 2},
    {"clInactiveCaption", kSys | 3}, {"clMenu", kSys | 4}, {"clWindow", kSys | 5},
    {"clWindowFrame", kSys | 6}, {"clMenuText", kSys | 7}, {"clWindowText", kSys | 8},
    {"clCaptionText", kSys | 9}, {"clActiveBorder", kSys | 10}, {"clInactiveBorder", kSys | 11},
    {"clAppWorkSpace", kSys | 12}, {"clHighlight", kSys | 13}, {"clHighlightText", kSys | 14},
    {"clBtnFace", kSys | 15}, {"clBtnShadow", kSys | 16}, {"clGrayText", kSys | 17},
    {"clBtnText", kSys | 18}, {"clInactiveCaptionText", kSys | 19}, {"clBtnHighlight", kSys | 20},
    {"cl3DDkShadow", kSys | 21}, {"cl3DLight", kSys | 22}, {"clInfoText", kSys | 23},
    {"clInfoBk", kSys | 24}, {"clHotLight", kSys | 26}, {"clGradientActiveCaption", kSys | 27},
    {"clGradientInactiveCaption", kSys | 28}, {"clMenuHighlight", kSys | 29}, {"clMenuBar", kSys | 30},
    {"clNone", 0x1FFFFFFF}, {"clDefault", 0x20000000},
};

const NamedValue kCharsets[] = {
    {"ANSI_CHARSET", 0},        {"DEFAULT_CHARSET", 1},     {"SYMBOL_CHARSET", 2},    {"MAC_CHARSET", 77},
    {"SHIFTJIS_CHARSET", 128},  {"HANGEUL_CHARSET", 129},   {"JOHAB_CHARSET", 130},   {"GB2312_CHARSET", 134},
    {"CHINESEBIG5_CHARSET", 136}, {"GREEK_CHARSET", 161},   {"TURKISH_CHARSET", 162}, {"VIETNAMESE_CHARSET", 163},
    {"HEBREW_CHARSET", 177},    {"ARABIC_CHARSET", 178},    {"BALTIC_CHARSET", 186},  {"RUSSIAN_CHARSET", 204},
    {"THAI_CHARSET", 222},      {"EASTEUROPE_CHARSET", 238}, {"OEM_CHARSET", 255},
};

const NamedValue kCursors[] = {
    {"crDefault", 0},     {"crNone", -1},      {"crArrow", -2},     {"crCross", -3},      {"crIBeam", -4},
    {"crSizeNESW", -6},   {"crSizeNS", -7},    {"crSizeNWSE", -8},  {"crSizeWE", -9},     {"crUpArrow", -10},
    {"crHourGlass", -11}, {"crDrag", -12},     {"crNoDrop", -13},   {"crHSplit", -14},    {"crVSplit", -15},
    {"crMultiDrag", -16}, {"crSQLWait", -17},  {"crNo", -18},       {"crAppStart", -19},  {"crHelp", -20},
    {"crHandPoint", -21}, {"crSizeAll", -22},
};

template <size_t N>
const char* NameOf(const NamedValue (&table)[N], int32_t value) {
  for (const auto& n : table)
    if (n.value == value) return n.name;
  return nullptr;
}

template <size_t N>
const NamedValue* Named(const NamedValue (&table)[N], std::string_view name) {
  for (const auto& n : table)
    if (SameTextIgnoringCase(n.name, name)) return &n;
  return nullptr;
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

bool IsIdentifier(std::string_view s) {
  if (s.empty()) return false;
  auto start = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; };
  if (!start(s[0])) return false;
  for (char c : s)
    if (!start(c) && !(c >= '0' && c <= '9')) return false;
  return true;
}

std::optional<int64_t> IntegerOf(const FormValue& v) {
  switch (v.type) {
    case ValueType::Int8:
    case ValueType::Int16:
    case ValueType::Int32:
    case ValueType::Int64:
      return v.integer;
    default:
      return std::nullopt;
  }
}

int IdentIndex(std::span<const char* const> idents, std::string_view name) {
  for (size_t i = 0; i < idents.size(); ++i)
    if (SameTextIgnoringCase(idents[i], name)) return static_cast<int>(i);
  return -1;
}

// A named value (colour, character set, cursor) from its stored form.
template <size_t N>
std::optional<std::string> NamedToText(const NamedValue (&table)[N], const FormValue& value, bool hex,
                                        std::string& error, const char* what) {
  int32_t n;
  if (value.type == ValueType::Ident) {
    const NamedValue* named = Named(table, value.text);
    if (!named) {
      error = "'" + value.text + "' is not a " + what + " identifier";
      return std::nullopt;
    }
    n = named->value;
  } else if (auto i = IntegerOf(value); i && *i >= INT32_MIN && *i <= INT32_MAX) {
    n = static_cast<int32_t>(*i);
  } else {
    error = std::string("the stored value is not a ") + what;
    return std::nullopt;
  }
  if (const char* name = NameOf(table, n)) return std::string(name);
  if (hex) return "$" + HexText(static_cast<uint32_t>(n), 8);
  return std::to_string(n);
}

template <size_t N>
std::optional<FormValue> NamedFromText(const NamedValue (&table)[N], std::string_view text, int32_t lo, int32_t hi,
                                       std::string& error, const char* what) {
  const std::string_view t = Trim(text);
  if (const NamedValue* named = Named(table, t)) return IdentValue(named->name);
  auto n = TryTextToInt(t);
  if (!n || *n < lo || *n > hi) {
    error = "'" + std::string(text) + "' is not a " + what;
    return std::nullopt;
  }
  if (const char* name = NameOf(table, *n)) return IdentValue(name);
  return IntValue(*n);
}

}  // namespace

std::string ColorToText(int32_t color) {
  std::string error;
  return *NamedToText(kColors, IntValue(color), true, error, "colour");
}

std::optional<int32_t> TextToColor(std::string_view text) {
  const std::string_view t = Trim(text);
  if (const NamedValue* named = Named(kColors, t)) return named->value;
  return TryTextToInt(t);
}

std::optional<std::string> StringValueText(const FormValue& value) {
  switch (value.type) {
    case ValueType::String:
    case ValueType::LString:
      return value.text;
    case ValueType::WString: {
      std::string out;
      for (char16_t u : value.wide) out += u <= 0xFF ? static_cast<char>(u) : '?';
      return out;
    }
    case ValueType::Utf8String: {
      std::string out;
      const std::string& s = value.text;
      for (size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
        uint32_t cp = len == 1 ? b : len == 2 ? (b & 0x1F) : len == 3 ? (b & 0x0F) : (b & 0x07);
        bool ok = len != 0 && i + len <= s.size();
        for (size_t k = 1; ok && k < len; ++k) {
          const auto cb = static_cast<unsigned char>(s[i + k]);
          ok = (cb & 0xC0) == 0x80;
          cp = (cp << 6) | (cb & 0x3F);
        }
        if (!ok) {
          out += '?';
          ++i;
          continue;
        }
        out += cp <= 0xFF ? static_cast<char>(cp) : '?';
        i += len;
      }
      return out;
    }
    default:
      return std::nullopt;
  }
}

std::optional<std::string> StoredValueToText(const PropertyInfo& property, const FormValue& value,
                                             std::string& error) {
  switch (property.kind) {
    case K::Integer:
    case K::TabOrder:
    case K::FontSize:
      if (auto n = IntegerOf(value)) return std::to_string(*n);
      error = "the stored value is not an integer";
      return std::nullopt;
    case K::Boolean:
      if (value.type == ValueType::True) return std::string("True");
      if (value.type == ValueType::False) return std::string("False");
      error = "the stored value is not True or False";
      return std::nullopt;
    case K::Enum:
      if (value.type == ValueType::Ident) {
        const int i = IdentIndex(property.idents, value.text);
        if (i >= 0) return std::string(property.idents[static_cast<size_t>(i)]);
      }
      error = "the stored value is not one of the property's identifiers";
      return std::nullopt;
    case K::Set: {
      if (value.type != ValueType::Set) {
        error = "the stored value is not a set";
        return std::nullopt;
      }
      std::vector<bool> in(property.idents.size());
      for (const auto& m : value.members) {
        const int i = IdentIndex(property.idents, m);
        if (i < 0) {
          error = "'" + m + "' is not a member of the property's set";
          return std::nullopt;
        }
        in[static_cast<size_t>(i)] = true;
      }
      std::string out = "[";
      for (size_t i = 0; i < in.size(); ++i)
        if (in[i]) out += (out.size() > 1 ? "," : "") + std::string(property.idents[i]);
      return out + "]";
    }
    case K::Color:
      return NamedToText(kColors, value, true, error, "colour");
    case K::Charset:
      return NamedToText(kCharsets, value, false, error, "character set");
    case K::Cursor:
      return NamedToText(kCursors, value, false, error, "cursor");
    case K::String:
    case K::Name:
      if (auto s = StringValueText(value)) return s;
      error = "the stored value is not a string";
      return std::nullopt;
    case K::Char: {
      auto s = StringValueText(value);
      std::optional<unsigned char> ch;
      if (s && s->size() == 1) ch = static_cast<unsigned char>((*s)[0]);
      if (auto n = IntegerOf(value); n && *n >= 0 && *n <= 255) ch = static_cast<unsigned char>(*n);
      if (!ch) {
        error = "the stored value is not a character";
        return std::nullopt;
      }
      if (*ch >= 33 && *ch <= 127) return std::string(1, static_cast<char>(*ch));
      return "#" + std::to_string(*ch);
    }
    case K::Strings: {
      if (value.type != ValueType::List) {
        error = "the stored value is not a list of strings";
        return std::nullopt;
      }
      std::string out;
      for (const auto& item : value.list) {
        auto s = StringValueText(item);
        if (!s) {
          error = "the stored list holds a value that is not a string";
          return std::nullopt;
        }
        out += *s + "\r\n";
      }
      return out;
    }
    case K::Component:
      if (value.type == ValueType::Ident) return value.text;
      if (value.type == ValueType::Nil) return std::string();
      error = "the stored value is not a component reference";
      return std::nullopt;
  }
  error = "unknown property kind";
  return std::nullopt;
}

std::optional<FormValue> TextToStoredValue(const PropertyInfo& property, std::string_view text,
                                           std::string& error) {
  auto bad = [&](const char* what) -> std::optional<FormValue> {
    error = "'" + std::string(text) + "' is not " + what;
    return std::nullopt;
  };
  switch (property.kind) {
    case K::Integer:
    case K::TabOrder:
    case K::FontSize:
      if (auto n = TryTextToInt(Trim(text))) return IntValue(*n);
      return bad("an integer");
    case K::Boolean: {
      const std::string_view t = Trim(text);
      if (SameTextIgnoringCase(t, "True")) return BoolValue(true);
      if (SameTextIgnoringCase(t, "False")) return BoolValue(false);
      return bad("True or False");
    }
    case K::Enum: {
      const int i = IdentIndex(property.idents, Trim(text));
      if (i < 0) return bad("one of the property's identifiers");
      return IdentValue(property.idents[static_cast<size_t>(i)]);
    }
    case K::Set: {
      std::string_view t = Trim(text);
      if (t.size() < 2 || t.front() != '[' || t.back() != ']') return bad("a set such as [a,b]");
      t = Trim(t.substr(1, t.size() - 2));
      std::vector<bool> in(property.idents.size());
      while (!t.empty()) {
        const size_t comma = t.find(',');
        const std::string_view member = Trim(t.substr(0, comma));
        const int i = IdentIndex(property.idents, member);
        if (i < 0) return bad("a set of the property's identifiers");
        in[static_cast<size_t>(i)] = true;
        if (comma == std::string_view::npos) break;
        t = t.substr(comma + 1);
        if (Trim(t).empty()) return bad("a set such as [a,b]");
      }
      FormValue v;
      v.type = ValueType::Set;
      for (size_t i = 0; i < in.size(); ++i)
        if (in[i]) v.members.emplace_back(property.idents[i]);
      return v;
    }
    case K::Color:
      return NamedFromText(kColors, text, INT32_MIN, INT32_MAX, error, "colour");
    case K::Charset:
      return NamedFromText(kCharsets, text, 0, 255, error, "character set");
    case K::Cursor:
      return NamedFromText(kCursors, text, -32768, 32767, error, "cursor");
    case K::String:
      return StrValue(text);
    case K::Name:
      if (!IsIdentifier(text)) return bad("a component name");
      return StrValue(text);
    case K::Char: {
      if (text.size() == 1) return StrValue(text);
      if (text.size() > 1 && text[0] == '#') {
        auto n = TryTextToInt(text.substr(1));
        if (n && *n >= 0 && *n <= 255 && text[1] >= '0' && text[1] <= '9')
          return StrValue(std::string(1, static_cast<char>(*n)));
      }
      return bad("a character (one character or #n)");
    }
    case K::Strings: {
      FormValue v;
      const auto lines = SplitLines(text);
      if (lines.empty()) return v;  // Null: an empty list is not stored
      v.type = ValueType::List;
      for (const auto& line : lines) v.list.push_back(StrValue(line));
      return v;
    }
    case K::Component: {
      const std::string_view t = Trim(text);
      if (t.empty()) return FormValue{};
      if (!IsIdentifier(t)) return bad("a component name");
      return IdentValue(t);
    }
  }
  error = "unknown property kind";
  return std::nullopt;
}

}  // namespace setup::forms
