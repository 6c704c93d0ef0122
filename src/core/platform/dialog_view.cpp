/*
 * Fits a window rectangle into a work area by changing its position only, never its size.
 */
#include "platform/dialog_view.hpp"

namespace setup {

Rect PlaceInsideWorkArea(Rect window, Rect work_area) {
  const long right = static_cast<long>(work_area.left) + work_area.width;
  const long bottom = static_cast<long>(work_area.top) + work_area.height;
  if (static_cast<long>(window.left) + window.width > right) window.left = static_cast<int>(right - window.width);
  if (static_cast<long>(window.top) + window.height > bottom) window.top = static_cast<int>(bottom - window.height);
  // Runs last so the top-left corner wins: a 1000-wide window in an 800-wide area at 0 gets left
  // -200 above, then 0 here.
  if (window.left < work_area.left) window.left = work_area.left;
  if (window.top < work_area.top) window.top = work_area.top;
  return window;
}

}  // namespace setup
