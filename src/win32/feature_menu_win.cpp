/*
 * Draws six small pictures in memory and offers them as an image list for component trees and as
 * bitmaps in a popup menu. Picture composes each one on a Canvas from drives and crosses, and
 * Canvas converts the pixels to GDI bitmaps. Both consumers use the picture's number as the index,
 * so the creation order must follow the image constants. Image list and menu bitmaps are made on
 * first use and kept for the process.
 */
#include "feature_menu_win.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>

#include "dialogs/component_content.hpp"

namespace setup {

namespace {

constexpr int kSize = 16;

// A 16 x 16 picture with premultiplied alpha, drawn with smooth edges.
class Canvas {
 public:
  Canvas() { pixels_.fill(0); }

  // Paints `rgb` with coverage `alpha` (0..1) over the pixel.
  void Blend(int x, int y, uint32_t rgb, double alpha) {
    // Pixels outside the picture are dropped, so shapes may reach over the edge.
    if (x < 0 || y < 0 || x >= kSize || y >= kSize || alpha <= 0) return;
    alpha = std::min(alpha, 1.0);
    uint32_t& p = pixels_[static_cast<size_t>(y * kSize + x)];
    // `rgb` comes in unmultiplied, and the mix itself yields premultiplied values. White at alpha
    // 0.35 on an empty pixel gives 89 in the colour channels and in alpha, as 255 * 0.35 is 89.25.
    auto channel = [&](int shift, double src) {
      const double dst = (p >> shift) & 0xFF;
      return static_cast<uint32_t>(std::lround(src * alpha + dst * (1 - alpha))) << shift;
    };
    p = channel(24, 255) | channel(16, (rgb >> 16) & 0xFF) | channel(8, (rgb >> 8) & 0xFF) | channel(0, rgb & 0xFF);
  }
  // A filled rectangle of whole pixels, from (x0, y0) to (x1, y1) inclusive.
  void Fill(int x0, int y0, int x1, int y1, uint32_t rgb, double alpha = 1) {
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) Blend(x, y, rgb, alpha);
  }
  // A stroke of `width` pixels between two points (pixel centres at .5).
  void Line(double ax, double ay, double bx, double by, double width, uint32_t rgb) {
    const double dx = bx - ax, dy = by - ay, length2 = dx * dx + dy * dy;
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x) {
        const double px = x + 0.5, py = y + 0.5;
        // `t` is the nearest point's place along the stroke, held to 0..1 so that the ends come
        // out round. The two end points must differ, or the division is by zero.
        const double t = std::clamp(((px - ax) * dx + (py - ay) * dy) / length2, 0.0, 1.0);
        const double d = std::hypot(px - (ax + t * dx), py - (ay + t * dy));
        // Coverage falls by 1 per pixel of distance. A stroke 2 wide is solid up to 0.5 from its
        // middle line and gone at 1.5; Blend cuts the values above 1 and below 0.
        Blend(x, y, rgb, width / 2 + 0.5 - d);
      }
  }
  // A hard-disk drive lying flat, its body from row `top` down `height` rows.
  void Drive(int left, int top, int right, int height, double alpha = 1) {
    const int bottom = top + height - 1;
    // The four edges stop short of the corner pixels, which leaves the body slightly rounded.
    Fill(left + 1, top, right - 1, top, 0x505860, alpha);
    Fill(left + 1, bottom, right - 1, bottom, 0x505860, alpha);
    Fill(left, top + 1, left, bottom - 1, 0x505860, alpha);
    Fill(right, top + 1, right, bottom - 1, 0x505860, alpha);
    for (int y = top + 1; y < bottom; ++y) {
      // The grey darkens downwards. With height 7, the first inner row is 240 - 80 / 7 = 229 and
      // the last, five rows below the top, is 240 - 400 / 7 = 183.
      const int shade = 0xF0 - (y - top) * 0x50 / height;
      Fill(left + 1, y, right - 1, y, static_cast<uint32_t>(shade << 16 | shade << 8 | shade), alpha);
    }
    Fill(left + 1, bottom - 2, right - 1, bottom - 2, 0x8890A0, alpha);
    Fill(right - 3, bottom - 4, right - 2, bottom - 4, 0x10B030, alpha);  // the light
  }
  // The red cross of a part that is not installed.
  void Cross(double left, double top, double size) {
    // The wide dark strokes go first, so the narrower bright ones leave a dark outline around
    // them.
    Line(left, top, left + size, top + size, 3.2, 0x901010);
    Line(left + size, top, left, top + size, 3.2, 0x901010);
    Line(left, top, left + size, top + size, 2.0, 0xE83030);
    Line(left + size, top, left, top + size, 2.0, 0xE83030);
  }

  // The picture as a 32-bit top-down DIB section.
  HBITMAP Bitmap() const {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = kSize;
    // The negative height puts the top row first, the order of `pixels_`, so the pixels can be
    // copied in one run.
    info.bmiHeader.biHeight = -kSize;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // The caller owns the returned bitmap, which is null when it could not be created.
    if (bitmap && bits) std::copy(pixels_.begin(), pixels_.end(), static_cast<uint32_t*>(bits));
    return bitmap;
  }
  // Its mask for image lists without alpha: set where the picture is (mostly) transparent.
  HBITMAP Mask() const {
    std::array<uint16_t, kSize> rows{};  // one word per row, most significant bit first
    for (int y = 0; y < kSize; ++y)
      for (int x = 0; x < kSize; ++x)
        if ((pixels_[static_cast<size_t>(y * kSize + x)] >> 24) < 0x80) rows[static_cast<size_t>(y)] |= 0x8000 >> x;
    std::array<uint8_t, kSize * 2> bytes{};
    for (int y = 0; y < kSize; ++y) {
      // The high byte is stored first whatever the machine's byte order, as a monochrome bitmap
      // expects the leftmost pixel in the top bit of the first byte. Pixel 0 alone gives 0x80,
      // 0x00. Two bytes per row also meet the word alignment CreateBitmap requires.
      bytes[static_cast<size_t>(y * 2)] = static_cast<uint8_t>(rows[static_cast<size_t>(y)] >> 8);
      bytes[static_cast<size_t>(y * 2 + 1)] = static_cast<uint8_t>(rows[static_cast<size_t>(y)] & 0xFF);
    }
    return CreateBitmap(kSize, kSize, 1, 1, bytes.data());
  }

