// The HTML pages the dialogs' viewer shows: a forgiving reader that turns page text into a
// small element tree, with the title, the meta refresh and the body's colours taken out.
// It reads the HTML that setup pages use (paragraphs, headings, fonts, links, images,
// lists, rules, tables), skips tags it does not know while keeping their text, and never
// fails: broken markup still gives a tree, nesting is bounded and so is the size.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace setup::html {

// An RGB colour, 0xRRGGBB.
using Color = uint32_t;

// Limits that keep a damaged or hostile page small.
constexpr size_t kMaxDepth = 48;         // open elements nested in each other
constexpr size_t kMaxNodes = 20000;      // elements and texts of one page
constexpr size_t kMaxPageBytes = 1 << 20;  // text read of one page

struct HtmlNode {
  std::string tag;   // lower-case element name; "" for a text node
  std::string text;  // a text node's text, entities decoded, whitespace as written
  std::vector<std::pair<std::string, std::string>> attributes;  // lower-case names, decoded values
  std::vector<std::unique_ptr<HtmlNode>> children;

  bool IsText() const { return tag.empty(); }
  // The attribute's value; nullopt when the element does not have it.
  std::optional<std::string> Attribute(std::string_view name) const;
};

struct MetaRefresh {
  int delay = 0;    // seconds
  std::string url;  // as written, "" when the page names none
};

struct HtmlDocument {
  std::string title;                   // whitespace collapsed
  std::optional<MetaRefresh> refresh;  // the first refresh request of the page
  std::optional<Color> background, text, link;  // the body's bgcolor, text and link
  HtmlNode body;  // the page's content: what the body holds (or the whole page without one)
};

// Reads page text. The text is in the system code page; character references above 255
// become "?".
HtmlDocument ParseHtml(std::string_view page);

// Decodes the character references of a text (&amp; &lt; &gt; &quot; &nbsp; &#NN; &#xHH;
// and a few named ones); one that is not known stays as written.
std::string DecodeEntities(std::string_view text);

// A colour as pages write it: "#RRGGBB", "RRGGBB", "#RGB" or one of the sixteen basic names
// (and a few more); nullopt for anything else.
std::optional<Color> ParseColor(std::string_view text);

// The content of a refresh request: "5; URL=next.htm", "5;url='next.htm'", "0".
std::optional<MetaRefresh> ParseRefreshContent(std::string_view content);

}  // namespace setup::html
