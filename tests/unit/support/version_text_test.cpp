/*
 * Checks that version text is read from the left into four unsigned parts and that one version is
 * newer only when strictly greater at the leftmost part that differs.
 */
#include "support/version_text.hpp"

#include <gtest/gtest.h>

#include "base/int_text.hpp"

namespace setup {
namespace {

TEST(VersionText, ParsesFromTheLeftAndComparesStrictlyNewer) {
  struct Case {
    const char* text;
    VersionParts parts;
  };
  const Case cases[] = {
      {"5", {5, 0, 0, 0}},          {"5.1.x", {5, 1, 0, 0}},     {"1.2.3.4", {1, 2, 3, 4}},
      {"", {0, 0, 0, 0}},           {"1.2.3.4.5", {1, 2, 3, 4}}, {"4294967295", {0, 0, 0, 0}},
      {"$FFFF.2", {65535, 2, 0, 0}}, {"1.2.", {1, 2, 0, 0}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseVersionText(c.text), c.parts) << c.text;
  EXPECT_THROW(ParseVersionText("5.x.1"), ConversionError);
  EXPECT_THROW(ParseVersionText(".1"), ConversionError);

  EXPECT_FALSE(IsNewerVersion({1, 2, 3, 4}, {1, 2, 3, 4}));
  EXPECT_TRUE(IsNewerVersion({1, 2, 3, 5}, {1, 2, 3, 4}));
  EXPECT_FALSE(IsNewerVersion({1, 2, 3, 5}, {1, 3, 0, 0}));
  EXPECT_TRUE(IsNewerVersion({0x80000000u, 0, 0, 0}, {1, 0, 0, 0}));  // unsigned parts
  EXPECT_EQ(VersionText({2, 65535, 3, 40000}), "2.65535.3.40000");
}

}  // namespace
}  // namespace setup
