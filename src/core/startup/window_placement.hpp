// Where the start-up windows stand on the screen.
#pragma once
#include "platform/startup_ui.hpp"

namespace setup {

struct StartupPlacement {
  Rect splash;  // centred on the screen (meaningless without a splash)
  Rect init;    // the progress window
};

// Without a splash the progress window is centred. With one, the splash is centred and the
// progress window stands half the splash's width plus 50 pixels right of the splash's left
// edge and 25 pixels below it, moved up and left as needed to stay 45 pixels above the
// bottom of the screen and 25 pixels inside its right edge.
StartupPlacement PlaceStartupWindows(int screen_width, int screen_height, bool with_splash, int splash_width,
                                     int splash_height, int init_width, int init_height);

}  // namespace setup
