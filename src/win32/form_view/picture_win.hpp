// Pictures as the system reads them, for every control that shows one (the form view's images
// and glyphs, the HTML viewer's images): a picture file (bitmap, JPEG, GIF, icon, metafile)
// read from memory, nullptr when the system cannot read it; its size in pixels; and drawing
// it stretched over a rectangle. The caller releases the picture.
#pragma once
#include <windows.h>

#include <ocidl.h>

#include <string_view>

namespace setup {

IPicture* LoadPictureFile(std::string_view file);
SIZE PictureSize(IPicture* picture);
void DrawPicture(IPicture* picture, HDC dc, const RECT& r);

}  // namespace setup
