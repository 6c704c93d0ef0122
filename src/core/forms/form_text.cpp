#include "forms/form_text.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <type_traits>
#include <system_error>

#include "base/int_text.hpp"
#include "base/text.hpp"
#include "forms/form_stream.hpp"

namespace setup::forms {

namespace {

bool IdentStart(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_'; }
bool IdentChar(char c) { return IdentStart(c) || (c >= '0' && c <= '9'); }
bool Digit(char c) { return c >= '0' && c <= '9'; }

// An identifier, optionally dotted ("Font.Style", "Form2.Edit1").
bool IsIdentifier(std::string_view s, bool dotted) {
  size_t i = 0;
  for (;;) {
    if (i >= s.size() || !IdentStart(s[i])) return false;
    while (i < s.size() && IdentChar(s[i])) ++i;
    if (i == s.size()) return true;
    if (!dotted || s[i] != '.') return false;
    ++i;
  }
}

// ---- Lexer --------------------------------------------------------------------------------

enum class Tok { End, Ident, Integer, Float, String, Symbol };

struct Token {
  Tok kind = Tok::End;
  int line = 1;
  std::string text;        // identifier, number text, or the symbol
  int64_t integer = 0;     // Integer
  char suffix = 0;         // Float: 0 (extended), 's', 'd', 'c' or 'r' (double)
  std::u16string units;    // String: characters, each 0..65535
  bool wide = false;       // String: some character is above 255
};

class Lexer {
 public:
  explicit Lexer(std::string_view text) : s_(text) {}

  [[noreturn]] void Fail(const std::string& what, int line) const {
    throw FormFormatError("line " + std::to_string(line) + ": " + what, static_cast<uint64_t>(line));
  }

  Token Next() {
    SkipBlanks();
    Token t;
    t.line = line_;
    if (p_ >= s_.size()) return t;
    const char c = s_[p_];
    if (IdentStart(c)) {
      const size_t start = p_;
      while (p_ < s_.size() && IdentChar(s_[p_])) ++p_;
      while (p_ + 1 < s_.size() && s_[p_] == '.' && IdentStart(s_[p_ + 1])) {
        ++p_;
        while (p_ < s_.size() && IdentChar(s_[p_])) ++p_;
      }
      t.kind = Tok::Ident;
      t.text = std::string(s_.substr(start, p_ - start));
      return t;
    }
    if (Digit(c) || ((c == '-' || c == '+') && p_ + 1 < s_.size() && Digit(s_[p_ + 1]))) return Number(t);
    if (c == '$') return HexNumber(t);
    if (c == '\'' || c == '#') return String(t);
    if (c != '\0' && std::strchr("=:[](){}<>,+", c)) {
      t.kind = Tok::Symbol;
      t.text = std::string(1, c);
      ++p_;
      return t;
    }
    Fail("unexpected character " + Describe(c), line_);
  }

  // The hexadecimal digits of binary data up to the closing brace, which is consumed.
  std::string HexUntilBrace() {
    std::string bytes;
    int high = -1;
    const int start_line = line_;
    for (;;) {
      SkipBlanks();
      if (p_ >= s_.size()) Fail("expected hexadecimal digits or } to close the binary data opened on line " + std::to_string(start_line), line_);
      const char c = s_[p_++];
      if (c == '}') break;
      const int v = HexDigit(c);
      if (v < 0) Fail("expected a hexadecimal digit in binary data, found " + Describe(c), line_);
      if (high < 0) {
        high = v;
      } else {
        bytes += static_cast<char>((high << 4) | v);
        high = -1;
      }
    }
    if (high >= 0) Fail("binary data has an odd number of hexadecimal digits", line_);
    return bytes;
  }

  int Line() const { return line_; }

 private:
  static std::string Describe(char c) {
    const auto u = static_cast<unsigned char>(c);
    if (u >= 33 && u < 127) return std::string("'") + c + "'";
    return "#" + std::to_string(u);
  }

  void SkipBlanks() {
    while (p_ < s_.size()) {
      const char c = s_[p_];
      if (c == '\n') {
        ++line_;
      } else if (c != ' ' && c != '\t' && c != '\r') {
        break;
      }
      ++p_;
    }
  }

  Token Number(Token& t) {
    const size_t start = p_;
    if (s_[p_] == '-' || s_[p_] == '+') ++p_;
    while (p_ < s_.size() && Digit(s_[p_])) ++p_;
    bool real = false;
    if (p_ + 1 < s_.size() && s_[p_] == '.' && Digit(s_[p_ + 1])) {
      real = true;
      ++p_;
      while (p_ < s_.size() && Digit(s_[p_])) ++p_;
    }
    if (p_ < s_.size() && (s_[p_] == 'e' || s_[p_] == 'E')) {
      size_t q = p_ + 1;
      if (q < s_.size() && (s_[q] == '-' || s_[q] == '+')) ++q;
      if (q < s_.size() && Digit(s_[q])) {
        real = true;
        p_ = q;
        while (p_ < s_.size() && Digit(s_[p_])) ++p_;
      }
    }
    t.text = std::string(s_.substr(start, p_ - start));
    if (p_ < s_.size() && std::strchr("sScCdDrR", s_[p_]) && (p_ + 1 >= s_.size() || !IdentChar(s_[p_ + 1]))) {
      t.suffix = AsciiLower(s_[p_++]);
      real = true;
    }
    if (p_ < s_.size() && (IdentChar(s_[p_]) || s_[p_] == '.'))
      Fail("malformed number " + t.text + std::string(1, s_[p_]), line_);
    if (real) {
      t.kind = Tok::Float;
      return t;
    }
    t.kind = Tok::Integer;
    const char* first = t.text.data() + (t.text[0] == '+' ? 1 : 0);
    auto [end, ec] = std::from_chars(first, t.text.data() + t.text.size(), t.integer);
    if (ec != std::errc() || end != t.text.data() + t.text.size())
      Fail("the integer " + t.text + " is out of the 64-bit range", t.line);
    return t;
  }

  Token HexNumber(Token& t) {
    const size_t start = p_++;
    uint64_t v = 0;
    size_t digits = 0;
    while (p_ < s_.size() && HexDigit(s_[p_]) >= 0) {
      if (++digits > 16) Fail("the hexadecimal number is longer than 16 digits", line_);
      v = (v << 4) | static_cast<uint64_t>(HexDigit(s_[p_++]));
    }
    if (digits == 0 || (p_ < s_.size() && IdentChar(s_[p_])))
      Fail("malformed hexadecimal number " + std::string(s_.substr(start, p_ - start + 1)), line_);
    t.kind = Tok::Integer;
    t.text = std::string(s_.substr(start, p_ - start));
    // Up to eight digits are a 32-bit value ($FFFFFFFF is -1), as the class library reads them.
    t.integer = digits <= 8 ? static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(v))) : static_cast<int64_t>(v);
    return t;
  }

