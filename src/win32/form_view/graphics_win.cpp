// The graphics family: the windows the view draws itself. Panels, group boxes and the movie
// frame's panel (the room they leave their aligned children; their bevels, frames and
// captions), images (stretched, centred, proportional or transparent), shapes and bevels,
// and the transparent drawing of a bitmap that glyphs use too.
#include "form_view/graphics_win.hpp"

#include <olectl.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "form_view/picture_win.hpp"

namespace setup {

using forms::ControlClass;

// Draws the part `src` of a bitmap with every pixel of colour `transparent` left out.
void DrawTransparent(HDC dc, int x, int y, HBITMAP bitmap, const RECT& src, COLORREF transparent) {
  const int w = src.right - src.left, h = src.bottom - src.top;
  HDC image = CreateCompatibleDC(dc);
  HGDIOBJ old_image = SelectObject(image, bitmap);
  HDC mask = CreateCompatibleDC(dc);
  HBITMAP mask_bitmap = CreateBitmap(w, h, 1, 1, nullptr);
  HGDIOBJ old_mask = SelectObject(mask, mask_bitmap);
  // A blit from a colour to a monochrome bitmap sets the pixels that equal the source DC's
  // background colour and clears the rest, so this must come before the mask is filled.
  SetBkColor(image, transparent);
  BitBlt(mask, 0, 0, w, h, image, src.left, src.top, SRCCOPY);  // 1 where transparent
  // Going back from monochrome to colour, 1 takes the background colour and 0 the text colour.
  // White and black therefore make the mask keep or clear the destination in the AND below. Both
  // colours stay set on `dc` afterwards.
  SetBkColor(dc, RGB(255, 255, 255));
  SetTextColor(dc, RGB(0, 0, 0));
  // XOR, AND, XOR draws without a second buffer. With destination 0x0F and source 0x33 the first
  // step gives 0x3C. Where the mask is white the last XOR restores 0x0F; where it is black the AND
  // gives 0 and the last XOR leaves 0x33.
  BitBlt(dc, x, y, w, h, image, src.left, src.top, SRCINVERT);
  BitBlt(dc, x, y, w, h, mask, 0, 0, SRCAND);
  BitBlt(dc, x, y, w, h, image, src.left, src.top, SRCINVERT);
  SelectObject(mask, old_mask);
  DeleteObject(mask_bitmap);
  DeleteDC(mask);
  SelectObject(image, old_image);
  DeleteDC(image);
}

// Draws `width` nested one-pixel rings and shrinks `r` past each, so the caller gets back the area
// inside the frame. A width of 0 draws nothing and leaves `r` as it was.
static void Frame3D(HDC dc, RECT& r, COLORREF top_left, COLORREF bottom_right, int width) {
  for (int n = 0; n < width; ++n) {
    HPEN light = CreatePen(PS_SOLID, 1, top_left), dark = CreatePen(PS_SOLID, 1, bottom_right);
    HGDIOBJ old = SelectObject(dc, light);
    MoveToEx(dc, r.left, r.bottom - 1, nullptr);
    LineTo(dc, r.left, r.top);
    LineTo(dc, r.right - 1, r.top);
    SelectObject(dc, dark);
    LineTo(dc, r.right - 1, r.bottom - 1);
    // LineTo leaves out its end point, so the line runs to left - 1 to cover the bottom-left
    // corner, which thereby takes the second colour.
    LineTo(dc, r.left - 1, r.bottom - 1);
    SelectObject(dc, old);
    DeleteObject(light);
    DeleteObject(dark);
    InflateRect(&r, -1, -1);
  }
}

// LayoutChildren places aligned children in this rectangle, so the panel insets have to agree with
// what PaintContainer draws. A panel with BorderWidth 2, BevelWidth 1 and only an outer bevel
// loses 3 pixels on each side at 96 DPI.
RECT ContainerInnerRect(const FormProperties& p, size_t i, ControlClass k, RECT r) {
  if (k == ControlClass::Panel) {
    int inset = p.Scale(p.Int(i, "BorderWidth"));
    const int bevel = p.Scale(p.Int(i, "BevelWidth", 1));
    if (p.Text(i, "BevelOuter") != "bvNone") inset += bevel;
    if (p.Text(i, "BevelInner") != "bvNone") inset += bevel;
    InflateRect(&r, -inset, -inset);
  } else if (k == ControlClass::GroupBox) {
    // Font.Height may be negative, hence the absolute value. For -11 at 96 DPI the top moves by 11
    // + 2 and then 2 more, 15 in all, while the other sides move by 2.
    const int font = std::abs(p.Scale(p.Int(i, "Font.Height", -11)));
    r.top += font + 2;
    InflateRect(&r, -2, -2);
  }
  return r;
}

void PaintContainer(const FormProperties& p, FormControl& c, HDC dc) {
  RECT r;
  GetClientRect(c.hwnd, &r);
  FillRect(dc, &r, c.brush);
  const size_t i = c.index;
  const std::string caption = WindowText(c.hwnd);
  // The font goes in before anything is measured, since both the text metrics and the caption's
  // extent depend on it.
  HGDIOBJ old_font = SelectObject(dc, c.font);
  SetTextColor(dc, IsWindowEnabled(c.hwnd) ? c.font_color : GetSysColor(COLOR_GRAYTEXT));
  SetBkColor(dc, c.color);
  if (c.kind == ControlClass::GroupBox) {
    TEXTMETRICA tm{};
    GetTextMetricsA(dc, &tm);
    RECT frame = r;
    // The frame's top edge runs through the middle of the caption: a text height of 13 puts it at
    // 6.
    frame.top += tm.tmHeight / 2;
    DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    if (!caption.empty()) {
      RECT text = {p.Scale(8), 0, 0, 0};
      DrawTextA(dc, caption.c_str(), -1, &text, DT_CALCRECT | DT_SINGLELINE);
      // The background is filled 2 pixels beyond the text on either side to break the frame line,
      // then the rectangle shrinks back so the text lands where it was measured.
      InflateRect(&text, 2, 0);
      FillRect(dc, &text, c.brush);
      InflateRect(&text, -2, 0);
      SetBkMode(dc, TRANSPARENT);
      DrawTextA(dc, caption.c_str(), -1, &text, DT_SINGLELINE);
    }
  } else {
    const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), dark = GetSysColor(COLOR_BTNSHADOW);
    // From here `r` narrows step by step: outer bevel, border, inner bevel, and the caption in
    // what remains. Changing the order would move the inner bevel and the text.
    const int bevel = p.Scale(p.Int(i, "BevelWidth", 1));
    const std::string outer = p.Text(i, "BevelOuter"), inner = p.Text(i, "BevelInner");
    if (outer == "bvRaised" || outer == "bvLowered")
      Frame3D(dc, r, outer == "bvRaised" ? light : dark, outer == "bvRaised" ? dark : light, bevel);
    else if (outer == "bvSpace")
      InflateRect(&r, -bevel, -bevel);
    InflateRect(&r, -p.Scale(p.Int(i, "BorderWidth")), -p.Scale(p.Int(i, "BorderWidth")));
    if (inner == "bvRaised" || inner == "bvLowered")
      Frame3D(dc, r, inner == "bvRaised" ? light : dark, inner == "bvRaised" ? dark : light, bevel);
    if (!caption.empty()) {
      const std::string a = p.Text(i, "Alignment");
      SetBkMode(dc, TRANSPARENT);
      DrawTextA(dc, caption.c_str(), -1, &r,
                DT_SINGLELINE | DT_VCENTER | (a == "taLeftJustify" ? DT_LEFT : a == "taRightJustify" ? DT_RIGHT : DT_CENTER));
    }
  }
  SelectObject(dc, old_font);
}