 private:
  std::array<uint32_t, kSize * kSize> pixels_;
};

// A number without a case gives an empty, fully transparent picture.
Canvas Picture(int image) {
  Canvas c;
  switch (image) {
    case dialogs::kImageNotInstalled:
      c.Cross(3.5, 3.5, 9);
      break;
    case dialogs::kImageInstalled:
    case dialogs::kImageInstallOnly:
      c.Drive(0, 5, 15, 7);
      break;
    case dialogs::kImageUnavailable:
      c.Drive(0, 5, 15, 7, 0.35);
      c.Cross(4, 3.5, 8);
      break;
    case dialogs::kImageNoneBelow:
      c.Drive(0, 2, 10, 5, 0.35);
      c.Drive(5, 9, 15, 5, 0.35);
      c.Cross(4, 3.5, 8);
      break;
    case dialogs::kImageInstallAll:
      c.Drive(0, 1, 11, 6);
      c.Drive(4, 9, 15, 6);
      break;
    default:
      break;
  }
  return c;
}

template <typename Fn>
Fn CommonControlsFunction(const char* name) {
  // The functions are looked up at run time. A library loaded here is not released, so the
  // returned pointers stay valid.
  HMODULE module = GetModuleHandleA("comctl32.dll");
  if (!module) module = LoadLibraryA("comctl32.dll");
  return module ? reinterpret_cast<Fn>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

}  // namespace

HIMAGELIST FeatureImageList() {
  // Built once; a failure is kept too, and later calls return the same null.
  static HIMAGELIST list = [] {
    using CreateFn = HIMAGELIST(WINAPI*)(int, int, UINT, int, int);
    using AddFn = int(WINAPI*)(HIMAGELIST, HBITMAP, HBITMAP);
    const auto create = CommonControlsFunction<CreateFn>("ImageList_Create");
    const auto add = CommonControlsFunction<AddFn>("ImageList_Add");
    if (!create || !add) return static_cast<HIMAGELIST>(nullptr);
    HIMAGELIST made = create(kSize, kSize, ILC_COLOR32 | ILC_MASK, 6, 0);
    for (int image = 0; made && image < 6; ++image) {
      const Canvas picture = Picture(image);
      HBITMAP bitmap = picture.Bitmap();
      HBITMAP mask = picture.Mask();
      // The list copies both bitmaps, so they can be deleted right away. The position in the list
      // is the order of adding, which must equal `image`.
      add(made, bitmap, mask);
      DeleteObject(bitmap);
      DeleteObject(mask);
    }
    return made;
  }();
  return list;
}

int PopupFeatureMenu(HWND owner) {
  // The menu's pictures, kept for the process: menus draw them from these bitmaps.
  static const std::array<HBITMAP, 6> bitmaps = [] {
    std::array<HBITMAP, 6> made{};
    for (int image = 0; image < 6; ++image) made[static_cast<size_t>(image)] = Picture(image).Bitmap();
    return made;
  }();
  HMENU menu = CreatePopupMenu();
  if (!menu) return -1;
  for (int item = 0; item < 6; ++item) {
    const dialogs::FeatureMenuEntry& entry = dialogs::kFeatureMenu[item];
    if (!entry.visible) continue;  // the two hidden items take no place on the screen
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    // An entry with an empty caption becomes a separator and has no id to choose.
    if (*entry.caption == 0) {
      info.fMask = MIIM_FTYPE;
      info.fType = MFT_SEPARATOR;
    } else {
      info.fMask = MIIM_ID | MIIM_STRING | MIIM_BITMAP;
      // Ids start at 1 because TrackPopupMenu returns 0 when nothing is chosen. Entry 3 gets id 4
      // and is returned as 3; hidden entries keep their numbers, so the result indexes
      // kFeatureMenu.
      info.wID = static_cast<UINT>(item + 1);
      info.dwTypeData = const_cast<char*>(entry.caption);
      info.hbmpItem = entry.image >= 0 ? bitmaps[static_cast<size_t>(entry.image)] : nullptr;
    }
    InsertMenuItemA(menu, static_cast<UINT>(GetMenuItemCount(menu)), TRUE, &info);
  }
  POINT at{};
  GetCursorPos(&at);
  // The owner must be in the foreground, or the menu may stay open when the user clicks elsewhere.
  // The empty message posted afterwards completes the switch back to the owner's queue.
  SetForegroundWindow(owner);
  const int chosen = static_cast<int>(
      TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_LEFTALIGN | TPM_TOPALIGN, at.x, at.y, 0, owner, nullptr));
  PostMessageA(owner, WM_NULL, 0, 0);
  DestroyMenu(menu);
  return chosen > 0 ? chosen - 1 : -1;
}

}  // namespace setup