  // A string: quoted parts ('it''s') and character codes (#13, #$0D) with nothing between.
  Token String(Token& t) {
    t.kind = Tok::String;
    while (p_ < s_.size() && (s_[p_] == '\'' || s_[p_] == '#')) {
      if (s_[p_] == '\'') {
        ++p_;
        for (;;) {
          if (p_ >= s_.size() || s_[p_] == '\n' || s_[p_] == '\r') Fail("unterminated string", line_);
          const char c = s_[p_++];
          if (c == '\'') {
            if (p_ < s_.size() && s_[p_] == '\'') {
              ++p_;
            } else {
              break;
            }
          }
          t.units += static_cast<char16_t>(static_cast<unsigned char>(c));
        }
      } else {
        ++p_;
        uint32_t code = 0;
        size_t digits = 0;
        if (p_ < s_.size() && s_[p_] == '$') {
          ++p_;
          while (p_ < s_.size() && HexDigit(s_[p_]) >= 0 && code <= 0xFFFF) {
            code = code * 16 + static_cast<uint32_t>(HexDigit(s_[p_++]));
            ++digits;
          }
        } else {
          while (p_ < s_.size() && Digit(s_[p_]) && code <= 0xFFFF) {
            code = code * 10 + static_cast<uint32_t>(s_[p_++] - '0');
            ++digits;
          }
        }
        if (digits == 0) Fail("expected a character code after #", line_);
        if (code > 0xFFFF) Fail("character code above 65535", line_);
        if (code > 255) t.wide = true;
        t.units += static_cast<char16_t>(code);
      }
    }
    return t;
  }

