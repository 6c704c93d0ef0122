/*
 * Decodes the binary form of a dialog form into a FormModel. ReadFormFile checks the resource
 * header and passes the rest to ReadFormStream, where StreamReader walks components, properties
 * and values recursively over one shared Reader. The Reader's position only moves forward, so each
 * read must follow the order of the stream. A fault throws FormFormatError with its offset counted
 * from the start of the file, and no partial model is returned. ExtendedToLongDouble stands apart
 * and converts the ten raw bytes that reading leaves undecoded.
 */
#include "forms/form_stream.hpp"

#include <cmath>
#include <cstring>
#include <stdexcept>

#include "base/int_text.hpp"
#include "base/text.hpp"

namespace setup::forms {

namespace {

std::string Hex(unsigned v) { return "0x" + HexText(v & 0xFF, 2); }

// A bounds-checked cursor over the stream. Every read names what it expected when the bytes
// are not there.
class Reader {
 public:
  // Keeps a view, not a copy: the bytes must outlive the Reader. `base` is where they begin in the
  // enclosing file and only shifts the offsets in errors.
  Reader(std::string_view bytes, uint64_t base) : bytes_(bytes), base_(base) {}

  [[noreturn]] void Fail(const std::string& what, size_t at) const {
    throw FormFormatError("form stream, offset " + std::to_string(base_ + at) + ": " + what, base_ + at);
  }
  [[noreturn]] void Truncated(const std::string& what, size_t at) const {
    Fail("expected " + what + ", found the end of the file", at);
  }

  size_t Pos() const { return pos_; }
  // pos_ never passes the end, because each read checks Left() before it advances; the subtraction
  // cannot wrap.
  size_t Left() const { return bytes_.size() - pos_; }

  uint8_t Byte(const char* what) {
    if (Left() < 1) Truncated(what, pos_);
    return static_cast<uint8_t>(bytes_[pos_++]);
  }
  // Looks without advancing. The loops use it to tell an end marker from the first byte of the
  // next element, which the element's own reader must still find in place.
  uint8_t Peek(const char* what) const {
    if (Left() < 1) Truncated(what, pos_);
    return static_cast<uint8_t>(bytes_[pos_]);
  }
  uint64_t Little(size_t n, const char* what) {
    if (Left() < n) Truncated(what, pos_);
    uint64_t v = 0;
    // The cast to uint8_t comes first because a negative char would spread its sign over the
    // higher bytes. The bytes 10 27 give 0x2710, or 10000. n may be at most 8.
    for (size_t i = 0; i < n; ++i) v |= static_cast<uint64_t>(static_cast<uint8_t>(bytes_[pos_ + i])) << (8 * i);
    pos_ += n;
    return v;
  }
  std::string_view Bytes(uint64_t n, const std::string& what) {
    // A length field is checked against what is left before anything is allocated.
    if (Left() < n)
      Fail("expected " + what + " of " + std::to_string(n) + " bytes, but only " + std::to_string(Left()) +
               " are left",
           pos_);
    // The result points into the stream; callers copy what they keep. Narrowing n to size_t loses
    // nothing, as it is no larger than what is left.
    std::string_view s = bytes_.substr(pos_, static_cast<size_t>(n));
    pos_ += static_cast<size_t>(n);
    return s;
  }
  std::string ShortString(const char* what) {
    const uint8_t n = Byte(what);
    return std::string(Bytes(n, what));
  }

 private:
  std::string_view bytes_;
  uint64_t base_;
  size_t pos_ = 0;
};

class StreamReader {
 public:
  StreamReader(std::string_view bytes, uint64_t base) : r_(bytes, base) {}

  FormModel Read() {
    // Checked apart from the comparison below, so that a short stream is reported as ending early
    // and not as having a wrong signature.
    if (r_.Left() < 4) r_.Truncated("the form stream signature TPF0", 0);
    if (std::memcmp(r_.Bytes(4, "the signature").data(), kFormSignature, 4) != 0)
      r_.Fail("expected the form stream signature TPF0", 0);
    FormModel model;
    // The root has no parent and stands at depth 1. Reading stops at its closing marker; bytes
    // after that are not looked at.
    ReadComponent(model, -1, 1);
    return model;
  }

