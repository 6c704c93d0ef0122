#include "forms/edit_mask.hpp"

#include <gtest/gtest.h>

namespace setup::forms {
namespace {

// Types a string the way a user does, from the start; characters that do not fit are refused
// and the caret stays.
std::string TypeAll(EditMask& mask, std::string_view keys) {
  size_t caret = 0;
  for (char c : keys)
    if (auto next = mask.Type(caret, c)) caret = *next;
  return mask.Display();
}

TEST(EditMask, TypingFillsPositionsAndSkipsLiterals) {
  const struct {
    const char* mask;
    const char* keys;
    const char* display;
    const char* text;
    bool complete;
  } cases[] = {
      // A serial number: upper-cased letters and digits, literals saved.
      {">AAAAA-AAAAA;1;_", "ab1cd-ef2gh", "AB1CD-EF2GH", "AB1CD-EF2GH", true},
      {">AAAAA-AAAAA;1;_", "ab1", "AB1__-_____", "AB1  -", false},
      // Literals left out of the text; a letter refused where a digit belongs.
      {"00/00/0000;0;_", "12x311999", "12/31/1999", "12311999", true},
      {"(999) 000-0000;1;*", "5551234", "(555) 123-4***", "(555) 123-4", false},
      // Lower case, an escaped mask character, optional positions.
      {"<LL\\0ll;1;_", "ABcd", "ab0cd", "ab0cd", true},
      {"#99;1;_", "-5", "-5_", "-5", true},
      {"CCC", "a ?", "a ?", "a ?", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask);
    EditMask mask(c.mask);
    EXPECT_EQ(TypeAll(mask, c.keys), c.display);
    EXPECT_EQ(mask.Text(), c.text);
    EXPECT_EQ(mask.Complete(), c.complete);
  }
}

TEST(EditMask, TextRoundTripsAndEditingBlanks) {
  EditMask serial(">AAAAA-AAAAA;1;_");
  serial.SetText("abcde-12345");
  EXPECT_EQ(serial.Display(), "ABCDE-12345");
  EXPECT_EQ(serial.Backspace(6), 4u);  // over the literal to the last letter before it
  EXPECT_EQ(serial.Display(), "ABCD_-12345");
  serial.Clear(0, 2);
  EXPECT_EQ(serial.Display(), "__CD_-12345");
  EXPECT_EQ(serial.Text(), "  CD -12345");

  EditMask date("00/00/0000;0;_");
  date.SetText("01022003");
  EXPECT_EQ(date.Display(), "01/02/2003");
  date.SetText("0x");  // what does not fit stays blank
  EXPECT_EQ(date.Display(), "0_/__/____");
  EXPECT_EQ(date.NextEditable(2), 3u);

  EXPECT_TRUE(EditMask("").Empty());
  EXPECT_TRUE(EditMask(";1;_").Empty());
  EXPECT_FALSE(EditMask("(-/-)").Type(0, 'x'));  // literals only: nothing to type into
}

}  // namespace
}  // namespace setup::forms