  std::string_view s_;
  size_t p_ = 0;
  int line_ = 1;
};

// A decimal number token as a float of type T. Values too small for the type become
// subnormal or zero; values too large for it are an error.
template <class T>
bool ParseFloat(const char* first, const char* last, T& out) {
  auto [end, ec] = std::from_chars(first, last, out);
  if (ec == std::errc()) return end == last;
  if (ec != std::errc::result_out_of_range) return false;
  const std::string copy(first, last);
  char* stop = nullptr;
  T x;
  if constexpr (std::is_same_v<T, float>) {
    x = std::strtof(copy.c_str(), &stop);
  } else if constexpr (std::is_same_v<T, double>) {
    x = std::strtod(copy.c_str(), &stop);
  } else {
    x = std::strtold(copy.c_str(), &stop);
  }
  if (stop != copy.c_str() + copy.size() || std::isinf(x)) return false;
  out = x;
  return true;
}

// ---- Parser -------------------------------------------------------------------------------

class Parser {
 public:
  explicit Parser(std::string_view text) : lex_(text) { Advance(); }

  FormModel Parse() {
    FormModel model;
    ParseObject(model, -1, 1);
    if (cur_.kind != Tok::End) Fail("expected the end of the text after the root's end");
    return model;
  }

 private:
  void Advance() { cur_ = lex_.Next(); }
  Token PeekNext() const {
    Lexer copy = lex_;
    return copy.Next();
  }

  static std::string Describe(const Token& t) {
    switch (t.kind) {
      case Tok::End:
        return "the end of the text";
      case Tok::Ident:
        return "'" + t.text + "'";
      case Tok::Integer:
      case Tok::Float:
        return "the number " + t.text;
      case Tok::String:
        return "a string";
      case Tok::Symbol:
        return "'" + t.text + "'";
    }
    return "?";
  }
  [[noreturn]] void Fail(const std::string& what) const { lex_.Fail(what + ", found " + Describe(cur_), cur_.line); }
  [[noreturn]] void FailAt(const std::string& what, int line) const { lex_.Fail(what, line); }

  bool IsSymbol(char c) const { return cur_.kind == Tok::Symbol && cur_.text[0] == c; }
  void Expect(char c) {
    if (!IsSymbol(c)) Fail(std::string("expected '") + c + "'");
    Advance();
  }
  bool IsWord(const char* word) const { return cur_.kind == Tok::Ident && SameTextIgnoringCase(cur_.text, word); }
  // An identifier that starts a property: the next token is "=".
  bool AtProperty() const {
    if (cur_.kind != Tok::Ident) return false;
    const Token next = PeekNext();
    return next.kind == Tok::Symbol && next.text == "=";
  }

  void CheckDepth(int depth) const {
    if (depth > kMaxFormNesting)
      FailAt("objects and lists nest deeper than " + std::to_string(kMaxFormNesting) + " levels", cur_.line);
  }

  std::string Name(const char* what, bool dotted) {
    if (cur_.kind != Tok::Ident || !IsIdentifier(cur_.text, dotted)) Fail(std::string("expected ") + what);
    if (cur_.text.size() > 255) FailAt(std::string(what) + " longer than 255 characters", cur_.line);
    std::string s = cur_.text;
    Advance();
    return s;
  }

