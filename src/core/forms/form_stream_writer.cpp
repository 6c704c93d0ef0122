// The writer of definition files and form streams. It lives apart from the reader so that
// the stub, which only reads them, does not link it (orvpack and the tests write them).
#include <cmath>
#include <cstring>
#include <stdexcept>

#include "base/text.hpp"
#include "forms/form_stream.hpp"

namespace setup::forms {

namespace {

class StreamWriter {
 public:
  std::string Write(const FormModel& model) {
    if (model.Empty()) throw std::invalid_argument("a form needs a root component");
    out_ = kFormSignature;
    // Children lists from the parent indexes; the order must be depth-first creation order.
    children_.assign(model.components.size(), {});
    for (size_t i = 1; i < model.components.size(); ++i) {
      const int p = model.components[i].parent;
      if (p < 0 || static_cast<size_t>(p) >= i)
        throw std::invalid_argument("component " + model.components[i].name + " comes before its parent");
      children_[static_cast<size_t>(p)].push_back(i);
    }
    if (model.components[0].parent != -1) throw std::invalid_argument("the root has a parent");
    written_ = 0;
    WriteComponent(model, 0);
    return std::move(out_);
  }

 private:
  void Put(uint8_t b) { out_ += static_cast<char>(b); }
  void Little(uint64_t v, size_t n) {
    for (size_t i = 0; i < n; ++i) Put(static_cast<uint8_t>(v >> (8 * i)));
  }
  void ShortString(std::string_view s, const char* what) {
    if (s.size() > 255) throw std::invalid_argument(std::string(what) + " longer than 255 bytes: " + std::string(s.substr(0, 40)));
    Put(static_cast<uint8_t>(s.size()));
    out_ += s;
  }
  void Long(std::string_view s) {
    if (s.size() > 0xFFFFFFFFu) throw std::invalid_argument("a value longer than 4 GB");
    Little(s.size(), 4);
    out_ += s;
  }

  void WriteComponent(const FormModel& model, size_t index) {
    // Components are written depth-first; that must visit them in model order.
    if (index != written_++) throw std::invalid_argument("components are not in depth-first order");
    const FormComponent& c = model.components[index];
    if (c.flags & ~(kFlagInherited | kFlagChildPos | kFlagInline)) throw std::invalid_argument("unknown component flags");
    // A class name of 240 bytes or more has a length byte that reads as a prefix: such a
    // component gets a prefix even without flags.
    if (c.flags || c.class_name.size() >= 0xF0) {
      Put(static_cast<uint8_t>(0xF0 | c.flags));
      if (c.flags & kFlagChildPos) {
        if (c.child_pos < INT32_MIN || c.child_pos > INT32_MAX) throw std::invalid_argument("child position out of range");
        WriteValue(IntValue(c.child_pos));
      }
    }
    if (c.class_name.empty()) throw std::invalid_argument("a component without a class name");
    ShortString(c.class_name, "a class name");
    ShortString(c.name, "a component name");
    WriteProperties(c.properties);
    for (size_t child : children_[index]) WriteComponent(model, child);
    Put(0);
  }

  void WriteProperties(const std::vector<FormProperty>& properties) {
    for (const auto& p : properties) {
      if (p.name.empty()) throw std::invalid_argument("a property without a name");
      ShortString(p.name, "a property name");
      WriteValue(p.value);
    }
    Put(0);
  }

