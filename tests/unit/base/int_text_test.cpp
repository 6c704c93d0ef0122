/*
 * Runs the text-to-integer and hexadecimal conversions over tables of inputs and expected results.
 * An accepted text must give the same value from both integer entry points; a rejected one must
 * give an empty optional from TryTextToInt and a ConversionError from TextToInt. The error's
 * message and the width rule of HexText have tests of their own.
 */
#include "base/int_text.hpp"

#include <gtest/gtest.h>

#include <optional>

namespace setup {
namespace {

TEST(TextToInt, AcceptsAndRejects) {
  struct Case {
    const char* text;
    std::optional<int32_t> value;
  };
  // Hex digits fill 32 bits that are then read as signed, and a minus negates modulo 2^32:
  // $FFFFFFFF is -1 and -$FFFFFFFF is 1. Decimal has no such wrap, so 2147483648 fails.
  const Case cases[] = {
      {"7", 7},
      {" 7", 7},
      {"   -7", -7},
      {"+7", 7},
      {"007", 7},
      {"0", 0},
      {"2147483647", 2147483647},
      {"-2147483648", INT32_MIN},
      {"$10", 16},
      {"0x10", 16},
      {"0X1f", 31},
      {"x10", 16},
      {"X10", 16},
      {"$FFFFFFFF", -1},
      {"$ffffffff", -1},
      {"$80000000", INT32_MIN},
      {"$7FFFFFFF", 2147483647},
      {"-$10", -16},
      {"-0x1", -1},
      {"-$80000000", INT32_MIN},   // negation wraps
      {"-$FFFFFFFF", 1},
      {"+$A", 10},
      {"$000000010", 16},          // leading zeros do not count against the 32 bits
      // failures
      {"", std::nullopt},
      {" ", std::nullopt},
      {"-", std::nullopt},
      {"+", std::nullopt},
      {"$", std::nullopt},
      {"0x", std::nullopt},
      {"-$", std::nullopt},
      {"7 ", std::nullopt},        // no trailing blank
      {"\t7", std::nullopt},       // only 0x20 is skipped
      {"2147483648", std::nullopt},
      {"-2147483649", std::nullopt},
      {"99999999999999999999", std::nullopt},
      {"$100000000", std::nullopt},
      {"$G", std::nullopt},
      {"1.5", std::nullopt},
      {"--1", std::nullopt},
      {"- 1", std::nullopt},
      {"00x10", std::nullopt},
      {"abc", std::nullopt},
      {"12abc", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TryTextToInt(c.text), c.value) << "text: [" << c.text << "]";
    // Tests for presence, not for zero: the text 0 converts to 0 and must take this branch.
    if (c.value) {
      EXPECT_EQ(TextToInt(c.text), *c.value);
    } else {
      EXPECT_THROW(TextToInt(c.text), ConversionError) << "text: [" << c.text << "]";
    }
  }
}

TEST(TextToInt, ErrorNamesTheText) {
  try {
    TextToInt("12x");
    FAIL() << "no error";
  } catch (const ConversionError& e) {
    EXPECT_NE(std::string(e.what()).find("'12x'"), std::string::npos);
  }
}

TEST(HexText, PadsToTheWidthAndGrowsPastIt) {
  const struct {
    uint32_t value;
    int digits;
    const char* text;
  } cases[] = {
      {0, 8, "00000000"}, {0x1F, 8, "0000001F"}, {0xFFFFFFFF, 8, "FFFFFFFF"}, {0x80000000, 8, "80000000"},
      {0xE9, 4, "00E9"},  {0x1F600, 4, "1F600"},  {0x10FFFF, 4, "10FFFF"},   {0xAB, 2, "AB"},
      {0, 1, "0"},        {0xABCDEF01, 1, "ABCDEF01"},
  };
  // The digit count is a minimum: 0x1F600 with 4 still prints all five digits.
  for (const auto& c : cases) EXPECT_EQ(HexText(c.value, c.digits), c.text) << c.value << " " << c.digits;
}

}  // namespace
}  // namespace setup