  void ParseObject(FormModel& model, int parent, int depth) {
    CheckDepth(depth);
    uint8_t flags = 0;
    if (IsWord("inherited")) {
      flags = kFlagInherited;
    } else if (IsWord("inline")) {
      flags = kFlagInline;
    } else if (!IsWord("object")) {
      Fail("expected object, inherited or inline");
    }
    Advance();
    std::string first = Name("a component or class name", false);
    FormComponent c;
    if (IsSymbol(':')) {
      Advance();
      c.name = std::move(first);
      c.SetClass(Name("a class name", false));
    } else {
      c.SetClass(std::move(first));
    }
    if (IsSymbol('[')) {
      Advance();
      if (cur_.kind != Tok::Integer || cur_.integer < INT32_MIN || cur_.integer > INT32_MAX)
        Fail("expected a child position (a 32-bit integer)");
      c.child_pos = cur_.integer;
      flags |= kFlagChildPos;
      Advance();
      Expect(']');
    }
    c.flags = flags;
    c.parent = parent;
    if (parent >= 0) c.owner = model.OwnerBelow(parent);
    const size_t index = model.components.size();
    model.components.push_back(std::move(c));

    for (;;) {
      if (AtProperty()) {
        FormProperty p = ParseProperty(depth);
        model.components[index].properties.push_back(std::move(p));
      } else if (IsWord("object") || IsWord("inherited") || IsWord("inline")) {
        ParseObject(model, static_cast<int>(index), depth + 1);
      } else if (IsWord("end")) {
        Advance();
        return;
      } else {
        Fail("expected a property (Name = value), object or end");
      }
    }
  }

  FormProperty ParseProperty(int depth) {
    FormProperty p;
    p.name = Name("a property name", true);
    Expect('=');
    p.value = ParseValue(depth);
    return p;
  }

  FormValue ParseValue(int depth) {
    FormValue v;
    switch (cur_.kind) {
      case Tok::Integer:
        v = IntValue(cur_.integer);
        Advance();
        return v;
      case Tok::Float:
        v = FloatValue(cur_);
        Advance();
        return v;
      case Tok::String: {
        std::u16string units = cur_.units;
        bool wide = cur_.wide;
        Advance();
        while (IsSymbol('+')) {
          Advance();
          if (cur_.kind != Tok::String) Fail("expected a string after '+'");
          units += cur_.units;
          wide = wide || cur_.wide;
          Advance();
        }
        if (wide) {
          v.type = ValueType::WString;
          v.wide = std::move(units);
        } else {
          std::string bytes;
          bytes.reserve(units.size());
          for (char16_t u : units) bytes += static_cast<char>(u);
          v = StrValue(bytes);
        }
        return v;
      }
      case Tok::Ident:
        if (IsWord("True")) {
          v.type = ValueType::True;
        } else if (IsWord("False")) {
          v.type = ValueType::False;
        } else if (IsWord("nil")) {
          v.type = ValueType::Nil;
        } else {
          if (cur_.text.size() > 255) FailAt("an identifier longer than 255 characters", cur_.line);
          v = IdentValue(cur_.text);
        }
        Advance();
        return v;
      case Tok::Symbol:
        break;
      case Tok::End:
      default:
        Fail("expected a value");
    }
    switch (cur_.text[0]) {
      case '[':
        Advance();
        v.type = ValueType::Set;
        if (!IsSymbol(']')) {
          for (;;) {
            v.members.push_back(Name("a set member", false));
            if (IsSymbol(']')) break;
            Expect(',');
          }
        }
        Advance();
        return v;
      case '(':
        CheckDepth(depth + 1);
        Advance();
        v.type = ValueType::List;
        while (!IsSymbol(')')) v.list.push_back(ParseValue(depth + 1));
        Advance();
        return v;
      case '{':
        v.type = ValueType::Binary;
        v.text = lex_.HexUntilBrace();
        Advance();
        return v;
      case '<':
        CheckDepth(depth + 1);
        Advance();
        v.type = ValueType::Collection;
        while (!IsSymbol('>')) {
          if (!IsWord("item")) Fail("expected item or '>'");
          Advance();
          CollectionItem item;
          if (IsSymbol('[')) {
            Advance();
            if (cur_.kind != Tok::Integer || cur_.integer < INT32_MIN || cur_.integer > INT32_MAX)
              Fail("expected an item index (a 32-bit integer)");
            item.index = cur_.integer;
            Advance();
            Expect(']');
          }
          for (;;) {
            if (AtProperty()) {
              item.properties.push_back(ParseProperty(depth + 1));
            } else if (IsWord("end")) {
              Advance();
              break;
            } else {
              Fail("expected a property (Name = value) or end");
            }
          }
          v.items.push_back(std::move(item));
        }
        Advance();
        return v;
      default:
        Fail("expected a value");
    }
  }