 private:
  void CheckDepth(int depth, size_t at) {
    // Bounds the recursion, so that a deeply nested stream ends in an error and not in an
    // exhausted stack. Level 64 still passes, 65 fails.
    if (depth > kMaxFormNesting)
      r_.Fail("components and lists nest deeper than " + std::to_string(kMaxFormNesting) + " levels", at);
  }

  // Reads one component with all its descendants: an optional prefix, class name, component name,
  // properties up to a zero byte, then children up to another zero byte.
  void ReadComponent(FormModel& model, int parent, int depth) {
    const size_t start = r_.Pos();
    CheckDepth(depth, start);
    uint8_t flags = 0;
    int64_t child_pos = 0;
    const uint8_t first = r_.Peek("a component");
    // A high nibble of F marks a prefix; any other byte is already the length of the class name.
    // So 0xF3 means inherited with a child position, and 0xF8 is refused because bit 3 is no known
    // flag.
    if ((first & 0xF0) == 0xF0) {
      r_.Byte("a component");
      flags = first & 0x0F;
      if (flags & ~(kFlagInherited | kFlagChildPos | kFlagInline))
        r_.Fail("unknown component flags " + Hex(first), start);
      if (flags & kFlagChildPos) {
        const size_t at = r_.Pos();
        // The position is a full value with its own type byte and stands before the class name, so
        // it has to be read here to keep the cursor in step.
        const FormValue pos = ReadValue(depth);
        if (pos.type != ValueType::Int8 && pos.type != ValueType::Int16 && pos.type != ValueType::Int32)
          r_.Fail("expected an integer child position", at);
        child_pos = pos.integer;
      }
    }
    const size_t class_at = r_.Pos();
    std::string class_name = r_.ShortString("a class name");
    // The loop over children takes a zero byte as its end, so an empty class name can turn up only
    // for the root or after a prefix.
    if (class_name.empty()) r_.Fail("expected a class name, found an empty one", class_at);
    std::string name = r_.ShortString("a component name");

    // Creation order is stream order: while reading, a component's place after its parent's
    // last descendant is the end of the list.
    FormComponent c;
    c.SetClass(std::move(class_name));
    c.name = std::move(name);
    c.flags = flags;
    c.child_pos = child_pos;
    c.parent = parent;
    // OwnerBelow looks at the flags of the enclosing components, which are already in the model.
    // The root keeps its default owner, -1.
    if (parent >= 0) c.owner = model.OwnerBelow(parent);
    // Held as an index and not as a reference, because reading the children appends to the same
    // vector and may move its elements.
    const size_t index = model.components.size();
    model.components.push_back(std::move(c));

    // A property name begins with its length, so a zero byte here can only be the end marker.
    while (r_.Peek("a property name or the end of the properties") != 0) {
      FormProperty p;
      p.name = r_.ShortString("a property name");
      p.value = ReadValue(depth);
      model.components[index].properties.push_back(std::move(p));
    }
    r_.Byte("the end of the properties");
    while (r_.Peek("a component or the end of the components") != 0) ReadComponent(model, static_cast<int>(index), depth + 1);
    r_.Byte("the end of the components");
  }

