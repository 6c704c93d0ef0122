// The system's picture loader (OleLoadPicture from oleaut32.dll, found at run time), and the
// size and drawing of what it loads.
#include "form_view/picture_win.hpp"

#include <olectl.h>

#include <cstring>

#include "system_library_win.hpp"

namespace setup {

IPicture* LoadPictureFile(std::string_view file) {
  using OleLoadPictureFn = HRESULT(WINAPI*)(LPSTREAM, LONG, BOOL, REFIID, LPVOID*);
  static const auto load = SystemFunction<OleLoadPictureFn>("oleaut32.dll", "OleLoadPicture");
  // Both a system without the function and an empty file end here, before any memory is taken.
  if (!load || file.empty()) return nullptr;
  // CreateStreamOnHGlobal works on movable memory, which must be locked to get a pointer for the
  // copy.
  HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, file.size());
  if (!memory) return nullptr;
  std::memcpy(GlobalLock(memory), file.data(), file.size());
  GlobalUnlock(memory);
  IStream* stream = nullptr;
  // TRUE hands the memory to the stream, whose last release frees it. Only when no stream was made
  // must it be freed here.
  if (FAILED(CreateStreamOnHGlobal(memory, TRUE, &stream))) {
    GlobalFree(memory);
    return nullptr;
  }
  IPicture* picture = nullptr;
  if (FAILED(load(stream, static_cast<LONG>(file.size()), FALSE, IID_IPicture, reinterpret_cast<void**>(&picture))))
    picture = nullptr;
  stream->Release();
  return picture;
}

SIZE PictureSize(IPicture* picture) {
  SIZE size{};
  short type = PICTYPE_NONE;
  picture->get_Type(&type);
  OLE_HANDLE handle = 0;
  picture->get_Handle(&handle);
  if (type == PICTYPE_BITMAP) {
    BITMAP bm{};
    GetObjectA(reinterpret_cast<HBITMAP>(static_cast<uintptr_t>(handle)), sizeof bm, &bm);
    return {bm.bmWidth, bm.bmHeight};
  }
  if (type == PICTYPE_ICON) {
    // An icon's own pixels: its size in HIMETRIC depends on the screen's DPI.
    ICONINFO info{};
    if (GetIconInfo(reinterpret_cast<HICON>(static_cast<uintptr_t>(handle)), &info)) {
      BITMAP bm{};
      GetObjectA(info.hbmMask, sizeof bm, &bm);
      if (info.hbmColor) DeleteObject(info.hbmColor);
      DeleteObject(info.hbmMask);
      // GetIconInfo makes bitmaps that the caller must delete. A monochrome icon has no colour
      // bitmap, and its mask holds two images, one above the other: a mask of 32 by 64 is an icon
      // of 32 by 32.
      return {bm.bmWidth, info.hbmColor ? bm.bmHeight : bm.bmHeight / 2};
    }
  }
  OLE_XSIZE_HIMETRIC w = 0;
  OLE_YSIZE_HIMETRIC h = 0;
  picture->get_Width(&w);
  picture->get_Height(&h);
  // HIMETRIC has 2540 units to the inch, so a width of 5080 gives 192 pixels at 96 per inch.
  size.cx = MulDiv(w, 96, 2540);
  size.cy = MulDiv(h, 96, 2540);
  return size;
}

void DrawPicture(IPicture* picture, HDC dc, const RECT& r) {
  OLE_XSIZE_HIMETRIC w = 0;
  OLE_YSIZE_HIMETRIC h = 0;
  picture->get_Width(&w);
  picture->get_Height(&h);
  SetStretchBltMode(dc, HALFTONE);
  // HALFTONE stretching requires the brush origin to be set after the mode.
  SetBrushOrgEx(dc, 0, 0, nullptr);
  // Picture coordinates run upwards, so the source starts at h and extends by -h; otherwise the
  // image would come out upside down.
  picture->Render(dc, r.left, r.top, r.right - r.left, r.bottom - r.top, 0, h, w, -h, nullptr);
}

}  // namespace setup