  FormValue FloatValue(const Token& t) {
    FormValue v;
    const char* first = t.text.data() + (t.text[0] == '+' ? 1 : 0);
    const char* last = t.text.data() + t.text.size();
    auto bad = [&]() { FailAt("the number " + t.text + " is out of range", t.line); };
    if (t.suffix == 'c') {
      // Currency: exact decimal in ten-thousandths, rounded half away from zero.
      v.type = ValueType::Currency;
      bool negative = false;
      const char* q = first;
      if (*q == '-') {
        negative = true;
        ++q;
      }
      if (std::memchr(q, 'e', static_cast<size_t>(last - q)) || std::memchr(q, 'E', static_cast<size_t>(last - q)))
        FailAt("a currency value takes no exponent: " + t.text, t.line);
      constexpr uint64_t kMax = UINT64_MAX / 10 - 1;  // room for one more digit
      uint64_t scaled = 0;
      int decimals = -1;
      bool round_up = false;
      for (; q < last; ++q) {
        if (*q == '.') {
          decimals = 0;
          continue;
        }
        if (decimals >= 4) {
          if (decimals == 4) round_up = *q >= '5';
          ++decimals;
          continue;
        }
        if (scaled > kMax) bad();
        scaled = scaled * 10 + static_cast<uint64_t>(*q - '0');
        if (decimals >= 0) ++decimals;
      }
      for (int d = decimals < 0 ? 0 : decimals; d < 4; ++d) {
        if (scaled > kMax) bad();
        scaled *= 10;
      }
      if (round_up) ++scaled;
      const uint64_t limit = negative ? (uint64_t{1} << 63) : (uint64_t{1} << 63) - 1;
      if (scaled > limit) bad();
      v.integer = negative ? static_cast<int64_t>(0 - static_cast<uint64_t>(scaled)) : static_cast<int64_t>(scaled);
      return v;
    }
    if (t.suffix == 's') {
      float f;
      if (!ParseFloat(first, last, f)) bad();
      v.type = ValueType::Single;
      v.real = f;
      return v;
    }
    if (t.suffix == 'd' || t.suffix == 'r') {
      double d;
      if (!ParseFloat(first, last, d)) bad();
      v.type = t.suffix == 'd' ? ValueType::Date : ValueType::Double;
      v.real = d;
      return v;
    }
    long double x;
    if (!ParseFloat(first, last, x)) bad();
    v.type = ValueType::Extended;
    v.extended = LongDoubleToExtended(x);
    return v;
  }

  Lexer lex_;
  Token cur_;
};

// ---- Writer -------------------------------------------------------------------------------

std::string Pad(int n) { return std::string(static_cast<size_t>(n), ' '); }

template <class T>
std::string Shortest(T x) {
  if (!std::isfinite(x)) throw std::invalid_argument("the text form has no notation for a floating-point value that is not finite");
  char buf[64];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, x);
  if (ec != std::errc()) throw std::invalid_argument("cannot print a floating-point value");
  return std::string(buf, end);
}

