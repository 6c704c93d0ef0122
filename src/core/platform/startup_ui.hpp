// The start-up windows: the splash picture and the progress window shown while the stub
// prepares its run, and the error boxes of start-up. Nothing here is called in a silent run.
#pragma once
#include <string>

namespace setup {

struct Rect {
  int left = 0, top = 0, width = 0, height = 0;
};

class StartupUi {
 public:
  virtual ~StartupUi() = default;
  // Creates the progress window and, when `splash_picture` is not "", the splash sized to
  // that picture; places and shows them (see PlaceStartupWindows) and paints them.
  virtual void ShowStartupWindows(const std::string& splash_picture) = 0;
  virtual void SetProgress(int maximum, int position) = 0;
  virtual void StepProgress() = 0;
  virtual void CloseStartupWindows() = 0;
  // An error box titled "Corvane" with the error icon; owned by the progress window when
  // `owned` and it exists.
  virtual void ErrorBox(const std::string& text, bool owned) = 0;
};

}  // namespace setup
