/*
 * Checks the binary form format in both directions, from single values up to whole files with a
 * resource header. Small helpers assemble the bytes by hand: Stream() makes the form stream,
 * Header() the resource header, and File() joins them, so the reader is tested against bytes that
 * the writer did not produce. Good input must come back byte for byte when written again. Damaged
 * input must end in a FormFormatError that tells where the trouble is.
 */
#include "forms/form_stream.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "forms/form_text.hpp"

namespace setup::forms {
namespace {

// Takes ints so that values above 0x7F can be listed as they are; a list of char would reject them
// as narrowing where char is signed.
std::string B(std::initializer_list<int> bytes) {
  std::string s;
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}
// A short string: length byte, then the bytes.
std::string S(std::string_view s) { return static_cast<char>(s.size()) + std::string(s); }
// One zero byte, the end marker for properties, children, lists and sets. It has to be built by
// count, because the literal "\0" would convert to an empty string.
std::string Z() { return std::string(1, '\0'); }

// The first Z() closes the root's properties and the second its children, so both are present even
// when the lists are empty. Whoever passes children must close each child's own two lists.
std::string Stream(const std::string& properties, const std::string& children = "") {
  return "TPF0" + S("TPoolTemplate") + S("Form1") + properties + Z() + children + Z();
}
// The marker 0xFF and the type 10 as a little-endian word come first, then the zero-terminated
// name, two bytes of flags and the stream size in four bytes, lowest first. A size of 300 becomes
// 2C 01 00 00. With the name "X" the header takes 3 + 2 + 2 + 4 = 11 bytes, which is why a bad
// signature is reported at offset 11.
std::string Header(const std::string& name, size_t size) {
  std::string h = B({0xFF, 0x0A, 0x00}) + name + Z() + B({0x30, 0x10});
  for (int i = 0; i < 4; ++i) h += static_cast<char>((size >> (8 * i)) & 0xFF);
  return h;
}
// The size is taken from the stream itself, so a damaged stream still has a header that fits it
// and the reader gets as far as the damage.
std::string File(const std::string& stream) { return Header("TPOOLTEMPLATE", stream.size()) + stream; }

TEST(FormStream, ReadsEveryValueTypeAndWritesItBack) {
  struct Case {
    const char* what;
    std::string bytes;  // the value, type byte first
    std::function<bool(const FormValue&)> check;
    // Null where the text form is not compared, as for the string of 300 characters.
    const char* text;   // how the text form shows it
  };
  // Numbers are little-endian: 00 80 is 0x8000, which is -32768 as an int16. Currency is an
  // integer scaled by 10000, so 0x3039 = 12345 shows as 1.2345. The wide string's count is in
  // 16-bit units, so 2 stands for four bytes. The suffixes s, r, d and c keep the number types
  // apart in the text form.
  const Case cases[] = {
      {"int8", B({0x02, 0xFE}), [](const FormValue& v) { return v.type == ValueType::Int8 && v.integer == -2; }, "-2"},
      {"int16", B({0x03, 0x00, 0x80}),
       [](const FormValue& v) { return v.type == ValueType::Int16 && v.integer == -32768; }, "-32768"},
      {"int32", B({0x04, 0x78, 0x56, 0x34, 0x12}),
       [](const FormValue& v) { return v.type == ValueType::Int32 && v.integer == 0x12345678; }, "305419896"},
      {"int64", B({0x13, 0, 0, 0, 0, 1, 0, 0, 0}),
       [](const FormValue& v) { return v.type == ValueType::Int64 && v.integer == (int64_t{1} << 32); }, "4294967296"},
      // 1.5 as an 80-bit extended: mantissa C000..., exponent 3FFF.
      {"extended", B({0x05, 0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x3F}),
       [](const FormValue& v) { return v.type == ValueType::Extended && ExtendedToLongDouble(v.extended) == 1.5L; }, "1.5"},
      {"single", B({0x0F, 0x00, 0x00, 0x20, 0x40}),
       [](const FormValue& v) { return v.type == ValueType::Single && v.real == 2.5; }, "2.5s"},
      {"double", B({0x15, 0, 0, 0, 0, 0, 0, 0xF0, 0x3F}),
       [](const FormValue& v) { return v.type == ValueType::Double && v.real == 1.0; }, "1r"},
      {"date", B({0x11, 0, 0, 0, 0, 0, 0xEA, 0xE5, 0x40}),
       [](const FormValue& v) { return v.type == ValueType::Date && v.real == 44880.0; }, "44880d"},
      {"currency", B({0x10, 0x39, 0x30, 0, 0, 0, 0, 0, 0}),
       [](const FormValue& v) { return v.type == ValueType::Currency && v.integer == 12345; }, "1.2345c"},
      {"string", B({0x06, 3}) + "a'b",
       [](const FormValue& v) { return v.type == ValueType::String && v.text == "a'b"; }, "'a''b'"},
      {"string with controls", B({0x06, 4}) + "x\r\ny",
       [](const FormValue& v) { return v.text == "x\r\ny"; }, "'x'#13#10'y'"},
      {"long string", B({0x0C, 0x2C, 0x01, 0, 0}) + std::string(300, 'q'),
       [](const FormValue& v) { return v.type == ValueType::LString && v.text == std::string(300, 'q'); }, nullptr},
      {"wide string", B({0x12, 2, 0, 0, 0, 'h', 0, 0x3A, 0x04}),
       [](const FormValue& v) { return v.type == ValueType::WString && v.wide == u"h\u043A"; }, "'h'#1082"},
      {"utf-8 string", B({0x14, 3, 0, 0, 0, 'o', 0xC3, 0xA9}),
       [](const FormValue& v) { return v.type == ValueType::Utf8String && v.text == "o\xC3\xA9"; }, "'o'#233"},
      {"identifier", B({0x07, 9}) + "clBtnFace",
       [](const FormValue& v) { return v.type == ValueType::Ident && v.text == "clBtnFace"; }, "clBtnFace"},
      {"false", B({0x08}), [](const FormValue& v) { return v.type == ValueType::False; }, "False"},
      {"true", B({0x09}), [](const FormValue& v) { return v.type == ValueType::True; }, "True"},
      {"nil", B({0x0D}), [](const FormValue& v) { return v.type == ValueType::Nil; }, "nil"},
      {"binary", B({0x0A, 3, 0, 0, 0, 0x00, 0xAB, 0xFF}),
       [](const FormValue& v) { return v.type == ValueType::Binary && v.text == B({0x00, 0xAB, 0xFF}); },
       "{\n    00ABFF}"},
      {"set", B({0x0B}) + S("fsBold") + S("fsItalic") + Z(),
       [](const FormValue& v) { return v.type == ValueType::Set && v.members == std::vector<std::string>{"fsBold", "fsItalic"}; },
       "[fsBold, fsItalic]"},
      {"empty set", B({0x0B, 0x00}), [](const FormValue& v) { return v.type == ValueType::Set && v.members.empty(); }, "[]"},
      {"list", B({0x01, 0x06, 1, 'a', 0x02, 7, 0x00}),
       [](const FormValue& v) {
         // The list has no count; its elements follow one another, each with its own type byte,
         // until the zero byte.
         return v.type == ValueType::List && v.list.size() == 2 && v.list[0].text == "a" && v.list[1].integer == 7;
       },
       "(\n    'a'\n    7)"},
      {"collection", B({0x0E, 0x01}) + S("Width") + B({0x02, 50, 0x00, 0x02, 3, 0x01, 0x00, 0x00}),
       [](const FormValue& v) {
         // Each item's properties open with 0x01 and close with a zero byte. An integer in front
         // of the 0x01 is the item's index: the first item has none, the second has 02 03 and so
         // index 3. The last zero byte closes the collection.
         return v.type == ValueType::Collection && v.items.size() == 2 && !v.items[0].index &&
                v.items[0].properties.size() == 1 && v.items[0].properties[0].name == "Width" &&
                v.items[1].index == 3 && v.items[1].properties.empty();
       },
       "<\n    item\n      Width = 50\n    end\n    item [3]\n    end>"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The value under test is the only property, named X, of a form without children.
    const std::string file = File(Stream(S("X") + c.bytes));
    const FormModel m = ReadFormFile(file);
    ASSERT_EQ(m.components.size(), 1u);
    ASSERT_EQ(m.Root().properties.size(), 1u);
    EXPECT_TRUE(c.check(m.Root().properties[0].value));
    EXPECT_EQ(WriteFormFile(m), file);  // every type writes back as it was read
    if (c.text) {
      const std::string text = FormatFormText(m);
      // The two leading blanks and the line break are part of the match, so the value has to be
      // complete and at the root's property level.
      EXPECT_NE(text.find("  X = " + std::string(c.text) + "\n"), std::string::npos) << text;
    }
  }
}

TEST(FormStream, ReadsFlagsNestingAndCreationOrder) {
  // Form1 > Panel1 [inherited, child position 2] > (inline Frame1 > Button1), Label1
  const std::string panel_children =
      B({0xF4}) + S("TFlashFrame") + S("Frame1") + Z() + S("TButton") + S("Button1") + Z() + Z() + Z() +
      S("TLabel") + S("Label1") + S("Caption") + B({0x06, 2}) + "Hi" + Z() + Z();
  // A first byte of 0xF0 or above is a flags prefix, not the length of a class name. 0xF3 combines
  // inherited (1) with child position (2), so an integer value follows, here 02 02 for position 2.
  // The 0xF4 of Frame1 is the inline flag alone and brings no integer.
  const std::string children = B({0xF3, 0x02, 0x02}) + S("TPanel") + S("Panel1") + Z() + panel_children + Z() +
                               S("TEdit") + S("") + Z() + Z();
  const FormModel m = ReadFormFile(File(Stream("", children)));
  ASSERT_EQ(m.components.size(), 6u);
  const char* names[] = {"Form1", "Panel1", "Frame1", "Button1", "Label1", ""};
  const int parents[] = {-1, 0, 1, 2, 1, 0};
  // Parent and owner differ for what sits inside Panel1: its parent is the panel, but the form
  // owns it. Only the inline frame becomes an owner in its turn, so Button1 has 2 for both.
  const int owners[] = {-1, 0, 0, 2, 0, 0};
  for (size_t i = 0; i < 6; ++i) {
    EXPECT_EQ(m.components[i].name, names[i]) << i;
    EXPECT_EQ(m.components[i].parent, parents[i]) << i;
    EXPECT_EQ(m.components[i].owner, owners[i]) << i;
  }
  EXPECT_EQ(m.components[1].flags, kFlagInherited | kFlagChildPos);
  EXPECT_EQ(m.components[1].child_pos, 2);
  EXPECT_EQ(m.components[2].flags, kFlagInline);
  EXPECT_EQ(m.Children(1), (std::vector<size_t>{2, 4}));
  // Lookups ignore case and see only what the form owns: not the form, not a frame's parts.
  EXPECT_EQ(m.FindComponent("LABEL1"), 4u);
  // Button1 belongs to Frame1, so a lookup among the form's own components misses it, while
  // FindAny searches the whole model.
  EXPECT_EQ(m.FindComponent("button1"), std::nullopt);
  EXPECT_EQ(m.FindComponent("Form1"), std::nullopt);
  EXPECT_EQ(m.FindAny("button1"), 3u);

  const std::string text = FormatFormText(m);
  EXPECT_NE(text.find("\n  inherited Panel1: TPanel [2]\n    inline Frame1: TFlashFrame\n      object Button1: TButton\n"),
            std::string::npos)
      << text;
  // A component without a name is written with its class alone, without a colon.
  EXPECT_NE(text.find("\n  object TEdit\n  end\n"), std::string::npos) << text;
  // Going through the text form must lose nothing that the binary form stores, flags and child
  // position included.
  EXPECT_EQ(WriteFormFile(ParseFormText(text)), WriteFormFile(m));
}

// A small file with a bit of everything, for the damage tests.
std::string SmallFile() {
  // The mix puts a cut inside each kind of length or terminator: short string, list, set, binary
  // block, wide string, 80-bit number and an indexed collection item.
  const std::string props = S("Caption") + B({0x06, 2}) + "Hi" + S("Items.Strings") + B({0x01, 0x06, 1, 'a', 0x00}) +
                            S("Font.Style") + B({0x0B}) + S("fsBold") + Z() + S("Data") + B({0x0A, 2, 0, 0, 0, 1, 2}) +
                            S("W") + B({0x12, 1, 0, 0, 0, 'w', 0}) + S("E") + B({0x05, 0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}) +
                            S("C") + B({0x0E, 0x02, 1, 0x01}) + S("Z") + B({0x09, 0x00, 0x00});
  // The child has a position prefix, 0xF2 with the value 1, and a Tag of 0x0101 = 257 that needs
  // two bytes.
  return File(Stream(props, B({0xF2, 0x02, 0x01}) + S("TLabel") + S("L") + S("Tag") + B({0x03, 1, 1}) + Z() + Z()));
}

TEST(FormStream, EveryTruncationIsAnErrorWithItsOffset) {
  const std::string file = SmallFile();
  // The whole file has to read, or the errors below could have a cause other than the cut.
  ASSERT_NO_THROW(ReadFormFile(file));
  // Starts with nothing and ends one byte short of the whole file, so the loss of a single closing
  // zero is covered too.
  for (size_t n = 0; n < file.size(); ++n) {
    try {
      ReadFormFile(std::string_view(file).substr(0, n));
      ADD_FAILURE() << "no error for a file cut to " << n << " bytes";
    } catch (const FormFormatError& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("offset"), std::string::npos) << what;
      // There are two ways to run out: a read meets the end of the file, or a stated length is
      // larger than what is left, in which case the message says how many bytes there "only" are.
      EXPECT_TRUE(what.find("end of the file") != std::string::npos || what.find("only") != std::string::npos) << what;
      // The reported offset may lie at the cut but not beyond it.
      EXPECT_LE(e.Where(), n) << what;
    }
  }
}

TEST(FormStream, DamagedFilesGiveClearErrors) {
  const std::string good = Stream(S("X") + B({0x02, 1}));
  // Opens every panel before closing any: each level is a class, a name and the end of its
  // properties, and the closing zeros for the child lists come together at the end. Otherwise the
  // panels would be siblings and not nested.
  auto nest = [](int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += S("TPanel") + S("P") + Z();
    for (int i = 0; i < depth; ++i) s += Z();
    return s;
  };
  // The same shape for values: depth bytes of 0x01 open lists inside lists, and as many zeros
  // close them.
  auto lists = [](int depth) { return S("X") + std::string(static_cast<size_t>(depth), '\x01') + std::string(static_cast<size_t>(depth), '\0'); };
  struct Case {
    const char* what;
    std::string file;
    const char* message;  // a part of the error message
  };
  // The absurd lengths must be refused by comparing them with the bytes left, before memory is set
  // aside for them. For the wide string, 0x80000000 units of two bytes make 4294967296 bytes,
  // which no longer fits in 32 bits, so the count must be widened before it is doubled.
  const Case cases[] = {
      {"empty file", "", "Invalid stream format (offset 0"},
      {"wrong marker", "X" + File(good).substr(1), "Invalid stream format (offset 0: expected the resource marker 0xFF, found 0x58"},
      {"wrong type", B({0xFF, 0x0E, 0x00}) + File(good).substr(3), "Invalid stream format (offset 1: expected the resource type 10"},
      {"no name end", B({0xFF, 0x0A, 0x00, 'A', 'B'}), "Invalid stream format (offset 3"},
      {"no signature", Header("X", 4) + "TPF1" + good.substr(4), "offset 11: expected the form stream signature TPF0"},
      {"unknown value type", File(Stream(S("X") + B({0x16}))), "unknown value type 0x16"},
      {"end marker as a value", File(Stream(S("X") + B({0x00}))), "expected a value, found the end marker"},
      {"unknown flags", File(Stream("", B({0xF8}) + S("TLabel") + S("L") + Z() + Z())), "unknown component flags 0xF8"},
      {"child position not an integer", File(Stream("", B({0xF2, 0x06, 0}) + S("TLabel") + S("L") + Z() + Z())),
       "expected an integer child position"},
      {"empty class name", File(Stream("", B({0xF1}) + S("") + S("L") + Z() + Z())), "expected a class name, found an empty one"},
      {"collection item without list", File(Stream(S("X") + B({0x0E, 0x02, 1, 0x05}))), "expected a collection item"},
      {"absurd long string", File(Stream(S("X") + B({0x0C, 0xFF, 0xFF, 0xFF, 0xFF}))), "of 4294967295 bytes, but only"},
      {"absurd wide string", File(Stream(S("X") + B({0x12, 0x00, 0x00, 0x00, 0x80}))), "of 4294967296 bytes, but only"},
      {"absurd binary", File(Stream(S("X") + B({0x0A, 0xFF, 0xFF, 0xFF, 0x7F}))), "bytes, but only"},
      {"components too deep", File(Stream("", nest(64))), "nest deeper than 64 levels"},
      {"lists too deep", File(Stream(lists(64))), "nest deeper than 64 levels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      ReadFormFile(c.file);
      ADD_FAILURE() << "no error";
    } catch (const FormFormatError& e) {
      // Only a part of the message is compared, so the words around it may change, but the quoted
      // parts are fixed by this table.
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // The deepest nesting allowed reads.
  EXPECT_EQ(ReadFormFile(File(Stream("", nest(63)))).components.size(), 64u);
  // The same limit applies to values: 63 nested lists pass where 64 fail.
  EXPECT_NO_THROW(ReadFormFile(File(Stream(lists(63)))));
  // Padding after the root component is ignored.
  EXPECT_NO_THROW(ReadFormFile(File(good) + B({0, 0, 0})));
}

TEST(FormStream, WritesTheResourceHeader) {
  FormModel m;
  // Parent -1 makes this the root, which must exist before other components can be added below it.
  m.AddComponent(-1, "TPoolTemplate", "Dlg");
  const std::string stream = WriteFormStream(m);
  EXPECT_EQ(stream, "TPF0" + S("TPoolTemplate") + S("Dlg") + Z() + Z());
  EXPECT_EQ(WriteFormFile(m), Header("TPOOLTEMPLATE", stream.size()) + stream);

  // A class name long enough for its length byte to look like a prefix gets a prefix.
  FormModel long_class = m;
  // 240 is 0xF0. Written plainly, that length byte would be read as a prefix without flags, and
  // the first letter of the name as its length.
  long_class.AddComponent(0, std::string(240, 'T'), "L");
  const std::string with_prefix = WriteFormStream(long_class);
  // The child begins where the empty form had its last byte, the end of the child list; hence the
  // offset of size - 1. The prefix 0xF0 carries no flags, so the model read back is equal.
  EXPECT_EQ(with_prefix.substr(stream.size() - 1, 2), B({0xF0, 240}));
  EXPECT_EQ(ReadFormStream(with_prefix), long_class);

  FormModel bad = m;
  // A length byte counts to 255 at most, so a name of 256 characters cannot be stored and the
  // writer must refuse it, not cut it.
  bad.SetStored(0, std::string(256, 'n'), IntValue(1));
  EXPECT_THROW(WriteFormFile(bad), std::invalid_argument);
  // Starts again from the good model; the long name would otherwise cause the second exception
  // too.
  bad = m;
  bad.SetStored(0, "X", FormValue{});
  EXPECT_THROW(WriteFormFile(bad), std::invalid_argument);
}

TEST(FormStream, ExtendedConversions) {
  // The values need a long double with a 15-bit exponent: 1e4000 is far beyond a double, and
  // 1e-4940 lies below the smallest normal extended number, so it tests the denormal path.
  for (long double x : {0.0L, -0.0L, 1.0L, -1.5L, 3.141592653589793238L, 1e-4940L, 1e4000L, 6.02214076e23L}) {
    const auto bytes = LongDoubleToExtended(x);
    EXPECT_EQ(ExtendedToLongDouble(bytes), x) << static_cast<double>(x);
    // The sign is compared separately, because 0.0 and -0.0 count as equal.
    EXPECT_EQ(std::signbit(ExtendedToLongDouble(bytes)), std::signbit(x));
  }
  EXPECT_TRUE(std::isinf(ExtendedToLongDouble(LongDoubleToExtended(HUGE_VALL))));
  // A NaN is unequal even to itself, so it cannot join the loop of comparisons above.
  EXPECT_TRUE(std::isnan(ExtendedToLongDouble(LongDoubleToExtended(std::nanl("")))));
  // 1.0 is stored with its integer bit explicit.
  EXPECT_EQ(LongDoubleToExtended(1.0L), (std::array<uint8_t, 10>{0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x3F}));
}

}  // namespace
}  // namespace setup::forms
