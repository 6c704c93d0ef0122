#include "html_viewer_win.hpp"

#include <algorithm>
#include <map>
#include <memory>
#include <vector>

#include "font_cache_win.hpp"
#include "form_view/picture_win.hpp"
#include "html/html_document.hpp"
#include "html/html_layout.hpp"
#include "html/html_links.hpp"

namespace setup {

namespace {

constexpr UINT kRefreshMessage = WM_APP + 0x2A1;  // wparam: the load it belongs to
constexpr int kLineStep = 16;                      // pixels per scroll-bar arrow click

COLORREF ToColorRef(html::Color c) { return RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF); }

bool IsFile(const std::string& path) {
  const DWORD a = GetFileAttributesA(path.c_str());
  return a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY);
}

// At most `limit` bytes of a file; false when it cannot be opened.
bool ReadFileStart(const std::string& path, size_t limit, std::string& out) {
  // Sharing for writing lets a file be read while another program still has it open for writing.
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  out.clear();
  char buffer[16384];
  DWORD got = 0;
  // The last block is cut to fit: with a limit of 20000, the first read adds 16384 bytes and the
  // second at most 3616. A read error ends the loop like the end of the file, and what was read so
  // far counts as success.
  while (out.size() < limit && ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0)
    out.append(buffer, std::min<size_t>(got, limit - out.size()));
  CloseHandle(file);
  return true;
}

std::string FullPath(const std::string& path) {
  char buffer[MAX_PATH * 2] = {};
  const DWORD n = GetFullPathNameA(path.c_str(), sizeof buffer, buffer, nullptr);
  // When the buffer is too small the call returns the size it needs, so n can exceed the buffer;
  // the path is then used as it was given.
  return n > 0 && n < sizeof buffer ? std::string(buffer, n) : path;
}