// A float without suffix must still read as one: give it a point when it has none.
std::string WithPoint(std::string s) {
  if (s.find_first_of(".eE") == std::string::npos) s += ".0";
  return s;
}

std::string CurrencyText(int64_t v) {
  const bool negative = v < 0;
  const uint64_t m = negative ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
  std::string s = std::to_string(m / 10000);
  std::string frac = std::to_string(m % 10000);
  frac.insert(0, 4 - frac.size(), '0');
  while (!frac.empty() && frac.back() == '0') frac.pop_back();
  if (!frac.empty()) s += "." + frac;
  return (negative ? "-" : "") + s + "c";
}

// Characters 32..126 inside quotes, everything else as #n; long texts split into
// '...' + parts of at most 64 characters each.
template <class Units>
std::string QuoteUnits(const Units& units, int indent) {
  if (units.empty()) return "''";
  std::string out;
  for (size_t start = 0; start < units.size(); start += 64) {
    if (start) out += " +\n" + Pad(indent);
    bool quoted = false;
    const size_t end = std::min(units.size(), start + 64);
    for (size_t i = start; i < end; ++i) {
      const auto u = static_cast<uint32_t>(units[i]);
      if (u >= 32 && u <= 126) {
        if (!quoted) out += '\'';
        quoted = true;
        out += static_cast<char>(u);
        if (u == '\'') out += '\'';
      } else {
        if (quoted) out += '\'';
        quoted = false;
        out += "#" + std::to_string(u);
      }
    }
    if (quoted) out += '\'';
  }
  return out;
}

std::basic_string<unsigned char> ByteUnits(std::string_view s) {
  return std::basic_string<unsigned char>(reinterpret_cast<const unsigned char*>(s.data()), s.size());
}

std::u32string Utf8CodePoints(std::string_view s) {
  std::u32string out;
  for (size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    const size_t len = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    uint32_t cp = len == 1 ? b : len == 2 ? (b & 0x1Fu) : len == 3 ? (b & 0x0Fu) : (b & 0x07u);
    bool ok = len != 0 && i + len <= s.size();
    for (size_t k = 1; ok && k < len; ++k) {
      const auto cb = static_cast<unsigned char>(s[i + k]);
      ok = (cb & 0xC0) == 0x80;
      cp = (cp << 6) | (cb & 0x3Fu);
    }
    if (!ok || cp > 0xFFFF) {
      out += U'?';  // outside what a character code of the text form holds
      i += ok ? len : 1;
      continue;
    }
    out += cp;
    i += len;
  }
  return out;
}

void CheckName(std::string_view s, bool dotted, const char* what) {
  if (!IsIdentifier(s, dotted))
    throw std::invalid_argument(std::string(what) + " '" + std::string(s.substr(0, 60)) + "' is not an identifier; the text form cannot show it");
}

class TextWriter {
 public:
  std::string Write(const FormModel& model) {
    if (model.Empty()) throw std::invalid_argument("a form needs a root component");
    children_.assign(model.components.size(), {});
    for (size_t i = 1; i < model.components.size(); ++i) {
      const int p = model.components[i].parent;
      if (p < 0 || static_cast<size_t>(p) >= i) throw std::invalid_argument("component " + model.components[i].name + " comes before its parent");
      children_[static_cast<size_t>(p)].push_back(i);
    }
    Component(model, 0, 0);
    return std::move(out_);
  }

