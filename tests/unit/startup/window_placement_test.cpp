#include "startup/window_placement.hpp"

#include <gtest/gtest.h>

namespace setup {
namespace {

TEST(StartupPlacement, WindowsStandWhereTheyShould) {
  const StartupPlacement centred = PlaceStartupWindows(1024, 768, false, 0, 0, 391, 115);
  EXPECT_EQ(centred.init.left, (1024 - 391) / 2);
  EXPECT_EQ(centred.init.top, (768 - 115) / 2);
  const StartupPlacement normal = PlaceStartupWindows(1024, 768, true, 320, 160, 391, 115);
  EXPECT_EQ(normal.splash.left, 352);
  EXPECT_EQ(normal.splash.top, 304);
  EXPECT_EQ(normal.init.left, 352 + 160 + 50);
  EXPECT_EQ(normal.init.top, 304 + 160 + 25);
  // A big splash on a small screen pushes the window up and left.
  const StartupPlacement clamped = PlaceStartupWindows(640, 480, true, 600, 400, 391, 115);
  EXPECT_EQ(clamped.init.top, 480 - 115 - 45);
  EXPECT_EQ(clamped.init.left, 640 - 391 - 25);
}

}  // namespace
}  // namespace setup
