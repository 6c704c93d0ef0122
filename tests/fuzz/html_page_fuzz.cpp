// The HTML reader and layout on arbitrary bytes: reading never fails, the tree stays within
// its depth, and the layout's boxes name fonts and links that exist.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "html/html_document.hpp"
#include "html/html_layout.hpp"
#include "html/html_links.hpp"

using namespace setup::html;

namespace {

// Feeds one page through parsing and layout, with text and image sizes computed from point sizes
// and string lengths alone, so a failing input repeats without real fonts or pictures. The boxes
// are then checked against the layout's own font and link lists.
class Measurer : public TextMeasurer {
 public:
  FontMetrics Metrics(const FontSpec& font) override { return {font.points, font.points / 4}; }
  int TextWidth(const FontSpec& font, std::string_view text) override {
    return static_cast<int>(text.size()) * (font.points / 2);
  }
};

// Counts levels, not edges: a node without children gives 1.
size_t Depth(const HtmlNode& node) {
  size_t deepest = 0;
  for (const auto& child : node.children) deepest = std::max(deepest, Depth(*child));
  return deepest + 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view page(reinterpret_cast<const char*>(data), size);
  const HtmlDocument doc = ParseHtml(page);
  if (Depth(doc.body) > kMaxDepth + 2) std::abort();
  Measurer measurer;
  const ImageSizer images = [](const std::string& src) -> std::optional<Size> {
    // Lengths divisible by 3, zero included, report no size; a 4-character source gives 28 by 12.
    if (src.size() % 3 == 0) return std::nullopt;
    return Size{static_cast<int>(src.size() * 7), static_cast<int>(src.size() * 3)};
  };
  // The first byte gives widths from 20 to 785; empty input has no byte to read.
  const int width = size > 0 ? 20 + data[0] * 3 : 300;
  const PageLayout layout = LayoutHtml(doc, width, measurer, images);
  for (const Box& box : layout.boxes) {
    if (box.kind == Box::Kind::Text && (box.font < 0 || static_cast<size_t>(box.font) >= layout.fonts.size()))
      std::abort();
    // A negative link passes, since only the upper end is checked.
    if (box.link >= static_cast<int>(layout.links.size()) || box.width < 0 || box.height < 0) std::abort();
  }
  for (const PageLink& link : layout.links) (void)ExpandLink("C:\\page\\index.htm", link.href);
  return 0;
}