// The font of a page's text description at the screen's resolution; the system's dialog font
// when the described one cannot be made.
HFONT FontOf(FontCache& fonts, const html::FontSpec& spec, int dpi) {
  LOGFONTA lf{};
  lf.lfHeight = -MulDiv(spec.points, dpi, 72);
  lf.lfWeight = spec.bold ? FW_BOLD : FW_NORMAL;
  lf.lfItalic = spec.italic;
  lf.lfUnderline = spec.underline;
  lf.lfCharSet = DEFAULT_CHARSET;
  lf.lfPitchAndFamily = static_cast<BYTE>(spec.fixed ? FIXED_PITCH | FF_MODERN : DEFAULT_PITCH);
  lstrcpynA(lf.lfFaceName, spec.face.c_str(), LF_FACESIZE);
  HFONT font = fonts.Get(lf);
  return font ? font : static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

class GdiMeasurer : public html::TextMeasurer {
 public:
  GdiMeasurer(HDC dc, FontCache& fonts, int dpi) : dc_(dc), fonts_(fonts), dpi_(dpi) {}
  html::FontMetrics Metrics(const html::FontSpec& font) override {
    SelectObject(dc_, FontOf(fonts_, font, dpi_));
    TEXTMETRICA tm{};
    GetTextMetricsA(dc_, &tm);
    return {tm.tmAscent, tm.tmDescent};
  }
  int TextWidth(const html::FontSpec& font, std::string_view text) override {
    SelectObject(dc_, FontOf(fonts_, font, dpi_));
    SIZE size{};
    GetTextExtentPoint32A(dc_, text.data(), static_cast<int>(std::min<size_t>(text.size(), 32767)), &size);
    return size.cx;
  }

 private:
  HDC dc_;
  FontCache& fonts_;
  int dpi_;
};

class Viewer : public HtmlViewer {
 public:
  explicit Viewer(HWND window) : window_(window) {
    HDC screen = GetDC(nullptr);
    dpi_ = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
  }
  // Pictures are COM references and need an explicit release; the fonts go with the FontCache
  // member.
  ~Viewer() override { ReleasePictures(); }

  bool LoadFile(const std::string& path) override {
    std::string page;
    // A file that cannot be opened leaves the current page on show, because nothing is changed
    // before this test.
    if (!ReadFileStart(path, html::kMaxPageBytes, page)) return false;
    Show(page, FullPath(path));
    return true;
  }
  void LoadText(const std::string& text) override { Show(text, ""); }
  std::string CurrentFile() const override { return file_; }
  std::string Title() const override { return doc_.title; }
  std::string ExpandLink(const std::string& link) const override { return html::ExpandLink(file_, link); }

  LRESULT Proc(UINT message, WPARAM wparam, LPARAM lparam);

 private:
  void Show(const std::string& page, const std::string& file) {
    // The order matters: file_ has to be set and the old pictures dropped before Relayout, which
    // loads pictures relative to file_ and caches them by src. The same src on another page may
    // name a different file.
    doc_ = html::ParseHtml(page);
    file_ = file;
    ReleasePictures();
    scroll_ = 0;
    // Link numbers index the layout being replaced, so a press on the old page must not match a
    // release on the new one.
    hot_link_ = -1;
    SetWindowTextA(window_, file_.c_str());
    Relayout();
    InvalidateRect(window_, nullptr, TRUE);
    // The page's refresh request goes out once the load is over.
    ++serial_;
    // Posted, not sent, so the load returns before the parent hears of it. The serial lets Proc
    // drop an outdated request: if load 2 starts before the message of load 1 is handled, 1 no
    // longer equals serial_.
    if (doc_.refresh) PostMessageA(window_, kRefreshMessage, serial_, 0);
  }

  void ReleasePictures() {
    for (auto& [src, picture] : pictures_)
      if (picture) picture->Release();
    pictures_.clear();
  }

  // The picture a page names, read relative to the page once.
  IPicture* Picture(const std::string& src) {
    auto it = pictures_.find(src);
    // A stored nullptr is an answer too: a picture that failed once is not read again at each
    // repaint.
    if (it != pictures_.end()) return it->second;
    IPicture* picture = nullptr;
    std::string data;
    const std::string path = html::ExpandLink(file_, src);
    // Only paths without a scheme and file: links are read, up to 16 MiB; other URLs stay nullptr
    // and Paint draws an empty frame for them.
    if (!html::HasUrlScheme(src) || src.rfind("file:", 0) == 0)
      if (ReadFileStart(path, 16u << 20, data)) picture = LoadPictureFile(data);
    pictures_[src] = picture;
    return picture;
  }

  void Relayout() {
    RECT client;
    GetClientRect(window_, &client);
    html::LayoutOptions options;
    HDC dc = GetDC(window_);
    GdiMeasurer measurer(dc, fonts_, dpi_);
    // The layout asks for picture sizes through this callback, which loads and caches the pictures
    // that Paint uses later. No value means the size is unknown.
    const html::ImageSizer sizes = [this](const std::string& src) -> std::optional<html::Size> {
      IPicture* picture = Picture(src);
      if (!picture) return std::nullopt;
      const SIZE s = PictureSize(picture);
      return html::Size{s.cx, s.cy};
    };
    layout_ = html::LayoutHtml(doc_, client.right, measurer, sizes, options);
    ReleaseDC(window_, dc);
    // WM_SIZE compares against this width to tell whether the lines must be broken again.
    layout_width_ = client.right;
    UpdateScrollBar();
  }

  int PageHeight() const {
    RECT client;
    GetClientRect(window_, &client);
    return client.bottom;
  }

  void UpdateScrollBar() {
    const int page = PageHeight();
    // This is the one place that keeps scroll_ in range. A layout 1000 high in a client 300 high
    // allows 0 to 700; a page that fits allows only 0.
    scroll_ = std::clamp(scroll_, 0, std::max(0, layout_.height - page));
    SCROLLINFO info{};
    info.cbSize = sizeof info;
    // SIF_DISABLENOSCROLL greys the bar out instead of hiding it, so the client width does not
    // depend on the page height and a layout cannot invalidate its own width.
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | SIF_DISABLENOSCROLL;
    info.nMin = 0;
    // The range is inclusive, and Windows stops the thumb at nMax - nPage + 1: 999 - 300 + 1 =
    // 700, the same limit as the clamp above.
    info.nMax = std::max(0, layout_.height - 1);
    info.nPage = static_cast<UINT>(std::max(0, page));
    info.nPos = scroll_;
    SetScrollInfo(window_, SB_VERT, &info, TRUE);
  }

  // Takes any position, even negative or past the end, since UpdateScrollBar clamps it. The
  // comparison comes after the clamp, so scrolling against either end repaints nothing.
  void ScrollTo(int position) {
    const int before = scroll_;
    scroll_ = position;
    UpdateScrollBar();
    if (scroll_ != before) InvalidateRect(window_, nullptr, FALSE);
  }

  int LinkAt(LPARAM lparam) const {
    // Mouse coordinates are signed 16-bit values, hence the casts to short; adding scroll_ turns
    // the client y into a page y.
    return layout_.LinkAt(static_cast<short>(LOWORD(lparam)), static_cast<short>(HIWORD(lparam)) + scroll_);
  }

  // A link clicked: the parent decides first; a local page it leaves is shown here, anything
  // else is ignored.
  void Click(int link) {
    if (link < 0 || static_cast<size_t>(link) >= layout_.links.size()) return;
    // A copy, because the parent may load another page while it handles the notification, which
    // replaces layout_ and its links.
    const std::string href = layout_.links[static_cast<size_t>(link)].href;
    HtmlLinkNotify notify{{window_, static_cast<UINT_PTR>(GetDlgCtrlID(window_)), kHtmlLinkClick}, href.c_str()};
    if (SendMessageA(GetParent(window_), WM_NOTIFY, notify.header.idFrom, reinterpret_cast<LPARAM>(&notify)) != 0)
      return;
    if (const auto path = html::FollowableLink(file_, href); path && IsFile(*path)) LoadFile(*path);
  }

  void Paint(HDC dc, const RECT& client) {
    HBRUSH back = CreateSolidBrush(ToColorRef(layout_.background));
    FillRect(dc, &client, back);
    DeleteObject(back);
    SetBkMode(dc, TRANSPARENT);
    const int top = scroll_, bottom = scroll_ + client.bottom;
    for (const html::Box& box : layout_.boxes) {
      if (box.y + box.height < top || box.y > bottom) continue;
      RECT r = {box.x, box.y - scroll_, box.x + box.width, box.y - scroll_ + box.height};
      switch (box.kind) {
        case html::Box::Kind::Text:
          SelectObject(dc, FontOf(fonts_, layout_.fonts[static_cast<size_t>(box.font)], dpi_));
          SetTextColor(dc, ToColorRef(box.color));
          TextOutA(dc, r.left, r.top, box.text.data(), static_cast<int>(std::min<size_t>(box.text.size(), 32767)));
          break;
        case html::Box::Kind::Image:
          if (IPicture* picture = Picture(box.text)) {
            DrawPicture(picture, dc, r);
          } else {
            DrawEdge(dc, &r, EDGE_SUNKEN, BF_RECT);
          }
          break;
        case html::Box::Kind::Rule:
          if (box.shaded) {
            DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
          } else {
            HBRUSH brush = CreateSolidBrush(ToColorRef(box.color));
            FillRect(dc, &r, brush);
            DeleteObject(brush);
          }
          break;
        case html::Box::Kind::Bullet: {
          HBRUSH brush = CreateSolidBrush(ToColorRef(box.color));
          HPEN pen = CreatePen(PS_SOLID, 1, ToColorRef(box.color));
          HGDIOBJ old_pen = SelectObject(dc, pen);
          HGDIOBJ old_brush = SelectObject(dc, box.level == 1 ? GetStockObject(NULL_BRUSH) : brush);
          if (box.level == 2) Rectangle(dc, r.left, r.top, r.right, r.bottom);
          else Ellipse(dc, r.left, r.top, r.right + 1, r.bottom + 1);
          SelectObject(dc, old_brush);
          SelectObject(dc, old_pen);
          DeleteObject(pen);
          DeleteObject(brush);
          break;
        }
        case html::Box::Kind::Fill: {
          HBRUSH brush = CreateSolidBrush(ToColorRef(box.color));
          FillRect(dc, &r, brush);
          DeleteObject(brush);
          break;
        }
        case html::Box::Kind::Frame:
          if (box.shaded) {
            for (int k = 0; k < std::max(1, box.level) && r.right - r.left > 2 && r.bottom - r.top > 2; ++k) {
              DrawEdge(dc, &r, BDR_RAISEDINNER, BF_RECT);
              InflateRect(&r, -1, -1);
            }
          } else {
            DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT);
          }
          break;
      }
    }
  }

  HWND window_;
  int dpi_ = 96;
  html::HtmlDocument doc_;
  html::PageLayout layout_;
  std::string file_;
  int scroll_ = 0;
  // No client width is negative, so the first WM_SIZE leads to a layout.
  int layout_width_ = -1;
  WPARAM serial_ = 0;
  int hot_link_ = -1;
  FontCache fonts_;
  std::map<std::string, IPicture*> pictures_;  // by src; nullptr for one that cannot be read
};