 private:
  void Component(const FormModel& model, size_t index, int indent) {
    const FormComponent& c = model.components[index];
    CheckName(c.class_name, false, "the class name");
    if (!c.name.empty()) CheckName(c.name, false, "the component name");
    out_ += Pad(indent);
    out_ += (c.flags & kFlagInline) ? "inline " : (c.flags & kFlagInherited) ? "inherited " : "object ";
    out_ += c.name.empty() ? c.class_name : c.name + ": " + c.class_name;
    if (c.flags & kFlagChildPos) out_ += " [" + std::to_string(c.child_pos) + "]";
    out_ += "\n";
    for (const auto& p : c.properties) Property(p, indent + 2);
    for (size_t child : children_[index]) Component(model, child, indent + 2);
    out_ += Pad(indent) + "end\n";
  }

  void Property(const FormProperty& p, int indent) {
    CheckName(p.name, true, "the property name");
    out_ += Pad(indent) + p.name + " = " + Value(p.value, indent) + "\n";
  }

  std::string Value(const FormValue& v, int indent) {
    switch (v.type) {
      case ValueType::Null:
        throw std::invalid_argument("a property without a value");
      case ValueType::List: {
        if (v.list.empty()) return "()";
        std::string s = "(";
        for (const auto& item : v.list) s += "\n" + Pad(indent + 2) + Value(item, indent + 2);
        return s + ")";
      }
      case ValueType::Int8:
      case ValueType::Int16:
      case ValueType::Int32:
      case ValueType::Int64:
        return std::to_string(v.integer);
      case ValueType::Extended:
        return WithPoint(Shortest(ExtendedToLongDouble(v.extended)));
      case ValueType::Single:
        return Shortest(static_cast<float>(v.real)) + "s";
      case ValueType::Double:
        return Shortest(v.real) + "r";
      case ValueType::Date:
        return Shortest(v.real) + "d";
      case ValueType::Currency:
        return CurrencyText(v.integer);
      case ValueType::String:
      case ValueType::LString:
        return QuoteUnits(ByteUnits(v.text), indent + 2);
      case ValueType::WString:
        return QuoteUnits(v.wide, indent + 2);
      case ValueType::Utf8String:
        return QuoteUnits(Utf8CodePoints(v.text), indent + 2);
      case ValueType::Ident:
        CheckName(v.text, true, "the identifier");
        return v.text;
      case ValueType::False:
        return "False";
      case ValueType::True:
        return "True";
      case ValueType::Nil:
        return "nil";
      case ValueType::Binary: {
        if (v.text.empty()) return "{}";
        static const char digits[] = "0123456789ABCDEF";
        std::string s = "{";
        for (size_t i = 0; i < v.text.size(); ++i) {
          if (i % 32 == 0) s += "\n" + Pad(indent + 2);
          const auto b = static_cast<unsigned char>(v.text[i]);
          s += digits[b >> 4];
          s += digits[b & 15];
        }
        return s + "}";
      }
      case ValueType::Set: {
        std::string s = "[";
        for (size_t i = 0; i < v.members.size(); ++i) {
          CheckName(v.members[i], false, "the set member");
          s += (i ? ", " : "") + v.members[i];
        }
        return s + "]";
      }
      case ValueType::Collection: {
        if (v.items.empty()) return "<>";
        std::string s = "<";
        for (const auto& item : v.items) {
          s += "\n" + Pad(indent + 2) + "item";
          if (item.index) s += " [" + std::to_string(*item.index) + "]";
          for (const auto& p : item.properties) {
            CheckName(p.name, true, "the property name");
            s += "\n" + Pad(indent + 4) + p.name + " = " + Value(p.value, indent + 4);
          }
          s += "\n" + Pad(indent + 2) + "end";
        }
        return s + ">";
      }
    }
    throw std::invalid_argument("unknown value type");
  }

  std::string out_;
  std::vector<std::vector<size_t>> children_;
};

}  // namespace

FormModel ParseFormText(std::string_view text) { return Parser(text).Parse(); }

std::string FormatFormText(const FormModel& model) { return TextWriter().Write(model); }

}  // namespace setup::forms