// The caller selects the brush and deletes it afterwards. That also holds for the stock brush, as
// deleting a stock object does no harm. A style not listed gives a solid brush.
static HBRUSH ShapeBrush(const FormProperties& p, size_t i) {
  const std::string style = p.Text(i, "Brush.Style");
  const COLORREF color = p.Color(i, "Brush.Color", RGB(255, 255, 255));
  if (style == "bsClear") return static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
  const struct {
    const char* name;
    int hatch;
  } hatches[] = {{"bsHorizontal", HS_HORIZONTAL}, {"bsVertical", HS_VERTICAL}, {"bsFDiagonal", HS_FDIAGONAL},
                 {"bsBDiagonal", HS_BDIAGONAL},   {"bsCross", HS_CROSS},       {"bsDiagCross", HS_DIAGCROSS}};
  for (const auto& h : hatches)
    if (style == h.name) return CreateHatchBrush(h.hatch, color);
  return CreateSolidBrush(color);
}

void PaintGraphic(const FormProperties& p, FormControl& c, HDC dc) {
  RECT r;
  GetClientRect(c.hwnd, &r);
  const size_t i = c.index;
  FillRect(dc, &r, c.kind == ControlClass::Html ? GetSysColorBrush(COLOR_WINDOW) : c.brush);
  switch (c.kind) {
    case ControlClass::Image: {
      if (!c.picture) break;
      const SIZE natural = PictureSize(c.picture);
      int w = p.Scale(natural.cx), h = p.Scale(natural.cy);
      const int cw = r.right, ch = r.bottom;
      const bool stretch = p.Bool(i, "Stretch"), proportional = p.Bool(i, "Proportional");
      // Without Stretch a proportional image is only ever shrunk to fit; with it, it also grows.
      // The size checks keep zero out of the divisions below.
      if (proportional && w > 0 && h > 0 && (stretch || w > cw || h > ch)) {
        // Cross-multiplied test for whether the width is the tighter limit, in 64 bits so the
        // products cannot overflow. A 200 x 150 image in a 100 x 50 area compares 15000 with
        // 10000, so the height limits and the result is 67 x 50.
        if (static_cast<long long>(cw) * h < static_cast<long long>(ch) * w) {
          h = MulDiv(h, cw, w);
          w = cw;
        } else {
          w = MulDiv(w, ch, h);
          h = ch;
        }
      } else if (stretch) {
        w = cw;
        h = ch;
      }
      RECT dest = {0, 0, w, h};
      // An image larger than the control gets a negative offset, which cuts it equally on both
      // sides: 140 wide in 100 starts at -20.
      if (p.Bool(i, "Center")) OffsetRect(&dest, (cw - w) / 2, (ch - h) / 2);
      short type = PICTYPE_NONE;
      c.picture->get_Type(&type);
      if (p.Bool(i, "Transparent") && type == PICTYPE_BITMAP && w > 0 && h > 0) {
        // A transparent bitmap leaves out the colour of its bottom-left pixel.
        OLE_HANDLE handle = 0;
        c.picture->get_Handle(&handle);
        HDC source = CreateCompatibleDC(dc);
        HGDIOBJ old_source = SelectObject(source, reinterpret_cast<HBITMAP>(static_cast<uintptr_t>(handle)));
        const COLORREF transparent = GetPixel(source, 0, natural.cy - 1);
        HDC scaled = CreateCompatibleDC(dc);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, w, h);
        HGDIOBJ old_scaled = SelectObject(scaled, bitmap);
        SetStretchBltMode(scaled, COLORONCOLOR);  // no blending into the transparent colour
        StretchBlt(scaled, 0, 0, w, h, source, 0, 0, natural.cx, natural.cy, SRCCOPY);
        // The bitmap must leave this DC before DrawTransparent selects it into its own, because
        // GDI allows a bitmap in only one DC at a time.
        SelectObject(scaled, old_scaled);
        DeleteDC(scaled);
        SelectObject(source, old_source);
        DeleteDC(source);
        DrawTransparent(dc, dest.left, dest.top, bitmap, RECT{0, 0, w, h}, transparent);
        DeleteObject(bitmap);
      } else {
        DrawPicture(c.picture, dc, dest);
      }
      break;
    }
    case ControlClass::Shape: {
      const int pen_width = std::max(1, p.Scale(p.Int(i, "Pen.Width", 1)));
      const std::string pen_style = p.Text(i, "Pen.Style");
      const int ps = pen_style == "psDash" ? PS_DASH : pen_style == "psDot" ? PS_DOT
                     : pen_style == "psDashDot" ? PS_DASHDOT : pen_style == "psDashDotDot" ? PS_DASHDOTDOT
                     : pen_style == "psClear" ? PS_NULL : pen_style == "psInsideFrame" ? PS_INSIDEFRAME : PS_SOLID;
      HPEN pen = CreatePen(ps, pen_width, p.Color(i, "Pen.Color", RGB(0, 0, 0)));
      HBRUSH brush = ShapeBrush(p, i);
      HGDIOBJ old_pen = SelectObject(dc, pen), old_brush = SelectObject(dc, brush);
      // This colour fills the gaps of hatched brushes and broken pen lines while the DC's
      // background mode is opaque.
      SetBkColor(dc, c.color);
      // GDI centres the pen on the outline and excludes the right and bottom edges, so the box is
      // inset to keep the whole stroke inside. With a client width of 65 and a pen of 3, x is 1
      // and w is 63: the right stroke is centred on 63 and covers 62 to 64.
      int x = pen_width / 2, y = pen_width / 2;
      int w = r.right - pen_width + 1, h = r.bottom - pen_width + 1;
      const std::string shape = p.Text(i, "Shape");
      if (shape == "stSquare" || shape == "stRoundSquare" || shape == "stCircle") {
        // Square shapes take the shorter side and are centred along the longer one: 63 x 31
        // becomes 31 x 31, moved right by 16.
        const int side = std::min(w, h);
        x += (w - side) / 2;
        y += (h - side) / 2;
        w = h = side;
      }
      if (shape == "stEllipse" || shape == "stCircle")
        Ellipse(dc, x, y, x + w, y + h);
      else if (shape == "stRoundRect" || shape == "stRoundSquare")
        RoundRect(dc, x, y, x + w, y + h, std::min(w, h) / 4, std::min(w, h) / 4);
      else
        Rectangle(dc, x, y, x + w, y + h);
      // The old objects go back first, since GDI does not delete a pen or brush that is still
      // selected.
      SelectObject(dc, old_pen);
      SelectObject(dc, old_brush);
      DeleteObject(pen);
      DeleteObject(brush);
      break;
    }
    case ControlClass::Bevel: {
      // Any style other than bsRaised, an empty one included, is drawn lowered.
      const bool lowered = p.Text(i, "Style") != "bsRaised";
      const COLORREF light = GetSysColor(COLOR_BTNHIGHLIGHT), dark = GetSysColor(COLOR_BTNSHADOW);
      const COLORREF first = lowered ? dark : light, second = lowered ? light : dark;
      const std::string shape = p.Text(i, "Shape");
      // The end point is not drawn, so passing the full width or height ends the line on the
      // control's last pixel.
      auto line = [&](int x1, int y1, int x2, int y2, COLORREF color) {
        HPEN pen = CreatePen(PS_SOLID, 1, color);
        HGDIOBJ old = SelectObject(dc, pen);
        MoveToEx(dc, x1, y1, nullptr);
        LineTo(dc, x2, y2);
        SelectObject(dc, old);
        DeleteObject(pen);
      };
      const int w = r.right, h = r.bottom;
      if (shape == "bsBox") {
        RECT box = r;
        Frame3D(dc, box, first, second, 1);
      } else if (shape == "bsFrame") {
        // Two single-coloured rings one pixel apart form the groove or ridge. The second is drawn
        // over the first where they cross.
        RECT outer = {0, 0, w - 1, h - 1}, inner = {1, 1, w, h};
        Frame3D(dc, outer, first, first, 1);
        Frame3D(dc, inner, second, second, 1);
      } else if (shape == "bsTopLine") {
        line(0, 0, w, 0, first);
        line(0, 1, w, 1, second);
      } else if (shape == "bsBottomLine") {
        line(0, h - 2, w, h - 2, first);
        line(0, h - 1, w, h - 1, second);
      } else if (shape == "bsLeftLine") {
        line(0, 0, 0, h, first);
        line(1, 0, 1, h, second);
      } else if (shape == "bsRightLine") {
        line(w - 2, 0, w - 2, h, first);
        line(w - 1, 0, w - 1, h, second);
      }
      break;
    }
    default:  // the HTML viewer and the movie frame are empty until a later job fills them
      break;
  }
}

// The movie frame's player lives in its panel; an image loads its stored picture.
static void CreateMovieFrame(FormSite&, FormControl& c) {
  // The hook serves every class in kContainers, but only this one gets a player; LayoutChildren
  // later calls its Layout wherever `movie` is set.
  if (c.kind == ControlClass::Flash) c.movie = std::make_unique<MovieFrame>(c.hwnd);
}
static void CreateImage(FormSite& site, FormControl& c) {
  if (c.kind == ControlClass::Image) LoadStoredPicture(site, c, "Picture.Data", true);
}

const ControlAdapter kContainers = {.create = CreateMovieFrame, .update = ShowCaption, .paint = PaintContainer};
const ControlAdapter kGraphics = {.create = CreateImage, .paint = PaintGraphic};

}  // namespace setup