  // `depth` is the level of whatever holds the value. Lists and collections count one deeper, on
  // the same scale as components: a list inside a list in a component at level 3 stands at level
  // 5.
  FormValue ReadValue(int depth) {
    const size_t at = r_.Pos();
    const uint8_t type = r_.Byte("a value type");
    // The loops that allow an end marker look for it before they call this, so a zero here stands
    // where a value is required.
    if (type == 0) r_.Fail("expected a value, found the end marker 0x00", at);
    if (type > kLastValueType) r_.Fail("unknown value type " + Hex(type), at);
    FormValue v;
    v.type = static_cast<ValueType>(type);
    switch (v.type) {
      case ValueType::Null:
        break;
      case ValueType::List:
        CheckDepth(depth + 1, at);
        while (r_.Peek("a list item or the end of the list") != 0) v.list.push_back(ReadValue(depth + 1));
        r_.Byte("the end of the list");
        break;
      case ValueType::Int8:
        // Little returns the bits unsigned; the cast to the type of the same width brings the sign
        // back, so FF becomes -1 and not 255. The wider integers work the same way.
        v.integer = static_cast<int8_t>(r_.Little(1, "an 8-bit integer"));
        break;
      case ValueType::Int16:
        v.integer = static_cast<int16_t>(r_.Little(2, "a 16-bit integer"));
        break;
      case ValueType::Int32:
        v.integer = static_cast<int32_t>(r_.Little(4, "a 32-bit integer"));
        break;
      case ValueType::Int64:
        v.integer = static_cast<int64_t>(r_.Little(8, "a 64-bit integer"));
        break;
      case ValueType::Currency:
        v.integer = static_cast<int64_t>(r_.Little(8, "a currency value"));
        break;
      case ValueType::Extended: {
        const std::string_view b = r_.Bytes(10, "an extended value");
        // Kept as raw bytes, since a double could not hold the 64-bit mantissa exactly.
        std::memcpy(v.extended.data(), b.data(), 10);
        break;
      }
      case ValueType::Single: {
        const auto bits = static_cast<uint32_t>(r_.Little(4, "a single value"));
        float f;
        // Copies the bit pattern, where a cast would convert the number. The widening to double is
        // exact.
        std::memcpy(&f, &bits, 4);
        v.real = f;
        break;
      }
      case ValueType::Double:
      case ValueType::Date: {
        const uint64_t bits = r_.Little(8, v.type == ValueType::Date ? "a date value" : "a double value");
        std::memcpy(&v.real, &bits, 8);
        break;
      }
      case ValueType::String:
        v.text = r_.ShortString("a string");
        break;
      case ValueType::Ident:
        v.text = r_.ShortString("an identifier");
        break;
      case ValueType::LString:
      case ValueType::Utf8String:
      case ValueType::Binary: {
        const char* what = v.type == ValueType::Binary ? "binary data" : "a long string";
        const uint64_t n = r_.Little(4, what);
        // The length may claim up to 4 GB; Bytes checks it against what is left before the string
        // is made.
        v.text = std::string(r_.Bytes(n, what));
        break;
      }
      case ValueType::WString: {
        const uint64_t n = r_.Little(4, "a wide string");
        // The count is in UTF-16 units of two bytes. It is doubled in 64 bits, so it cannot
        // overflow, and is checked before the resize below allocates.
        const std::string_view b = r_.Bytes(n * 2, "a wide string");
        v.wide.resize(static_cast<size_t>(n));
        for (size_t i = 0; i < v.wide.size(); ++i)
          v.wide[i] = static_cast<char16_t>(static_cast<uint8_t>(b[2 * i]) | (static_cast<uint8_t>(b[2 * i + 1]) << 8));
        break;
      }
      case ValueType::False:
      case ValueType::True:
      case ValueType::Nil:
        break;
      case ValueType::Set:
        for (;;) {
          // The empty string that ends the set is read like a member, so no separate end marker is
          // left to consume.
          std::string member = r_.ShortString("a set member or the end of the set");
          if (member.empty()) break;
          v.members.push_back(std::move(member));
        }
        break;
      case ValueType::Collection:
        CheckDepth(depth + 1, at);
        while (r_.Peek("a collection item or the end of the collection") != 0) {
          CollectionItem item;
          const uint8_t next = r_.Peek("a collection item");
          // An item may start with its index. The integer types are 2 to 4 and the list marker is
          // 1, so one byte tells them apart. In 02 05 01 the index is 5 and 01 opens the item's
          // properties.
          if (next == static_cast<uint8_t>(ValueType::Int8) || next == static_cast<uint8_t>(ValueType::Int16) ||
              next == static_cast<uint8_t>(ValueType::Int32))
            item.index = ReadValue(depth + 1).integer;
          const size_t list_at = r_.Pos();
          if (r_.Byte("a collection item") != static_cast<uint8_t>(ValueType::List))
            r_.Fail("expected a collection item (list marker 0x01)", list_at);
          while (r_.Peek("an item property or the end of the item") != 0) {
            FormProperty p;
            p.name = r_.ShortString("a property name");
            p.value = ReadValue(depth + 1);
            item.properties.push_back(std::move(p));
          }
          // Each item has its own zero byte, apart from the one that closes the collection: two in
          // a row end both.
          r_.Byte("the end of the item");
          v.items.push_back(std::move(item));
        }
        r_.Byte("the end of the collection");
        break;
    }
    return v;
  }

