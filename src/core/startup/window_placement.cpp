/*
 * Computes the positions from the given sizes alone, placing the splash first because the progress
 * window is measured from it.
 */
#include "startup/window_placement.hpp"

namespace setup {

StartupPlacement PlaceStartupWindows(int screen_width, int screen_height, bool with_splash, int splash_width,
                                     int splash_height, int init_width, int init_height) {
  StartupPlacement p;
  p.init.width = init_width;
  p.init.height = init_height;
  if (!with_splash) {
    p.init.left = (screen_width - init_width) / 2;
    p.init.top = (screen_height - init_height) / 2;
    return p;
  }
  p.splash = {(screen_width - splash_width) / 2, (screen_height - splash_height) / 2, splash_width, splash_height};
  p.init.left = p.splash.left + splash_width / 2 + 50;
  p.init.top = p.splash.top + splash_height + 25;
  // The limits come after the placement: on 640x480 with a 400x300 splash, a 300x100 window moves
  // from (370, 415) to (315, 335).
  if (screen_height - init_height - 45 < p.init.top) p.init.top = screen_height - init_height - 45;
  if (screen_width - init_width - 25 < p.init.left) p.init.left = screen_width - init_width - 25;
  return p;
}

}  // namespace setup
