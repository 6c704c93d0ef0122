// The buttons family: push buttons, glyph buttons (their Kind's caption, role and drawn
// glyph, or the stored one), speed buttons (grouped, up and down), check boxes and radio
// buttons; their window styles, updates, clicks and owner drawing.
#include "form_view/buttons_win.hpp"

#include <olectl.h>

#include <algorithm>
#include <string>
#include <utility>

#include "form_view/graphics_win.hpp"
#include "form_view/picture_win.hpp"

namespace setup {

using forms::ControlClass;

// Default or Cancel: as stored, else what a glyph button's Kind implies (OK and Yes take
// Enter, Cancel and No take Esc).
bool ButtonRole(const FormProperties& p, size_t i, const char* property) {
  // A stored value wins even when it is False: a bkOK button stored with Default False does not
  // take Enter.
  if (i != 0 && p.model.components[i].control_class == ControlClass::BitBtn && !p.Has(i, property)) {
    const std::string kind = p.Text(i, "Kind");
    // Any property name other than "Default" is answered as Cancel. The string_view makes this a
    // comparison of texts, not of pointers.
    return std::string_view(property) == "Default" ? kind == "bkOK" || kind == "bkYes"
                                                   : kind == "bkCancel" || kind == "bkNo";
  }
  return p.Bool(i, property);
}

// A glyph button's caption: as stored, else its Kind's.
static std::string BitBtnCaption(const FormProperties& p, size_t i) {
  // A caption stored as empty still counts as stored and keeps the Kind's text away.
  if (p.Has(i, "Caption")) return p.Text(i, "Caption");
  static const std::pair<const char*, const char*> captions[] = {
      {"bkOK", "OK"},        {"bkCancel", "Cancel"}, {"bkHelp", "&Help"},   {"bkYes", "&Yes"},       {"bkNo", "&No"},
      {"bkClose", "&Close"}, {"bkAbort", "Abort"},   {"bkRetry", "&Retry"}, {"bkIgnore", "&Ignore"}, {"bkAll", "&All"}};
  const std::string kind = p.Text(i, "Kind");
  for (const auto& [k, caption] : captions)
    if (kind == k) return caption;
  // Any other Kind, or none, has no text of its own.
  return "";
}

// The drawn glyph of a Kind without a stored one: a green tick or a red cross, in a
// square of `size` pixels; 0 when the Kind has none of these.
static int DrawKindGlyph(const FormProperties& p, size_t i, HDC dc, int x, int y, int size, bool draw) {
  const std::string kind = p.Text(i, "Kind");
  // bkAll gets the tick although ButtonRole does not make it a default button.
  const bool tick = kind == "bkOK" || kind == "bkYes" || kind == "bkAll";
  const bool cross = kind == "bkCancel" || kind == "bkNo" || kind == "bkAbort";
  if (!tick && !cross) return 0;
  // Measuring only: the caller needs the width to centre glyph and caption before it can draw.
  if (!draw) return size;
  // The stroke grows with the glyph: 2 pixels at size 16, 5 at size 32.
  HPEN pen = CreatePen(PS_SOLID, std::max(2, size / 6), tick ? RGB(0, 128, 0) : RGB(192, 0, 0));
  HGDIOBJ old = SelectObject(dc, pen);
  if (tick) {
    // At size 16 the tick runs from (2, 8) through (6, 12) to (14, 3), relative to x and y.
    POINT line[] = {
        {x + size / 8, y + size / 2}, {x + size * 3 / 8, y + size * 3 / 4}, {x + size * 7 / 8, y + size / 5}};
    Polyline(dc, line, 3);
  } else {
    MoveToEx(dc, x + size / 5, y + size / 5, nullptr);
    LineTo(dc, x + size * 4 / 5, y + size * 4 / 5);
    MoveToEx(dc, x + size * 4 / 5, y + size / 5, nullptr);
    LineTo(dc, x + size / 5, y + size * 4 / 5);
  }
  // The pen must be out of the device context before it can be deleted.
  SelectObject(dc, old);
  DeleteObject(pen);
  return size;
}
static DWORD ButtonStyle(const FormProperties& p, size_t i, ControlClass k, DWORD&, const char*& cls) {
  cls = "BUTTON";
  switch (k) {
    case ControlClass::Button:
      return (ButtonRole(p, i, "Default") ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON) | TabStop(p, i);
    case ControlClass::BitBtn:
      // Owner drawing and the default push button are exclusive button types, so DrawGlyphButton
      // paints the default frame itself.
      return BS_OWNERDRAW | TabStop(p, i);
    case ControlClass::SpeedButton:
      // No tab stop: a speed button is not reached with the Tab key.
      return BS_OWNERDRAW;
    default: {  // check boxes and radio buttons
      // Check boxes toggle themselves, but radio buttons are not the automatic type: ButtonCommand
      // sets and clears their marks.
      DWORD s = (k == ControlClass::CheckBox ? BS_AUTOCHECKBOX : BS_RADIOBUTTON) | TabStop(p, i);
      if (p.Text(i, "Alignment") == "taLeftJustify") s |= BS_LEFTTEXT;
      if (p.Bool(i, "WordWrap")) s |= BS_MULTILINE;
      return s;
    }
  }
}

// Glyph buttons and speed buttons show a stored glyph.
static void CreateGlyphButton(FormSite& site, FormControl& c) {
  if (c.kind == ControlClass::BitBtn || c.kind == ControlClass::SpeedButton)
    LoadStoredPicture(site, c, "Glyph.Data", false);
}

static void UpdateButton(FormSite& site, FormControl& c) {
  const FormProperties& p = site.props;
  const size_t i = c.index;
  switch (c.kind) {
    case ControlClass::BitBtn:
      // DrawGlyphButton reads its caption back from the window text, so a caption implied by the
      // Kind has to be put there.
      ShowText(c.hwnd, BitBtnCaption(p, i));
      break;
    case ControlClass::CheckBox:
    case ControlClass::RadioButton:
      ShowCaption(site, c);
      // Setting the mark by message reports no click, so an update from the model does not come
      // back through ButtonCommand.
      SendMessageA(c.hwnd, BM_SETCHECK, p.Bool(i, "Checked") ? BST_CHECKED : BST_UNCHECKED, 0);
      break;
    default:
      ShowCaption(site, c);
      break;
  }
  // Restricted to plain buttons, because setting a push style on a glyph button would replace its
  // owner drawing.
  if (c.kind == ControlClass::Button)
    SendMessageA(c.hwnd, BM_SETSTYLE, ButtonRole(p, i, "Default") ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
}

static void ButtonCommand(FormSite& site, FormControl& c, int code) {
  // The new state is stored in the model before the click is reported at the end, so that a click
  // handler finds the current values.
  if (code != BN_CLICKED) return;
  const FormProperties& p = site.props;
  const size_t i = c.index;
  if (c.kind == ControlClass::SpeedButton) {
    // Speed buttons of one group index stay down one at a time; AllowAllUp lets a second
    // click release the one that is down.
    if (const int group = p.Int(i, "GroupIndex"); group != 0) {
      // Both values are taken before the loop, which changes Down. With A down, a click on B
      // raises A and lowers B; a second click on B raises it only with AllowAllUp. Group index 0
      // skips all this, and the button just clicks.
      const bool down = p.Bool(i, "Down");
      const bool release = down && p.Bool(i, "AllowAllUp");
      for (auto& other : site.controls)
        if (other && other->kind == ControlClass::SpeedButton && p.Int(other->index, "GroupIndex") == group &&
            site.model.components[other->index].parent == site.model.components[i].parent) {
          // Only the clicked button can end up down; the rest of its group under the same parent
          // goes up.
          const bool now = other.get() == &c && !release;
          if (p.Bool(other->index, "Down") != now) {
            // The face is drawn from the stored Down, so a changed button needs a repaint, and an
            // unchanged one is left alone.
            site.Store(other->index, "Down", now ? "True" : "False");
            InvalidateRect(other->hwnd, nullptr, FALSE);
          }
        }
    }
  } else if (c.kind == ControlClass::CheckBox) {
    // The box has already toggled itself by now; its mark is only copied to the model.
    site.Store(i, "Checked", SendMessageA(c.hwnd, BM_GETCHECK, 0, 0) == BST_CHECKED ? "True" : "False");
  } else if (c.kind == ControlClass::RadioButton) {
    // Radio buttons of one parent exclude each other.
    const int parent = site.model.components[i].parent;
    // The list can hold empty places, hence the null test. The clicked button is handled in the
    // same pass as the ones it clears.
    for (auto& other : site.controls)
      if (other && other->kind == ControlClass::RadioButton && site.model.components[other->index].parent == parent) {
        const bool on = other.get() == &c;
        SendMessageA(other->hwnd, BM_SETCHECK, on ? BST_CHECKED : BST_UNCHECKED, 0);
        site.Store(other->index, "Checked", on ? "True" : "False");
      }
  }
  // Reached for each kind of button, also when the click changed no state.
  site.Click(i);
}

static void DrawGlyphButton(FormSite& site, FormControl& c, DRAWITEMSTRUCT& d) {
  const FormProperties& p = site.props;
  const size_t i = c.index;
  // A grouped speed button that is down looks the same as one held with the mouse.
  const bool pushed = (d.itemState & ODS_SELECTED) || (c.kind == ControlClass::SpeedButton && p.Bool(i, "Down"));
  const bool disabled = d.itemState & ODS_DISABLED;
  RECT r = d.rcItem;
  HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  FillRect(d.hDC, &r, face);
  const bool flat = c.kind == ControlClass::SpeedButton && p.Bool(i, "Flat");
  if (c.kind == ControlClass::BitBtn && ButtonRole(p, i, "Default")) {
    // The frame takes the outermost pixel, and the rest is drawn inside it.
    FrameRect(d.hDC, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&r, -1, -1);
  }
  // A flat button that is up keeps just the filled face, without an edge.
  if (!flat || pushed) DrawFrameControl(d.hDC, &r, DFC_BUTTON, DFCS_BUTTONPUSH | (pushed ? DFCS_PUSHED : 0));
  // The glyph: the first of NumGlyphs images side by side, its bottom-left pixel's colour
  // transparent.
  int glyph_w = 0, glyph_h = 0;
  HBITMAP bitmap = nullptr;
  if (c.picture) {
    short type = 0;
    c.picture->get_Type(&type);
    OLE_HANDLE handle = 0;
    c.picture->get_Handle(&handle);
    // A stored picture of another type, such as an icon, counts as no glyph here. The handle
    // remains the picture's, so it is not deleted.
    if (type == PICTYPE_BITMAP) {
      bitmap = reinterpret_cast<HBITMAP>(static_cast<uintptr_t>(handle));
      const SIZE s = PictureSize(c.picture);
      // A bitmap 32 pixels wide with NumGlyphs 2 gives a glyph of 16. The lower bound of 1
      // prevents a division by zero.
      glyph_w = s.cx / std::max(1, p.Int(i, "NumGlyphs", 1));
      glyph_h = s.cy;
    }
  }
  const std::string caption = WindowText(c.hwnd);
  HGDIOBJ old_font = SelectObject(d.hDC, c.font ? c.font : GetStockObject(DEFAULT_GUI_FONT));
  RECT text_size = {0, 0, 0, 0};
  // Measures without drawing. The font has to be selected first, or the size would be that of
  // another font.
  DrawTextA(d.hDC, caption.c_str(), -1, &text_size, DT_CALCRECT | DT_SINGLELINE);
  // Without a stored glyph, the Kind's drawn one.
  const int kind_glyph =
      !bitmap && c.kind == ControlClass::BitBtn ? DrawKindGlyph(p, i, d.hDC, 0, 0, p.Scale(16), false) : 0;
  if (kind_glyph) glyph_w = glyph_h = kind_glyph;
  // The gap exists only between a glyph and a caption; with one of them missing it is 0.
  const int spacing = caption.empty() || (!bitmap && !kind_glyph) ? 0 : p.Scale(p.Int(i, "Spacing", 4));
  const int total = glyph_w + spacing + (text_size.right - text_size.left);
  // Glyph, gap and caption are centred as one block. On a face from 0 to 100 with a glyph of 16, a
  // gap of 4 and a text of 40, the total is 60 and x is 20. A pushed button shifts its content by
  // one pixel right and down.
  int x = (r.left + r.right - total) / 2 + (pushed ? 1 : 0);
  const int y_mid = (r.top + r.bottom) / 2 + (pushed ? 1 : 0);
  if (bitmap) {
    HDC probe = CreateCompatibleDC(d.hDC);
    HGDIOBJ old = SelectObject(probe, bitmap);
    const COLORREF transparent = GetPixel(probe, 0, glyph_h - 1);
    // A bitmap can be selected into one device context at a time, so the probe lets go of it
    // before DrawTransparent gets it.
    SelectObject(probe, old);
    DeleteDC(probe);
    // The second image is the disabled one: with glyphs 16 wide it starts at 16. With a single
    // image the first is used for both states.
    const RECT src = {disabled && p.Int(i, "NumGlyphs", 1) > 1 ? glyph_w : 0, 0, 0, glyph_h};
    RECT s = src;
    s.right = s.left + glyph_w;
    DrawTransparent(d.hDC, x, y_mid - glyph_h / 2, bitmap, s, transparent);
    x += glyph_w + spacing;
  } else if (kind_glyph) {
    DrawKindGlyph(p, i, d.hDC, x, y_mid - kind_glyph / 2, kind_glyph, true);
    x += glyph_w + spacing;
  }
  // The added 1 keeps an odd text height whole: 13 pixels become 6 above the middle and 7 below.
  RECT text = {x, y_mid - (text_size.bottom - text_size.top) / 2, x + text_size.right - text_size.left,
               y_mid + (text_size.bottom - text_size.top + 1) / 2};
  SetBkMode(d.hDC, TRANSPARENT);
  // Disabled text is drawn twice, a highlight one pixel lower right and then the shadow colour
  // over it, which looks engraved.
  if (disabled) {
    OffsetRect(&text, 1, 1);
    SetTextColor(d.hDC, GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawTextA(d.hDC, caption.c_str(), -1, &text, DT_SINGLELINE);
    OffsetRect(&text, -1, -1);
    SetTextColor(d.hDC, GetSysColor(COLOR_BTNSHADOW));
  } else {
    SetTextColor(d.hDC, c.font_color);
  }
  DrawTextA(d.hDC, caption.c_str(), -1, &text, DT_SINGLELINE);
  // The context gets its former font back before drawing ends.
  SelectObject(d.hDC, old_font);
  if ((d.itemState & ODS_FOCUS) && !(d.itemState & ODS_NOFOCUSRECT)) {
    // The focus rectangle is drawn by XOR, so a second one on the same spot would erase the first;
    // filling the whole face at the start prevents that.
    RECT focus = r;
    InflateRect(&focus, -4, -4);
    DrawFocusRect(d.hDC, &focus);
  }
}

// Apart from ButtonRole the functions above are local to this file, and this table is how the form
// view's other code reaches them.
const ControlAdapter kButtons = {.style = ButtonStyle,
                                      .create = CreateGlyphButton,
                                      .update = UpdateButton,
                                      .command = ButtonCommand,
                                      .draw = DrawGlyphButton};

}  // namespace setup
