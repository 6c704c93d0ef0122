/*
 * Checks the parser and printer of the text form against each other and against the binary form. A
 * fixture runs through both forms and back and is compared along the way. Tables then feed small
 * dialogs to the parser: one pairs a value's text with a check of what was parsed, another pairs a
 * broken text with the error and line it must give. The last test fills a model directly and
 * expects the printer to refuse it.
 */
#include "forms/form_text.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "forms/form_stream.hpp"

namespace setup::forms {
namespace {

// A dialog with every syntax of the text form.
const char* const kFixture = R"(object WelcomeDlg: TPoolTemplate
  Left = 192
  Top = 107
  BorderStyle = bsDialog
  Caption = 'Welcome to $PRODUCT$ setup'
  ClientHeight = 181
  ClientWidth = 462
  Color = clBtnFace
  Font.Charset = DEFAULT_CHARSET
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = 'MS Sans Serif'
  Font.Style = []
  OldCreateOrder = False
  Position = poScreenCenter
  PixelsPerInch = 96
  TextHeight = 13
  object Panel1: TPanel
    Left = 0
    Top = 0
    Width = 462
    Height = 41
    Align = alTop
    Color = clWhite
    object Label1: TLabel
      Left = 8
      Top = 8
      Caption = 'It''s a long line that goes on and on, well past sixty-four characters, so it is split'
      Font.Style = [fsBold, fsItalic]
      ParentFont = False
    end
  end
  object CheckBox1: TRzCheckBox
    Hint = 'INSTALLDOCS'
    Caption = '&Install the documentation'
    Checked = True
  end
  object ListBox1: TListBox
    Items.Strings = (
      'Typical'
      'Complete'#13#10'(all)'
      'Custom')
  end
  object Image1: TImage
    Picture.Data = {
      07544269746D6170360300004C6F6E6720656E6F75676820746F20777261702061
      20736563}
  end
  inherited Edit1: TEdit [3]
    Text = 'C:\Program Files\'
  end
  inline Frame1: TFlashFrame
    object Inner: TButton
      Default = True
    end
  end
  object TBevel
  end
  object Extra1: TStatusBar
    Panels = <
      item
        Width = 50
      end
      item [2]
        Text = 'x'
        Bevel = pbNone
      end>
    Values = (
      1
      -200
      70000
      5000000000
      1.5
      2.25s
      3.5r
      45000.5d
      12.3456c
      nil
      True
      False
      clRed
      Form2.Edit1)
    Wide = 'Caf'#233' '#1082#1086#1090
    Empty = ''
    EmptyList = ()
    EmptyBinary = {}
    EmptyCollection = <>
    Nested = (
      (
        1
        2)
      (
        'a'))
    Joined = 'a' + 'b' +
      'c'
  end
end
)";

// bin1 and text2 come from equal models, so a difference between bin1 and bin2 must come from
// printing or from parsing the printed text. Value types count as well: 2.25s, 3.5r, 45000.5d and
// 12.3456c keep theirs only if the printer puts the suffix back, since a fraction without one
// parses as Extended.
TEST(FormText, RoundTripsThroughTheBinaryForm) {
  const FormModel parsed = ParseFormText(kFixture);
  const std::string bin1 = WriteFormFile(parsed);
  const FormModel read = ReadFormFile(bin1);
  EXPECT_EQ(read, parsed);
  // The printer counts characters of the value, not of the text: the first part of the long
  // caption is 64 characters with the doubled quote of It''s taken as one.
  const std::string text2 = FormatFormText(read);
  const std::string bin2 = WriteFormFile(ParseFormText(text2));
  EXPECT_EQ(bin1, bin2);
  // The printed text is stable: printing what it parses to gives it again.
  EXPECT_EQ(FormatFormText(ParseFormText(text2)), text2);
  // Long strings are split into parts joined by +; Joined reads as one string.
  EXPECT_NE(text2.find("'It''s a long line that goes on and on, well past sixty-four chara' +\n        'cters, so it is split'"),
            std::string::npos)
      << text2;
  ASSERT_TRUE(read.FindAny("Extra1"));
  const FormValue* joined = read.components[*read.FindAny("Extra1")].Stored("Joined");
  ASSERT_TRUE(joined);
  EXPECT_EQ(joined->text, "abc");
}

// Each text becomes the value of the one property of a small dialog, and most checks look at the
// type the parser picked as well as the content.
TEST(FormText, ValueSyntaxes) {
  struct Case {
    const char* text;
    std::function<bool(const FormValue&)> check;
  };
  // Integers take the narrowest type that holds them: 300 is past Int8's 127 and becomes Int16.
  // Hexadecimal follows the same rule after conversion, so $FF is 255 and Int16, but $FFFFFFFF is
  // taken as the 32-bit pattern of -1 and fits Int8. Currency counts ten-thousandths in integer,
  // rounded: 1.23456c is 12345.6 of them and gives 12346. Character code 233 stays a single byte,
  // while #300 turns the whole string into a WString.
  const Case cases[] = {
      {"-5", [](const FormValue& v) { return v.type == ValueType::Int8 && v.integer == -5; }},
      {"+7", [](const FormValue& v) { return v.type == ValueType::Int8 && v.integer == 7; }},
      {"300", [](const FormValue& v) { return v.type == ValueType::Int16 && v.integer == 300; }},
      {"70000", [](const FormValue& v) { return v.type == ValueType::Int32 && v.integer == 70000; }},
      {"-9223372036854775808", [](const FormValue& v) { return v.type == ValueType::Int64 && v.integer == INT64_MIN; }},
      {"$FF", [](const FormValue& v) { return v.type == ValueType::Int16 && v.integer == 255; }},
      {"$FFFFFFFF", [](const FormValue& v) { return v.type == ValueType::Int8 && v.integer == -1; }},
      {"1.5", [](const FormValue& v) { return v.type == ValueType::Extended && ExtendedToLongDouble(v.extended) == 1.5L; }},
      {"1e3", [](const FormValue& v) { return v.type == ValueType::Extended && ExtendedToLongDouble(v.extended) == 1000.0L; }},
      {"2.5S", [](const FormValue& v) { return v.type == ValueType::Single && v.real == 2.5; }},
      {"1.25r", [](const FormValue& v) { return v.type == ValueType::Double && v.real == 1.25; }},
      {"3d", [](const FormValue& v) { return v.type == ValueType::Date && v.real == 3.0; }},
      {"1.23456c", [](const FormValue& v) { return v.type == ValueType::Currency && v.integer == 12346; }},
      {"-0.5c", [](const FormValue& v) { return v.type == ValueType::Currency && v.integer == -5000; }},
      {"'a' + 'b'", [](const FormValue& v) { return v.type == ValueType::String && v.text == "ab"; }},
      {"'x'#13#10", [](const FormValue& v) { return v.text == "x\r\n"; }},
      {"#$41''''", [](const FormValue& v) { return v.text == "A'"; }},
      {"''", [](const FormValue& v) { return v.type == ValueType::String && v.text.empty(); }},
      {"'caf'#233", [](const FormValue& v) { return v.type == ValueType::String && v.text == "caf\xE9"; }},
      {"'k'#300", [](const FormValue& v) { return v.type == ValueType::WString && v.wide == u"k\u012C"; }},
      {"TRUE", [](const FormValue& v) { return v.type == ValueType::True; }},
      {"false", [](const FormValue& v) { return v.type == ValueType::False; }},
      {"Nil", [](const FormValue& v) { return v.type == ValueType::Nil; }},
      {"Form2.Edit1", [](const FormValue& v) { return v.type == ValueType::Ident && v.text == "Form2.Edit1"; }},
      {"[ a , b ]", [](const FormValue& v) { return v.type == ValueType::Set && v.members == std::vector<std::string>{"a", "b"}; }},
      {"[]", [](const FormValue& v) { return v.type == ValueType::Set && v.members.empty(); }},
      {"( 1 'a' (2) )",
       [](const FormValue& v) {
         // The size and type tests come first, so && stops before an index that a wrong parse
         // would leave out of range.
         return v.type == ValueType::List && v.list.size() == 3 && v.list[2].type == ValueType::List &&
                v.list[2].list[0].integer == 2;
       }},
      {"{ 0a 0B\n ff }", [](const FormValue& v) { return v.type == ValueType::Binary && v.text == "\x0A\x0B\xFF"; }},
      {"<item end item [5] A = 1 end>",
       [](const FormValue& v) {
         // An item without brackets has no index, which is not the same as index 0; item [5] keeps
         // the 5.
         return v.type == ValueType::Collection && v.items.size() == 2 && !v.items[0].index && v.items[1].index == 5 &&
                v.items[1].properties.size() == 1;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const FormModel m = ParseFormText(std::string("object F: TPoolTemplate\n  X = ") + c.text + "\nend\n");
    // A value that the parser ended too early or too late could change the count; the assertion
    // also keeps properties[0] in range.
    ASSERT_EQ(m.Root().properties.size(), 1u);
    EXPECT_TRUE(c.check(m.Root().properties[0].value));
  }
  // A string longer than 255 bytes is a long string.
  const FormModel m = ParseFormText("object F: TPoolTemplate\n  X = '" + std::string(256, 'z') + "'\nend");
  EXPECT_EQ(m.Root().properties[0].value.type, ValueType::LString);
  // Keywords that are followed by "=" are property names.
  const FormModel k = ParseFormText("object F: TPoolTemplate\n  end = 1\n  object = end\nend");
  // In object = end the word end is also read as a value, so the last end is the one that closes
  // the dialog.
  EXPECT_EQ(k.Root().properties.size(), 2u);
}

TEST(FormText, ErrorsNameTheLine) {
  // Opens depth objects, one a line and each inside the one before, then closes them all, so that
  // level n opens on line n.
  auto nested = [](int depth) {
    std::string s;
    for (int i = 0; i < depth; ++i) s += "object P: TPanel\n";
    for (int i = 0; i < depth; ++i) s += "end\n";
    return s;
  };
  struct Case {
    // A std::string, since one row holds a zero character, at which a plain C string would end.
    std::string text;
    const char* message;
  };
  const std::string head = "object A: TPoolTemplate\n";
  const Case cases[] = {
      {"", "line 1: expected object, inherited or inline, found the end of the text"},
      {head + "  X = 'abc\nend\n", "line 2: unterminated string"},
      {head + "  X = 1\n  Y 2\nend", "line 3: expected a property (Name = value), object or end, found 'Y'"},
      {head + "  X = {0A 1}\nend", "line 2: binary data has an odd number of hexadecimal digits"},
      {head + "  X = {0A\nend", "line 3: expected a hexadecimal digit in binary data, found 'n'"},
      {head + "  X = [a, 1]\nend", "line 2: expected a set member, found the number 1"},
      {head + "  X = 99999999999999999999\nend", "line 2: the integer 99999999999999999999 is out of the 64-bit range"},
      {head + "  X = 1.5x\nend", "line 2: malformed number"},
      {head + "  X = 1e99999s\nend", "line 2: the number 1e99999 is out of range"},
      {head + "  X = (1 2", "line 2: expected a value, found the end of the text"},
      {head + "  X = 'a' + 1\nend", "line 2: expected a string after '+', found the number 1"},
      {head + "  X = #70000\nend", "line 2: character code above 65535"},
      {head + "  X = ?\nend", "line 2: unexpected character '?'"},
      {head + "  X = <item A = 1>\nend", "line 2: expected a property (Name = value) or end, found '>'"},
      {head + "  object B: TLabel [x]\n  end\nend", "line 2: expected a child position"},
      {head + "end\nextra", "line 3: expected the end of the text after the root's end"},
      {head + "  X = Y.\nend", "line 2: unexpected character '.'"},
      {head + "  X = " + std::string(1, '\0') + "\nend", "line 2: unexpected character #0"},
      {nested(65), "line 65: objects and lists nest deeper than 64 levels"},
      {head + "  X = " + std::string(64, '(') + "\nend", "line 2: objects and lists nest deeper than 64 levels"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    try {
      ParseFormText(c.text);
      // Reached when nothing was thrown. An exception of another type passes the catch and fails
      // the test too.
      ADD_FAILURE() << "no error";
    } catch (const FormFormatError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
    }
  }
  // 64 levels are the most allowed: the root and 63 objects inside it, or the root and 63 open
  // lists, whereas 64 lists would reach level 65.
  EXPECT_EQ(ParseFormText(nested(64)).components.size(), 64u);
  EXPECT_NO_THROW(ParseFormText(head + "  X = " + std::string(63, '(') + std::string(63, ')') + "\nend"));
}

// The model is filled directly here, past the parser, with things that have no spelling in the
// text form; the printer must throw instead of writing them out.
TEST(FormText, RefusesWhatItCannotShow) {
  FormModel m;
  m.AddComponent(-1, "TPoolTemplate", "F");
  m.SetStored(0, "X", IdentValue("not an identifier"));
  EXPECT_THROW(FormatFormText(m), std::invalid_argument);
  // Takes the bad value out again, so that the next throw can only come from what is set next.
  m.Root().properties.clear();
  FormValue nan;
  nan.type = ValueType::Double;
  nan.real = std::nan("");
  m.SetStored(0, "X", nan);
  EXPECT_THROW(FormatFormText(m), std::invalid_argument);
  m.Root().properties.clear();
  m.Root().name = "two words";
  EXPECT_THROW(FormatFormText(m), std::invalid_argument);
}

}  // namespace
}  // namespace setup::forms