  void WriteValue(const FormValue& v) {
    if (v.type == ValueType::Null) throw std::invalid_argument("a property without a value");
    Put(static_cast<uint8_t>(v.type));
    switch (v.type) {
      case ValueType::Null:
        break;
      case ValueType::List:
        for (const auto& item : v.list) WriteValue(item);
        Put(0);
        break;
      case ValueType::Int8:
        Little(static_cast<uint64_t>(v.integer), 1);
        break;
      case ValueType::Int16:
        Little(static_cast<uint64_t>(v.integer), 2);
        break;
      case ValueType::Int32:
        Little(static_cast<uint64_t>(v.integer), 4);
        break;
      case ValueType::Int64:
      case ValueType::Currency:
        Little(static_cast<uint64_t>(v.integer), 8);
        break;
      case ValueType::Extended:
        out_.append(reinterpret_cast<const char*>(v.extended.data()), 10);
        break;
      case ValueType::Single: {
        const auto f = static_cast<float>(v.real);
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        Little(bits, 4);
        break;
      }
      case ValueType::Double:
      case ValueType::Date: {
        uint64_t bits;
        std::memcpy(&bits, &v.real, 8);
        Little(bits, 8);
        break;
      }
      case ValueType::String:
        ShortString(v.text, "a string");
        break;
      case ValueType::Ident:
        ShortString(v.text, "an identifier");
        break;
      case ValueType::LString:
      case ValueType::Utf8String:
      case ValueType::Binary:
        Long(v.text);
        break;
      case ValueType::WString:
        if (v.wide.size() > 0x7FFFFFFFu) throw std::invalid_argument("a wide string longer than 2 G units");
        Little(v.wide.size(), 4);
        for (char16_t u : v.wide) Little(u, 2);
        break;
      case ValueType::False:
      case ValueType::True:
      case ValueType::Nil:
        break;
      case ValueType::Set:
        for (const auto& m : v.members) {
          if (m.empty()) throw std::invalid_argument("an empty set member");
          ShortString(m, "a set member");
        }
        Put(0);
        break;
      case ValueType::Collection:
        for (const auto& item : v.items) {
          if (item.index) {
            if (*item.index < INT32_MIN || *item.index > INT32_MAX)
              throw std::invalid_argument("collection index out of range");
            WriteValue(IntValue(*item.index));
          }
          Put(static_cast<uint8_t>(ValueType::List));
          WriteProperties(item.properties);
        }
        Put(0);
        break;
    }
  }

  std::string out_;
  std::vector<std::vector<size_t>> children_;
  size_t written_ = 0;
};

}  // namespace

std::string WriteFormStream(const FormModel& model) { return StreamWriter().Write(model); }

std::string WriteFormFile(const FormModel& model) {
  const std::string stream = WriteFormStream(model);
  // The resource name is the root's class in upper case, up to any zero byte in it.
  std::string name = UpperAscii(model.Root().class_name);
  name = name.substr(0, name.find('\0'));
  std::string out;
  out += '\xFF';
  out += static_cast<char>(kFormResourceType & 0xFF);
  out += static_cast<char>(kFormResourceType >> 8);
  out += name;
  out += '\0';
  out += static_cast<char>(kFormMemoryFlags & 0xFF);
  out += static_cast<char>(kFormMemoryFlags >> 8);
  const auto size = static_cast<uint32_t>(stream.size());
  for (int i = 0; i < 4; ++i) out += static_cast<char>((size >> (8 * i)) & 0xFF);
  return out + stream;
}

std::array<uint8_t, 10> LongDoubleToExtended(long double value) {
  std::array<uint8_t, 10> b{};
  uint64_t mantissa = 0;
  int exponent = 0;
  const bool negative = std::signbit(value);
  if (std::isnan(value)) {
    exponent = 0x7FFF;
    mantissa = 0xC000000000000000ull;
  } else if (std::isinf(value)) {
    exponent = 0x7FFF;
    mantissa = 0x8000000000000000ull;
  } else if (value != 0) {
    int e = 0;
    const long double m = std::frexp(std::fabs(value), &e);  // m in [0.5, 1)
    mantissa = static_cast<uint64_t>(std::ldexp(m, 64));
    exponent = e - 1 + 16383;
    if (exponent <= 0) {  // denormal
      const int shift = 1 - exponent;
      mantissa = shift >= 64 ? 0 : mantissa >> shift;
      exponent = 0;
    } else if (exponent >= 0x7FFF) {  // beyond the range: infinity
      exponent = 0x7FFF;
      mantissa = 0x8000000000000000ull;
    }
  }
  for (int i = 0; i < 8; ++i) b[static_cast<size_t>(i)] = static_cast<uint8_t>(mantissa >> (8 * i));
  const unsigned se = static_cast<unsigned>(exponent) | (negative ? 0x8000u : 0u);
  b[8] = static_cast<uint8_t>(se);
  b[9] = static_cast<uint8_t>(se >> 8);
  return b;
}

}  // namespace setup::forms
