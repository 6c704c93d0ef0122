// Layout of an HTML page into boxes at a given width: lines of text runs, images, rules,
// list markers and the fills and frames of tables, each with its place in page pixels
// (the page's top-left corner is 0,0), and the rectangles of every link. Text is measured
// through an interface, so the viewer measures with the system's fonts and native tests
// with a fake of fixed widths.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "html/html_document.hpp"

namespace setup::html {

struct FontSpec {
  std::string face;
  int points = 12;
  bool bold = false, italic = false, underline = false, fixed = false;  // fixed: the page's fixed-pitch face

  bool operator==(const FontSpec&) const = default;
};

struct FontMetrics {
  int ascent = 0, descent = 0;  // pixels above and below the baseline
};

// Measures text for the layout, in pixels.
class TextMeasurer {
 public:
  virtual ~TextMeasurer() = default;
  virtual FontMetrics Metrics(const FontSpec& font) = 0;
  virtual int TextWidth(const FontSpec& font, std::string_view text) = 0;
};

struct Size {
  int width = 0, height = 0;
};

// The natural size of an image named by a page (its src as written); nullopt when it cannot
// be read.
using ImageSizer = std::function<std::optional<Size>(const std::string& src)>;

struct Box {
  enum class Kind {
    Text,    // text in fonts[font], colour, underlined when the font says so
    Image,   // the picture of `text` (the src as written) stretched over the box
    Rule,    // a horizontal rule: shaded (sunken) or solid in `color`
    Bullet,  // a list marker: `level` 0 disc, 1 circle, 2 square
    Fill,    // a background in `color`
    Frame,   // a 3-D frame: raised (a table) or sunken (a cell)
  };
  Kind kind = Kind::Text;
  int x = 0, y = 0, width = 0, height = 0;
  std::string text;
  int font = -1;   // index into PageLayout::fonts
  int baseline = 0;  // Text: from the box's top
  Color color = 0;
  int link = -1;   // index into PageLayout::links
  bool shaded = false;  // Rule: sunken; Frame: raised
  int level = 0;   // Bullet
};

struct LinkArea {
  int x = 0, y = 0, width = 0, height = 0;
  bool Contains(int px, int py) const { return px >= x && px < x + width && py >= y && py < y + height; }
};

struct PageLink {
  std::string href;
  std::vector<LinkArea> areas;  // one per run of the link on a line, and per image
};

struct LayoutOptions {
  std::string face = "Times New Roman";       // the page's default face
  std::string fixed_face = "Courier New";     // for <pre>, <tt> and <code>
  int points = 12;                            // size 3
  int margin_x = 10, margin_y = 6;
  Color text = 0x000000, link = 0x0000FF, background = 0xFFFFFF;
};

struct PageLayout {
  std::vector<Box> boxes;  // in painting order
  std::vector<FontSpec> fonts;
  std::vector<PageLink> links;
  int width = 0, height = 0;  // the page's extent, margins included
  Color background = 0xFFFFFF, text = 0;

  // The link at a point of the page, -1 for none.
  int LinkAt(int x, int y) const;
};

// Lays a page out at `width` pixels (the viewer's client width). Never fails; a page too
// large for the limits is cut short.
PageLayout LayoutHtml(const HtmlDocument& doc, int width, TextMeasurer& measurer, const ImageSizer& images,
                      const LayoutOptions& options = {});

// The points of the HTML font sizes 1 to 7 (clamped).
int PointsOfSize(int size);

}  // namespace setup::html
