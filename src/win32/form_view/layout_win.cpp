// The form view's fonts, colours and layout: a component's font from its Font properties
// (one shared GDI font per description), the background it shows, and the placing of the
// controls inside their parents by Align and their designed bounds, scaled to the screen.
#include "form_view/layout_win.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "font_cache_win.hpp"
#include "form_view/graphics_win.hpp"
#include "forms/published_properties.hpp"
#include "movie_frame_win.hpp"

namespace setup {

using forms::ControlClass;
using forms::RecordOf;

namespace {

// The class of a component; the form itself is no control and reads as Unknown.
ControlClass KindAt(const FormProperties& p, size_t i) {
  return i == 0 ? ControlClass::Unknown : p.model.components[i].control_class;
}

int Charset(const FormProperties& p, size_t i) {
  const forms::ClassInfo* info =
      forms::ClassInfoOf(i == 0 ? ControlClass::PoolForm : p.model.components[i].control_class);
  const forms::PropertyInfo* property = info ? info->Find("Font.Charset") : nullptr;
  if (!property) return DEFAULT_CHARSET;
  std::string error;
  auto value = forms::TextToStoredValue(*property, p.Text(i, "Font.Charset"), error);
  return value ? static_cast<int>(value->integer) : DEFAULT_CHARSET;
}

bool HasColor(ControlClass k) {
  return !(k == ControlClass::Button || k == ControlClass::BitBtn || k == ControlClass::SpeedButton ||
           k == ControlClass::Image || k == ControlClass::Shape || k == ControlClass::Bevel ||
           k == ControlClass::TrackBar || k == ControlClass::ProgressBar || k == ControlClass::UpDown ||
           k == ControlClass::Html);
}

// The size a label's caption takes in its font (`width` wide when it wraps).
SIZE LabelSize(const FormProperties& p, size_t i, int width) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, FontOf(p, i));
  std::string text = p.Text(i, "Caption");
  if (text.empty()) text = " ";
  RECT r = {0, 0, width, 0};
  UINT flags = DT_CALCRECT | (p.Bool(i, "WordWrap") ? DT_WORDBREAK : DT_SINGLELINE);
  if (!p.Bool(i, "ShowAccelChar")) flags |= DT_NOPREFIX;
  DrawTextA(dc, text.c_str(), -1, &r, flags);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return {r.right - r.left, r.bottom - r.top};
}

}  // namespace

HFONT FontOf(const FormProperties& p, size_t i) {
  static FontCache fonts;
  LOGFONTA lf{};
  lf.lfHeight = p.Scale(p.Int(i, "Font.Height", -11));
  const std::string style = p.Text(i, "Font.Style");
  lf.lfWeight = style.find("fsBold") != std::string::npos ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = style.find("fsItalic") != std::string::npos;
  lf.lfUnderline = style.find("fsUnderline") != std::string::npos;
  lf.lfStrikeOut = style.find("fsStrikeOut") != std::string::npos;
  lf.lfCharSet = static_cast<BYTE>(Charset(p, i));
  lf.lfQuality = DEFAULT_QUALITY;
  std::string face = p.Text(i, "Font.Name");
  if (face.empty()) face = "MS Sans Serif";
  lstrcpynA(lf.lfFaceName, face.c_str(), LF_FACESIZE);
  return fonts.Get(lf);
}

bool HasFont(ControlClass k) {
  return !(k == ControlClass::Image || k == ControlClass::Shape || k == ControlClass::Bevel ||
           k == ControlClass::TrackBar || k == ControlClass::ProgressBar || k == ControlClass::UpDown ||
           k == ControlClass::Animate || k == ControlClass::Html);
}

COLORREF BackColor(const FormProperties& p, size_t i) {
  if (i == 0 || HasColor(KindAt(p, i))) return p.Color(i, "Color", GetSysColor(COLOR_BTNFACE));
  const int parent = p.model.components[i].parent;
  return parent >= 0 ? BackColor(p, static_cast<size_t>(parent)) : GetSysColor(COLOR_BTNFACE);
}

void LayoutChildren(FormSite& site, size_t parent, RECT client) {
  const FormProperties& p = site.props;
  // The client area a container offers to aligned children (bevels and borders inside).
  RECT avail = ContainerInnerRect(p, parent, KindAt(p, parent), client);
  std::vector<size_t> children = site.model.Children(parent);
  // Aligned controls take their side in this order; the rest keep their own bounds.
  // Controls of one alignment stack in the order of their designed positions (the top-most
  // alTop first, the bottom-most alBottom first, ...); invisible ones take no room.
  for (const char* align : {"alTop", "alBottom", "alLeft", "alRight", "alClient", "alNone"}) {
    std::vector<size_t> group;
    for (size_t c : children) {
      std::string a = p.Text(c, "Align");
      if (a.empty() || a == "alCustom") a = "alNone";
      if (a == align && site.controls[c]) group.push_back(c);
    }
    const std::string_view side = align;
    auto edge = [&](size_t c) {
      const int left = p.Int(c, "Left"), top = p.Int(c, "Top");
      if (side == "alTop") return top;
      if (side == "alBottom") return -(top + p.Int(c, "Height"));
      if (side == "alLeft") return left;
      if (side == "alRight") return -(left + p.Int(c, "Width"));
      return 0;
    };
    std::stable_sort(group.begin(), group.end(), [&](size_t a, size_t b) { return edge(a) < edge(b); });
    for (size_t c : group) {
      FormControl* control = site.controls[c].get();
      const RECT before = avail;
      RECT r;
      r.left = p.Scale(p.Int(c, "Left"));
      r.top = p.Scale(p.Int(c, "Top"));
      int w = p.Scale(p.Int(c, "Width")), h = p.Scale(p.Int(c, "Height"));
      if (control->kind == ControlClass::Label && p.Bool(c, "AutoSize")) {
        const SIZE s = LabelSize(p, c, w);
        if (!p.Bool(c, "WordWrap")) w = s.cx;
        h = s.cy;
      }
      if (side == "alTop") {
        r = {avail.left, avail.top, avail.right, avail.top + h};
        avail.top += h;
      } else if (side == "alBottom") {
        r = {avail.left, avail.bottom - h, avail.right, avail.bottom};
        avail.bottom -= h;
      } else if (side == "alLeft") {
        r = {avail.left, avail.top, avail.left + w, avail.bottom};
        avail.left += w;
      } else if (side == "alRight") {
        r = {avail.right - w, avail.top, avail.right, avail.bottom};
        avail.right -= w;
      } else if (side == "alClient") {
        r = avail;
      } else {
        r.right = r.left + w;
        r.bottom = r.top + h;
      }
      if (side != "alNone" && !p.Bool(c, "Visible")) avail = before;
      control->bounds = r;
      int height = r.bottom - r.top;
      // A drop-down's window includes its list.
      if (RecordOf(control->kind).combo_like && p.Text(c, "Style") != "csSimple")
        height += p.Scale(p.Int(c, "ItemHeight", 13)) * std::max(1, p.Int(c, "DropDownCount", 8)) + 4;
      SetWindowPos(control->hwnd, nullptr, r.left, r.top, r.right - r.left, height, SWP_NOZORDER | SWP_NOACTIVATE);
      if (RecordOf(control->kind).container) LayoutChildren(site, c, {0, 0, r.right - r.left, r.bottom - r.top});
      if (control->movie) control->movie->Layout();
    }
  }
}

}  // namespace setup