  Reader r_;
};

}  // namespace

FormModel ReadFormStream(std::string_view bytes, uint64_t base) { return StreamReader(bytes, base).Read(); }

FormModel ReadFormFile(std::string_view bytes) {
  // Header faults carry the kInvalidStreamFormat text in front; faults found later, in the stream
  // itself, come with the Reader's wording.
  auto invalid = [](const std::string& detail, uint64_t at) -> FormFormatError {
    return FormFormatError(std::string(kInvalidStreamFormat) + " (offset " + std::to_string(at) + ": " + detail + ")",
                           at);
  };
  if (bytes.empty()) throw invalid("expected the resource marker 0xFF, found the end of the file", 0);
  if (static_cast<uint8_t>(bytes[0]) != 0xFF)
    throw invalid("expected the resource marker 0xFF, found " + Hex(static_cast<uint8_t>(bytes[0])), 0);
  if (bytes.size() < 3) throw invalid("expected the resource type 10, found the end of the file", 1);
  const unsigned type = static_cast<uint8_t>(bytes[1]) | (static_cast<uint8_t>(bytes[2]) << 8);
  if (type != kFormResourceType) throw invalid("expected the resource type 10 (RT_RCDATA), found " + std::to_string(type), 1);
  // The name starts at offset 3, after the marker and the two type bytes, and may have any length.
  const size_t end = bytes.find('\0', 3);
  if (end == std::string_view::npos) throw invalid("expected a zero-terminated resource name, found the end of the file", 3);
  // With a five-letter name the zero is at 8 and the stream begins at 15. The values of the two
  // skipped fields are not used.
  const size_t data = end + 1 + 2 + 4;  // memory flags, data size
  if (bytes.size() < data)
    throw invalid("expected the memory flags and the data size, found the end of the file", end + 1);
  // Passing `data` as the base keeps offsets in stream errors relative to the whole file.
  return ReadFormStream(bytes.substr(data), data);
}

long double ExtendedToLongDouble(const std::array<uint8_t, 10>& b) {
  uint64_t mantissa = 0;
  for (int i = 0; i < 8; ++i) mantissa |= static_cast<uint64_t>(b[static_cast<size_t>(i)]) << (8 * i);
  // The last two bytes hold the sign in bit 15 and the exponent in the lower 15 bits.
  const unsigned se = b[8] | (b[9] << 8);
  const bool negative = se & 0x8000;
  const int exponent = static_cast<int>(se & 0x7FFF);
  long double v;
  if (exponent == 0x7FFF) {
    // The shift drops the explicit integer bit. If no fraction bits remain the value is infinite,
    // otherwise it is a NaN.
    v = (mantissa << 1) == 0 ? HUGE_VALL : std::nanl("");
  } else {
    // Denormals (exponent 0) use the smallest exponent with no implied leading bit; the
    // mantissa carries its integer bit explicitly either way.
    const int e = (exponent == 0 ? 1 : exponent) - 16383 - 63;
    // The mantissa is taken as a whole number, hence the extra 63 in the exponent. For 1.0 it is
    // 2^63 with exponent 16383, so e is -63 and the product is 1. Where long double has fewer than
    // 64 mantissa bits, the result is rounded.
    v = std::ldexp(static_cast<long double>(mantissa), e);
  }
  return negative ? -v : v;
}

}  // namespace setup::forms
