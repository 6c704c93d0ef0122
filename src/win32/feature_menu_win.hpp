// The feature-state images and menu of the component trees: an image list of six small
// pictures drawn here (0 not installed, 1 installed, 2 unavailable, 3 nothing below,
// 4 install this only, 5 install everything below) and the pop-up menu that uses them.
#pragma once
#include <windows.h>
#include <commctrl.h>

namespace setup {

// The image list, made once per process; nullptr when the common controls cannot make one.
HIMAGELIST FeatureImageList();

// Pops the feature-state menu up at the cursor, owned by `owner`, and waits for the choice:
// the chosen item's place in the menu (0 to 5), -1 when the menu was dismissed.
int PopupFeatureMenu(HWND owner);

}  // namespace setup