LRESULT Viewer::Proc(UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_SIZE: {
      RECT client;
      GetClientRect(window_, &client);
      // A new height alone keeps the line breaks and changes only the scroll range.
      if (client.right != layout_width_) Relayout();
      else UpdateScrollBar();
      return 0;
    }
    case WM_ERASEBKGND:
      // Claims the background as erased; Paint fills the whole client area itself.
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(window_, &ps);
      RECT client;
      GetClientRect(window_, &client);
      // Painted off the screen first, so scrolling does not flicker.
      HDC memory = CreateCompatibleDC(dc);
      // Made from the window's context, because a fresh memory context holds a monochrome bitmap
      // and would give another one.
      HBITMAP bitmap = CreateCompatibleBitmap(dc, std::max(1L, client.right), std::max(1L, client.bottom));
      HGDIOBJ old_bitmap = SelectObject(memory, bitmap);
      // Selected only to learn the original font, so it can be put back after Paint, which leaves
      // one of the cached fonts selected.
      HGDIOBJ old_font = SelectObject(memory, GetStockObject(DEFAULT_GUI_FONT));
      Paint(memory, client);
      BitBlt(dc, 0, 0, client.right, client.bottom, memory, 0, 0, SRCCOPY);
      SelectObject(memory, old_font);
      SelectObject(memory, old_bitmap);
      DeleteObject(bitmap);
      DeleteDC(memory);
      EndPaint(window_, &ps);
      return 0;
    }
    case WM_PRINTCLIENT: {
      RECT client;
      GetClientRect(window_, &client);
      Paint(reinterpret_cast<HDC>(wparam), client);
      return 0;
    }
    case WM_VSCROLL: {
      SCROLLINFO info{};
      info.cbSize = sizeof info;
      // The track position is a full 32-bit value, while the one in wparam has only 16 bits and
      // would wrap on very tall pages.
      info.fMask = SIF_TRACKPOS;
      GetScrollInfo(window_, SB_VERT, &info);
      const int page = PageHeight();
      switch (LOWORD(wparam)) {
        case SB_LINEUP: ScrollTo(scroll_ - kLineStep); break;
        case SB_LINEDOWN: ScrollTo(scroll_ + kLineStep); break;
        case SB_PAGEUP: ScrollTo(scroll_ - page); break;
        case SB_PAGEDOWN: ScrollTo(scroll_ + page); break;
        case SB_TOP: ScrollTo(0); break;
        case SB_BOTTOM: ScrollTo(layout_.height); break;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: ScrollTo(info.nTrackPos); break;
        default: break;
      }
      return 0;
    }
    case WM_MOUSEWHEEL:
      // One notch of 120 moves 120 * 3 * 16 / 120 = 48 pixels. Multiplying before dividing keeps
      // the small steps of fine wheels: 40 gives 16.
      ScrollTo(scroll_ - static_cast<short>(HIWORD(wparam)) * 3 * kLineStep / WHEEL_DELTA);
      return 0;
    case WM_GETDLGCODE:
      // Without this a dialog would use the arrow keys to move the focus between its controls.
      return DLGC_WANTARROWS;
    case WM_KEYDOWN: {
      const int page = PageHeight();
      switch (wparam) {
        case VK_UP: ScrollTo(scroll_ - kLineStep); return 0;
        case VK_DOWN: ScrollTo(scroll_ + kLineStep); return 0;
        case VK_PRIOR: ScrollTo(scroll_ - page); return 0;
        case VK_NEXT: ScrollTo(scroll_ + page); return 0;
        case VK_HOME: ScrollTo(0); return 0;
        case VK_END: ScrollTo(layout_.height); return 0;
        default: break;
      }
      break;
    }
    case WM_LBUTTONDOWN:
      SetFocus(window_);
      hot_link_ = LinkAt(lparam);
      return 0;
    case WM_LBUTTONUP: {
      // A click is a press and a release over the same link.
      const int link = LinkAt(lparam);
      // The test for link >= 0 is needed because both values are -1 when press and release hit no
      // link.
      const bool same = link >= 0 && link == hot_link_;
      // Cleared before Click, which may load a new page.
      hot_link_ = -1;
      if (same) Click(link);
      return 0;
    }
    case WM_SETCURSOR:
      if (LOWORD(lparam) == HTCLIENT) {
        // This message carries no coordinates, so the pointer position is asked for and converted
        // to client coordinates.
        POINT p;
        GetCursorPos(&p);
        ScreenToClient(window_, &p);
        HCURSOR hand = LoadCursor(nullptr, IDC_HAND);
        SetCursor(layout_.LinkAt(p.x, p.y + scroll_) >= 0 && hand ? hand : LoadCursor(nullptr, IDC_ARROW));
        return TRUE;
      }
      break;
    case kRefreshMessage:
      if (wparam == serial_ && doc_.refresh) {
        // Copied so the text outlives doc_, which the parent may replace by loading a page from
        // its handler.
        const std::string url = doc_.refresh->url;
        HtmlRefreshNotify notify{{window_, static_cast<UINT_PTR>(GetDlgCtrlID(window_)), kHtmlMetaRefresh},
                                 doc_.refresh->delay, url.c_str()};
        SendMessageA(GetParent(window_), WM_NOTIFY, notify.header.idFrom, reinterpret_cast<LPARAM>(&notify));
      }
      return 0;
    default:
      break;
  }
  return DefWindowProcA(window_, message, wparam, lparam);
}

LRESULT CALLBACK ViewerProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  try {
    if (message == WM_NCCREATE) SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(new Viewer(window)));
    // Messages that arrive before WM_NCCREATE find no viewer here and get the default handling.
    auto* viewer = reinterpret_cast<Viewer*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (message == WM_NCDESTROY) {
      // Cleared before the delete, so HtmlViewerOf and later messages find nullptr and not a dead
      // viewer.
      SetWindowLongPtrA(window, GWLP_USERDATA, 0);
      delete viewer;
      return DefWindowProcA(window, message, wparam, lparam);
    }
    if (viewer) return viewer->Proc(message, wparam, lparam);
  } catch (...) {
    // An exception never leaves a window procedure.
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

}  // namespace

void RegisterHtmlViewerClass() {
  static bool done = false;
  if (done) return;
  done = true;
  WNDCLASSA wc{};
  wc.hInstance = GetModuleHandleA(nullptr);
  wc.hCursor = LoadCursor(nullptr, IDC_ARROW);
  wc.lpfnWndProc = ViewerProc;
  wc.lpszClassName = kHtmlViewerClass;
  RegisterClassA(&wc);
}

HtmlViewer* HtmlViewerOf(HWND window) {
  char cls[64] = {};
  // The class is checked first because other windows keep their own data in GWLP_USERDATA. Window
  // class names ignore case, hence lstrcmpiA.
  if (!window || !GetClassNameA(window, cls, sizeof cls) || lstrcmpiA(cls, kHtmlViewerClass) != 0) return nullptr;
  // The cast names Viewer, the type that was stored, and the return converts it to the base. The
  // window keeps ownership, so the pointer ends with it.
  return reinterpret_cast<Viewer*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

}  // namespace setup
