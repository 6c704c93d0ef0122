/*
 * Turns a parsed page into boxes, fonts and link areas at pixel positions for a given width.
 * LayoutHtml starts one Layouter and one page-wide Flow. The Layouter walks the element tree,
 * passing each element a Style, and the Flow gathers words and images into lines and turns each
 * finished line into boxes. A table gives each cell a Flow of its own, first to measure its
 * content and then to place it, and moves the resulting boxes into the flow around it. All flows
 * share the Layouter's font list, link list and work counter, so a font or link index means the
 * same in each of them.
 */
#include "html/html_layout.hpp"

#include <algorithm>
#include <climits>
#include <map>
#include <unordered_map>

#include "base/text.hpp"

namespace setup::html {

namespace {

constexpr size_t kMaxBoxes = 50000;        // boxes of one page
constexpr size_t kMaxWork = 2000000;       // items placed, measuring included
constexpr int kMaxTableDepth = 4;          // tables in tables; deeper ones flow as blocks
// Cells past the last column and rows past the last row are dropped, which bounds the per-column
// loops and the vectors of a table.
constexpr size_t kMaxColumns = 64, kMaxRows = 1000;
constexpr int kHuge = 1 << 20;             // the width of a line that never wraps
constexpr int kMaxImageSide = 4096;
constexpr int kListIndent = 40;

enum class Align { Left, Center, Right };

// The look an element hands to its content. Walk copies it before changing it, so a change ends
// with the element that made it and nothing has to be restored.
struct Style {
  FontSpec font;
  Color color = 0;
  // An index into the page's links, -1 outside a link.
  int link = -1;
  Align align = Align::Left;
  bool pre = false;
  // How many lists stand around the content. It picks the bullet, and only a list at level 0 gets
  // a gap above it.
  int list_level = 0;
};

// The no-break space of Latin code pages (0xA0) is not in this set, so it neither collapses nor
// lets a line break.
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }

// True for empty text as well. Lists and tables use it to ignore the whitespace between their
// tags.
bool IsBlank(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return IsSpace(c); });
}

// A number attribute: "120" or "50%"; nullopt for anything else.
struct Length {
  int value = 0;
  bool percent = false;
};
// Reads leading digits and ignores what follows them, except a "%" right after. "20px" gives 20,
// while "", "px" and "-5" give nullopt. The value stops growing once it reaches 100000, so
// "12345678" gives 123456 and no input can overflow an int.
std::optional<Length> ParseLength(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  Length length;
  size_t p = 0;
  while (p < text->size() && IsSpace((*text)[p])) ++p;
  const size_t start = p;
  while (p < text->size() && (*text)[p] >= '0' && (*text)[p] <= '9') {
    if (length.value < 100000) length.value = length.value * 10 + ((*text)[p] - '0');
    ++p;
  }
  if (p == start) return std::nullopt;
  length.percent = p < text->size() && (*text)[p] == '%';
  return length;
}

// Drops a percent sign, so "50%" reads as 50. Callers clamp or bound the result themselves.
std::optional<int> IntAttribute(const HtmlNode& node, std::string_view name) {
  auto length = ParseLength(node.Attribute(name));
  if (!length) return std::nullopt;
  return length->value;
}

// An unknown value gives nullopt, the same as no attribute, so the caller keeps the alignment it
// already had.
std::optional<Align> AlignOf(const HtmlNode& node) {
  const auto a = node.Attribute("align");
  if (!a) return std::nullopt;
  const std::string v = LowerAscii(*a);
  if (v == "center" || v == "middle") return Align::Center;
  if (v == "right") return Align::Right;
  if (v == "left" || v == "justify") return Align::Left;
  return std::nullopt;
}

Box ShapeBox(Box::Kind kind, int x, int y, int width, int height) {
  Box box;
  box.kind = kind;
  box.x = x;
  box.y = y;
  box.width = width;
  box.height = height;
  return box;
}

// One piece of a line.
struct Item {
  bool image = false;
  std::string text;  // a word, or the image's src
  // An index into the page's fonts. It stays -1 for an image.
  int font = -1;
  Color color = 0;
  int link = -1;
  int width = 0, ascent = 0, descent = 0;
  // Also marks the places where a line may break: an item without a space before it is glued to
  // the one on its left, as in "foo<b>bar</b>".
  bool space_before = false;
  int space_width = 0;
};

// A stretch of a link on one line, in the coordinates of the flow that holds it. LayoutHtml sorts
// the pieces into their links at the end.
struct LinkPiece {
  int link;
  LinkArea area;
};

class Layouter;

// The lines of one container (the page, or a table cell) between two edges.
class Flow {
 public:
  // The right edge is never left of the left one, so the width for a line is never negative. A
  // width of 0 is valid and makes a line break at every space.
  Flow(Layouter& owner, int left, int right, bool measuring)
      : left(left), right(std::max(left, right)), measuring(measuring), owner_(owner) {}

  void AddText(std::string_view text, const Style& style);
  void AddImage(const std::string& src, Size size, const Style& style);
  void LineBreak(const Style& style);
  // Ends the current line and asks for at least `gap` pixels before what follows.
  void Boundary(int gap) {
    FinishLine();
    // Gaps that meet do not add up, the larger one wins: a paragraph asking for 16 pixels followed
    // by a block asking for 10 leaves 16. The gap is only taken when something follows, so a gap
    // at the end adds no height.
    gap_ = std::max(gap_, gap);
    space_ = false;
  }
  // The top of a block placed now (a rule, a table): the line ends and the gap is taken.
  int BlockTop() {
    FinishLine();
    TakeGap();
    return y;
  }
  // For blocks that do not go through the line buffer. Without it the gap after them would be
  // dropped and the widest extent would miss them.
  void MarkPlaced(int block_right) {
    placed_ = true;
    max_right = std::max(max_right, block_right);
  }
  void FinishLine();
  // The next line finished starts with a list marker: a bullet of `level`, or `number`.
  void SetMarker(int level, const std::string& number, const Style& style) {
    // The line before must end first, or it would be drawn with the new item's marker. The marker
    // then waits until a line is finished, because its height depends on that line's baseline.
    FinishLine();
    marker_ = true;
    marker_level_ = level;
    marker_number_ = number;
    marker_style_ = style;
  }
  void FlushMarker();

  int left, right;
  int y = 0;
  int max_right = 0;
  // A flow laid out only for its widest line (max_right), to size a table's columns: nothing
  // of it is shown, so its heights are not followed (a table in it lays out no cell at its
  // width) and nothing is aligned.
  bool measuring;
  Align align = Align::Left;
  // In this flow's own coordinates. A cell's flow starts at 0,0 and the table moves its boxes and
  // links into place.
  std::vector<Box> boxes;
  std::vector<LinkPiece> links;

 private:
  void Add(Item item);
  void TakeGap() {
    if (placed_) y += gap_;
    gap_ = 0;
  }
  void EmitMarker(int top, int baseline);

  Layouter& owner_;
  // The items of the line being filled. They have no position until FinishLine, since alignment
  // and baseline depend on the whole line.
  std::vector<Item> line_;
  int line_width_ = 0;
  int gap_ = 0;
  bool placed_ = false;  // something stands in this flow already (a gap at the top is dropped)
  bool space_ = false;   // whitespace seen since the last item
  int space_width_ = 0;
  bool marker_ = false;
  int marker_level_ = 0;
  std::string marker_number_;
  Style marker_style_;
};

// Walks the tree and holds what all flows of one layout share. It works through references, so the
// page, the measurer, the image sizer and the options must outlive it.
class Layouter {
 public:
  Layouter(PageLayout& page, TextMeasurer& measurer, const ImageSizer& images, const LayoutOptions& options)
      : page_(page), measurer_(measurer), images_(images), options_(options) {}

  // Finds or adds a font. Fonts are only appended, so an index stays valid for the whole layout,
  // but a reference from FontOf may not survive the next call that adds one.
  int Font(const FontSpec& spec) {
    for (size_t i = 0; i < page_.fonts.size(); ++i)
      if (page_.fonts[i] == spec) return static_cast<int>(i);
    page_.fonts.push_back(spec);
    return static_cast<int>(page_.fonts.size() - 1);
  }
  const FontSpec& FontOf(int index) const { return page_.fonts[static_cast<size_t>(index)]; }
  FontMetrics Metrics(int font) {
    auto it = metrics_.find(font);
    if (it != metrics_.end()) return it->second;
    FontMetrics m = measurer_.Metrics(FontOf(font));
    // The measurer's answer is bounded before it is cached, so a strange font cannot give negative
    // or enormous line heights.
    m.ascent = std::clamp(m.ascent, 0, 1000);
    m.descent = std::clamp(m.descent, 0, 1000);
    return metrics_[font] = m;
  }
  int Width(int font, std::string_view text) {
    return std::clamp(measurer_.TextWidth(FontOf(font), text), 0, kHuge);
  }
  int LineHeight(const Style& style) {
    const FontMetrics m = Metrics(Font(style.font));
    return m.ascent + m.descent;
  }
  // Counts one step and tells whether the budget of the whole layout is spent. The counter never
  // goes back, so from then on Walk and Flow::Add return at once: the rest of the page is left
  // out, but the layout still ends.
  bool Busy() { return ++work_ > kMaxWork; }

  void Walk(const HtmlNode& node, const Style& style, Flow& flow, int depth);
  void Children(const HtmlNode& node, const Style& style, Flow& flow, int depth) {
    for (const auto& child : node.children) Walk(*child, style, flow, depth + 1);
  }

  // Also sets the link colour that Walk gives to links, so it has to run before the tree is
  // walked.
  Style BodyStyle(const HtmlDocument& doc) {
    Style s;
    s.font.face = options_.face;
    s.font.points = options_.points;
    s.color = doc.text.value_or(options_.text);
    link_color_ = doc.link.value_or(options_.link);
    return s;
  }

 private:
  void Block(const HtmlNode& node, Style style, Flow& flow, int depth, int gap, int indent = 0);
  void List(const HtmlNode& node, Style style, Flow& flow, int depth);
  void Rule(const HtmlNode& node, const Style& style, Flow& flow);
  void Image(const HtmlNode& node, const Style& style, Flow& flow);
  void Table(const HtmlNode& node, const Style& style, Flow& flow, int depth);
  // A cell is laid out several times, so its links are met several times. Keying them by node
  // gives the same index each time instead of a new link per pass.
  int LinkOf(const HtmlNode& node) {
    auto it = link_of_.find(&node);
    if (it != link_of_.end()) return it->second;
    page_.links.push_back({node.Attribute("href").value_or(""), {}});
    return link_of_[&node] = static_cast<int>(page_.links.size() - 1);
  }
  // Scales the size table, whose size 3 is 12 points, to the base font. With a base of 9 points,
  // size 3 gives 9 and size 6 gives 24 * 9 / 12 = 18.
  int SizePoints(int size) const { return PointsOfSize(size) * options_.points / 12; }

  // A cell's content laid out at width 0 and without wrapping: its narrowest and widest.
  struct ContentWidths {
    int min = 0, max = 0;
  };

  PageLayout& page_;
  TextMeasurer& measurer_;
  const ImageSizer& images_;
  const LayoutOptions& options_;
  std::map<int, FontMetrics> metrics_;
  std::map<const HtmlNode*, int> link_of_;
  // Per cell, for the whole layout: a cell's content, its style and its depth follow from the
  // cell alone, so its widths are measured once however often the tables around it are laid
  // out (twice to be measured, once to be placed). Nested tables cost the same per word as
  // one table.
  std::unordered_map<const HtmlNode*, ContentWidths> content_widths_;
  Color link_color_ = 0x0000FF;
  size_t work_ = 0;
  int table_depth_ = 0;
};

// ---- Flow ----------------------------------------------------------------------------------

void Flow::AddText(std::string_view text, const Style& style) {
  const int font = owner_.Font(style.font);
  // Takes the pending space with it: the first item added after whitespace carries it, and the
  // flag is cleared before the next.
  auto word = [&](std::string_view w, bool pre_space = false) {
    Item item;
    item.text = std::string(w);
    item.font = font;
    item.color = style.color;
    item.link = style.link;
    const FontMetrics m = owner_.Metrics(font);
    item.ascent = m.ascent;
    item.descent = m.descent;
    item.width = owner_.Width(font, w);
    item.space_before = space_ || pre_space;
    item.space_width = space_width_;
    space_ = false;
    Add(std::move(item));
  };
  if (style.pre) {
    // Whitespace as written; line ends break the line, tabs go to the next multiple of 8.
    std::string piece;
    // Counts characters since the last line end for the tab stops. A tab at column 3 adds 5
    // spaces, one at column 8 adds 8.
    size_t column = 0;
    for (char c : text) {
      if (c == '\r') continue;
      if (c == '\n') {
        // The text goes in as one item with its spaces inside and no space before it, so Add finds
        // no place to break and preformatted lines do not wrap.
        if (!piece.empty()) word(piece);
        piece.clear();
        column = 0;
        LineBreak(style);
        continue;
      }
      if (c == '\t') {
        do {
          piece += ' ';
        } while (++column % 8 != 0);
        continue;
      }
      piece += c;
      ++column;
    }
    if (!piece.empty()) word(piece);
    return;
  }
  size_t p = 0;
  while (p < text.size()) {
    if (IsSpace(text[p])) {
      // Whitespace at the start of a line is dropped and a run of it counts once. The flag
      // outlives this call, so the space in "foo <b>bar</b>" still separates the two words
      // although they come from different text nodes.
      if (!line_.empty()) {
        space_ = true;
        space_width_ = owner_.Width(font, " ");
      }
      ++p;
      continue;
    }
    size_t end = p;
    while (end < text.size() && !IsSpace(text[end])) ++end;
    word(text.substr(p, end - p));
    p = end;
  }
}

// An image is placed like a word with no descent, so its bottom edge stands on the baseline of the
// line.
void Flow::AddImage(const std::string& src, Size size, const Style& style) {
  Item item;
  item.image = true;
  item.text = src;
  item.link = style.link;
  item.width = size.width;
  item.ascent = size.height;
  item.space_before = space_;
  item.space_width = space_width_;
  space_ = false;
  Add(std::move(item));
}

void Flow::LineBreak(const Style& style) {
  // A break after content only ends that line, and a break on an empty line adds a blank one. Two
  // in a row after a word therefore leave one blank line.
  if (line_.empty()) {
    // An empty line of the current font's height.
    TakeGap();
    if (marker_) EmitMarker(y, owner_.Metrics(owner_.Font(style.font)).ascent);
    y += owner_.LineHeight(style);
    placed_ = true;
  } else {
    FinishLine();
  }
  space_ = false;
}

// Appends an item, first ending the line if the item does not fit. An item wider than the whole
// line is still added and sticks out; FinishLine records how far in max_right.
void Flow::Add(Item item) {
  if (owner_.Busy()) return;
  const int avail = right - left;
  const int needed = line_width_ + (item.space_before ? item.space_width : 0) + item.width;
  if (!line_.empty() && needed > avail) {
    if (item.space_before) {
      FinishLine();
      // The space at the break belongs to neither line.
      item.space_before = false;
    } else {
      // Back to the last place where the line may break.
      size_t k = line_.size();
      while (k > 1 && !line_[k - 1].space_before) --k;
      // The overflowing item is glued to its left neighbour, so the whole glued run moves down.
      // With "the foo" on the line and "bar" glued to "foo", the line ends after "the" and
      // "foobar" starts the next. If the run begins the line, there is nowhere to break and it
      // overflows.
      if (k > 1) {
        std::vector<Item> carry(std::make_move_iterator(line_.begin() + static_cast<long>(k - 1)),
                                std::make_move_iterator(line_.end()));
        line_.resize(k - 1);
        FinishLine();
        // FinishLine has reset the line width to 0, so the carried items are added up again, the
        // first one without its space.
        carry.front().space_before = false;
        for (Item& c : carry) {
          line_width_ += (c.space_before ? c.space_width : 0) + c.width;
          line_.push_back(std::move(c));
        }
      }
    }
  }
  if (line_.empty()) item.space_before = false;
  line_width_ += (item.space_before ? item.space_width : 0) + item.width;
  line_.push_back(std::move(item));
}

// Puts the marker into the indent left of the text, level with the baseline of the line it belongs
// to. A measuring flow only clears it, and max_right never counts it.
void Flow::EmitMarker(int top, int baseline) {
  marker_ = false;
  if (measuring) return;
  const int font = owner_.Font(marker_style_.font);
  const FontMetrics m = owner_.Metrics(font);
  Box box;
  if (!marker_number_.empty()) {
    box.kind = Box::Kind::Text;
    box.text = marker_number_;
    box.font = font;
    box.color = marker_style_.color;
    box.width = owner_.Width(font, marker_number_);
    box.height = m.ascent + m.descent;
    // Placed by its right edge, 6 pixels from the text, so "9." and "10." line up at their dots.
    box.x = left - 6 - box.width;
    box.y = top + baseline - m.ascent;
    box.baseline = m.ascent;
  } else {
    box.kind = Box::Kind::Bullet;
    // Cycles through three levels, so the fourth nested list gets the first one's bullet again.
    box.level = marker_level_ % 3;
    // About a third of the ascent, set near the middle of small letters. An ascent of 12 gives a
    // side of 4, placed 12 pixels left of the text with its top 7 pixels above the baseline.
    const int side = std::max(4, m.ascent / 3);
    box.width = box.height = side;
    box.x = left - 8 - side;
    box.y = top + baseline - m.ascent / 2 - side / 2 + 1;
    box.color = marker_style_.color;
  }
  if (boxes.size() < kMaxBoxes) boxes.push_back(std::move(box));
}

// Shows a marker that no line has taken, as for an empty list item, on a line of its own. When a
// line has already used the marker this does nothing.
void Flow::FlushMarker() {
  if (!marker_) return;
  TakeGap();
  EmitMarker(y, owner_.Metrics(owner_.Font(marker_style_.font)).ascent);
  y += owner_.LineHeight(marker_style_);
  placed_ = true;
}

// Turns the gathered items into boxes. The tallest ascent sets the baseline and every item is hung
// from it, so fonts of different sizes and images line up. It does nothing on an empty line, so
// callers can end a line without checking first.
void Flow::FinishLine() {
  if (line_.empty()) return;
  TakeGap();
  int ascent = 0, descent = 0;
  for (const Item& item : line_) {
    ascent = std::max(ascent, item.ascent);
    descent = std::max(descent, item.descent);
  }
  const int avail = right - left;
  int x = left;
  // A line wider than the room stays at the left edge, where centring would push its start out of
  // view. A measuring flow is not aligned, as max_right would then show the room and not the
  // content.
  if (!measuring && line_width_ < avail) {
    if (align == Align::Center) x += (avail - line_width_) / 2;
    if (align == Align::Right) x += avail - line_width_;
  }
  // Comes before the line's own boxes, so the marker's box precedes its text in the list.
  if (marker_) EmitMarker(y, ascent);
  int last_link_piece = -1;
  bool last_was_text = false;
  for (Item& item : line_) {
    const bool spaced = item.space_before;
    if (spaced) x += item.space_width;
    if (boxes.size() >= kMaxBoxes) break;
    // Only text of this same line can be extended: the flag starts false on every line and is
    // cleared by an image. A list number or the end of the line above is therefore never joined.
    Box* previous = last_was_text && !boxes.empty() ? &boxes.back() : nullptr;
    if (!item.image && previous && previous->font == item.font && previous->color == item.color &&
        previous->link == item.link) {
      previous->text += spaced ? " " + item.text : item.text;
      // Words of one look become one box. The width is taken from the positions, so it includes
      // the space between them.
      previous->width = x + item.width - previous->x;
    } else {
      Box box;
      box.kind = item.image ? Box::Kind::Image : Box::Kind::Text;
      box.x = x;
      box.width = item.width;
      box.text = std::move(item.text);
      box.link = item.link;
      if (item.image) {
        box.y = y + ascent - item.ascent;
        box.height = item.ascent;
      } else {
        box.font = item.font;
        box.color = item.color;
        box.y = y + ascent - item.ascent;
        box.height = item.ascent + item.descent;
        box.baseline = item.ascent;
      }
      boxes.push_back(std::move(box));
    }
    last_was_text = !item.image;
    const Box& placed = boxes.back();
    if (item.link >= 0) {
      // One area per run of a link on a line: a piece right after the previous one of the
      // same link (the space between them included) widens it.
      if (last_link_piece >= 0 && links[static_cast<size_t>(last_link_piece)].link == item.link) {
        LinkArea& a = links[static_cast<size_t>(last_link_piece)].area;
        const int top = std::min(a.y, placed.y), bottom = std::max(a.y + a.height, placed.y + placed.height);
        // Areas grow to the right end of the new piece and to the taller of the two heights. An
        // item without a link in between ends the run, so the next piece of the same link starts a
        // new area.
        a.width = placed.x + placed.width - a.x;
        a.y = top;
        a.height = bottom - top;
      } else {
        links.push_back({item.link, {placed.x, placed.y, placed.width, placed.height}});
        last_link_piece = static_cast<int>(links.size() - 1);
      }
    } else {
      last_link_piece = -1;
    }
    x += item.width;
  }
  max_right = std::max(max_right, x);
  // The line's height counts even when the box limit cut its items short.
  y += ascent + descent;
  line_.clear();
  line_width_ = 0;
  placed_ = true;
}

// ---- Layouter ------------------------------------------------------------------------------

void Layouter::Walk(const HtmlNode& node, const Style& style, Flow& flow, int depth) {
  // Limits the recursion as well as the work, since blocks, lists and cells all come back here
  // with a larger depth.
  if (depth > static_cast<int>(kMaxDepth) + 4 || Busy()) return;
  if (node.IsText()) {
    flow.AddText(node.text, style);
    return;
  }
  const std::string& tag = node.tag;
  Style s = style;
  // The line height of the surrounding text, taken before the element changes the font. It serves
  // as the paragraph gap.
  const int em = LineHeight(style);
  if (tag == "br") {
    flow.LineBreak(style);
  } else if (tag == "b" || tag == "strong") {
    s.font.bold = true;
    Children(node, s, flow, depth);
  } else if (tag == "i" || tag == "em" || tag == "cite" || tag == "var" || tag == "dfn") {
    s.font.italic = true;
    Children(node, s, flow, depth);
  } else if (tag == "u" || tag == "ins") {
    s.font.underline = true;
    Children(node, s, flow, depth);
  } else if (tag == "tt" || tag == "code" || tag == "kbd" || tag == "samp") {
    s.font.fixed = true;
    s.font.face = options_.fixed_face;
    Children(node, s, flow, depth);
  } else if (tag == "big" || tag == "small") {
    s.font.points = std::max(6, s.font.points + (tag == "big" ? 2 : -2));
    Children(node, s, flow, depth);
  } else if (tag == "font") {
    if (auto c = node.Attribute("color"))
      if (auto color = ParseColor(*c)) s.color = *color;
    if (auto size = node.Attribute("size")) {
      std::string v = *size;
      const bool relative = !v.empty() && (v[0] == '+' || v[0] == '-');
      const bool minus = relative && v[0] == '-';
      if (relative) v.erase(0, 1);
      // A signed size is relative to size 3, not to the font around it: "+1" is size 4 and "-2" is
      // size 1. PointsOfSize brings anything beyond 1 to 7 back into range.
      if (auto n = ParseLength(v)) s.font.points = SizePoints(relative ? (minus ? 3 - n->value : 3 + n->value) : n->value);
    }
    if (auto face = node.Attribute("face")) {
      // Only the first name of a comma-separated list is used.
      std::string first = face->substr(0, face->find(','));
      while (!first.empty() && IsSpace(first.front())) first.erase(0, 1);
      while (!first.empty() && IsSpace(first.back())) first.pop_back();
      if (!first.empty()) {
        s.font.face = first;
        // A named face replaces the fixed-width one that an outer code or pre element had set.
        s.font.fixed = false;
      }
    }
    Children(node, s, flow, depth);
  } else if (tag == "a") {
    // An anchor without href is only a target, so its text keeps the look around it.
    if (node.Attribute("href")) {
      s.link = LinkOf(node);
      s.color = link_color_;
      s.font.underline = true;
    }
    Children(node, s, flow, depth);
  } else if (tag == "img") {
    Image(node, style, flow);
  } else if (tag == "p") {
    Block(node, s, flow, depth, em);
  } else if (tag == "div" || tag == "form" || tag == "address" || tag == "noscript") {
    Block(node, s, flow, depth, 0);
  } else if (tag == "center") {
    s.align = Align::Center;
    Block(node, s, flow, depth, 0);
  } else if (tag.size() == 2 && tag[0] == 'h' && tag[1] >= '1' && tag[1] <= '6') {
    s.font.bold = true;
    // h1 becomes size 6 (24 points at a base of 12) and h6 size 1 (8 points). The gap below is
    // computed after this, so it grows with the heading.
    s.font.points = SizePoints(7 - (tag[1] - '0'));
    Block(node, s, flow, depth, LineHeight(s) * 2 / 3);
  } else if (tag == "blockquote") {
    Block(node, s, flow, depth, em, kListIndent);
  } else if (tag == "pre") {
    s.pre = true;
    s.font.fixed = true;
    s.font.face = options_.fixed_face;
    Block(node, s, flow, depth, em);
  } else if (tag == "ul" || tag == "ol" || tag == "dir" || tag == "menu") {
    List(node, s, flow, depth);
  } else if (tag == "li") {  // outside a list
    flow.SetMarker(0, "", s);
    Block(node, s, flow, depth, 0);
    flow.FlushMarker();
  } else if (tag == "dl") {
    Block(node, s, flow, depth, style.list_level == 0 ? em : 0);
  } else if (tag == "dt") {
    Block(node, s, flow, depth, 0);
  } else if (tag == "dd") {
    Block(node, s, flow, depth, 0, kListIndent);
  } else if (tag == "hr") {
    Rule(node, style, flow);
  } else if (tag == "table") {
    Table(node, s, flow, depth);
  } else if (tag == "tr" || tag == "td" || tag == "th" || tag == "tbody" || tag == "thead" || tag == "tfoot" ||
             tag == "caption") {
    Block(node, s, flow, depth, 0);  // outside a table
  } else if (tag == "script" || tag == "style" || tag == "select" || tag == "object" || tag == "applet" ||
             tag == "iframe" || tag == "map") {
    // Not shown.
  } else {
    Children(node, s, flow, depth);  // an element not known here: its content as it is
  }
}

// Lays out an element on lines of its own, with the same gap asked for above and below.
void Layouter::Block(const HtmlNode& node, Style style, Flow& flow, int depth, int gap, int indent) {
  // Must come before the edges and alignment change: the text still waiting on the line belongs to
  // the content before the block.
  flow.Boundary(gap);
  if (auto a = AlignOf(node)) style.align = *a;
  const int left = flow.left, right = flow.right;
  const Align align = flow.align;
  // The indent stops at the right edge, so deeply nested blocks in a narrow cell end with no room
  // but never with a negative width.
  flow.left = std::min(flow.left + indent, flow.right);
  flow.align = style.align;
  Children(node, style, flow, depth);
  // Ends the block's last line while its own edges and alignment still hold. Only then are the
  // outer ones put back.
  flow.Boundary(gap);
  flow.left = left;
  flow.right = right;
  flow.align = align;
}

void Layouter::List(const HtmlNode& node, Style style, Flow& flow, int depth) {
  const bool numbered = node.tag == "ol";
  // Only the outermost list is set off by a gap. A nested one has a level above 0 and follows its
  // item directly.
  flow.Boundary(style.list_level == 0 ? LineHeight(style) : 0);
  const int left = flow.left;
  flow.left = std::min(flow.left + kListIndent, flow.right);
  const int level = style.list_level;
  style.list_level++;
  int number = IntAttribute(node, "start").value_or(1);
  for (const auto& child : node.children) {
    if (child->tag == "li") {
      // Uses the level from before the increment, so the outermost list has bullets of level 0.
      // Only li elements advance the number; start="5" gives "5.", "6." and so on.
      flow.SetMarker(level, numbered ? std::to_string(number++) + "." : "", style);
      Block(*child, style, flow, depth + 1, 0);
      flow.FlushMarker();  // an empty item still shows its marker
    } else if (!child->IsText() || !IsBlank(child->text)) {
      Walk(*child, style, flow, depth + 1);
    }
  }
  flow.left = left;
  flow.Boundary(level == 0 ? LineHeight(style) : 0);
}

void Layouter::Rule(const HtmlNode& node, const Style& style, Flow& flow) {
  const int half = LineHeight(style) / 2;
  flow.Boundary(half);
  const int top = flow.BlockTop();
  const int avail = flow.right - flow.left;
  int width = avail;
  // While measuring, the room is 0 or kHuge and a share of it means nothing, so a percentage
  // counts as 0.
  if (auto w = ParseLength(node.Attribute("width")))
    width = w->percent ? (flow.measuring ? 0 : avail * std::min(w->value, 100) / 100) : std::min(w->value, kHuge);
  const int height = std::clamp(IntAttribute(node, "size").value_or(2), 1, 100);
  int x = flow.left;
  const Align align = AlignOf(node).value_or(Align::Center);
  if (!flow.measuring && width < avail) {
    if (align == Align::Center) x += (avail - width) / 2;
    if (align == Align::Right) x += avail - width;
  }
  Box box = ShapeBox(Box::Kind::Rule, x, top, width, height);
  const auto color = node.Attribute("color") ? ParseColor(*node.Attribute("color")) : std::nullopt;
  // A colour that can be read makes the rule flat, as noshade does. One that cannot be read leaves
  // it shaded and grey.
  box.shaded = !node.Attribute("noshade") && !color;
  box.color = color.value_or(0x808080);
  if (!flow.measuring && flow.boxes.size() < kMaxBoxes) flow.boxes.push_back(box);
  flow.y += height;
  flow.MarkPlaced(x + width);
  flow.Boundary(half);
}

// Sizes an image from its attributes and, where they leave something open, from the picture.
// Percentages are ignored.
void Layouter::Image(const HtmlNode& node, const Style& style, Flow& flow) {
  const std::string src = node.Attribute("src").value_or("");
  auto w = ParseLength(node.Attribute("width"));
  auto h = ParseLength(node.Attribute("height"));
  if (w && w->percent) w.reset();
  if (h && h->percent) h.reset();
  Size size{20, 20};  // a picture that cannot be read shows as an empty frame of this size
  // The picture is only asked for its size when the page does not give both sides.
  const auto natural = w && h ? std::nullopt : (src.empty() ? std::nullopt : images_(src));
  if (w && h) {
    size = {w->value, h->value};
  } else if (natural && natural->width > 0 && natural->height > 0) {
    size = *natural;
    // One given side scales the other in proportion: a 200 by 100 picture with width 50 becomes 50
    // by 25. The product is taken in 64 bits, as a large picture and a large attribute would
    // overflow an int.
    if (w) size = {w->value, static_cast<int>(static_cast<long long>(natural->height) * w->value / natural->width)};
    if (h) size = {static_cast<int>(static_cast<long long>(natural->width) * h->value / natural->height), h->value};
  } else {
    if (w) size.width = w->value;
    if (h) size.height = h->value;
  }
  size.width = std::clamp(size.width, 0, kMaxImageSide);
  size.height = std::clamp(size.height, 0, kMaxImageSide);
  flow.AddImage(src, size, style);
}

// Lays out a table in steps: collect the cells, measure them, settle the column widths, lay each
// cell out at its final width, then move everything into the surrounding flow. A measuring flow
// stops short of laying out the final cells, as only the width is wanted.
void Layouter::Table(const HtmlNode& table, const Style& style, Flow& flow, int depth) {
  // Past the limit the rows and cells go back through Walk, which shows them as plain blocks.
  if (table_depth_ >= kMaxTableDepth) {
    Block(table, style, flow, depth, 0);
    return;
  }
  struct Cell {
    const HtmlNode* node;
    const HtmlNode* row;
    size_t column = 0, span = 1;
    int min = 0, max = 0;
  };
  std::vector<std::vector<Cell>> rows;
  std::vector<const HtmlNode*> stray;  // content that is no cell: shown before the table
  auto add_row = [&](const HtmlNode& tr) {
    if (rows.size() >= kMaxRows) return;
    std::vector<Cell> row;
    size_t column = 0;
    for (const auto& cell : tr.children) {
      if (cell->tag == "td" || cell->tag == "th") {
        const size_t span = static_cast<size_t>(std::clamp(IntAttribute(*cell, "colspan").value_or(1), 1, 64));
        // A cell that would pass the last column is dropped together with the rest of its row.
        if (column + span > kMaxColumns) break;
        row.push_back({cell.get(), &tr, column, span});
        column += span;
      } else if (!cell->IsText() || !IsBlank(cell->text)) {
        stray.push_back(cell.get());
      }
    }
    rows.push_back(std::move(row));
  };
  for (const auto& child : table.children) {
    if (child->tag == "tr") {
      add_row(*child);
    } else if (child->tag == "tbody" || child->tag == "thead" || child->tag == "tfoot") {
      for (const auto& tr : child->children)
        if (tr->tag == "tr") add_row(*tr);
        else if (!tr->IsText() || !IsBlank(tr->text)) stray.push_back(tr.get());
    } else if (child->tag == "caption") {
      stray.push_back(child.get());
    } else if (!child->IsText() || !IsBlank(child->text)) {
      stray.push_back(child.get());
    }
  }
  flow.Boundary(0);
  for (const HtmlNode* node : stray) Walk(*node, style, flow, depth + 1);
  flow.Boundary(0);

  size_t columns = 0;
  for (const auto& row : rows)
    if (!row.empty()) columns = std::max(columns, row.back().column + row.back().span);
  // A table without cells has shown its other content by now. Leaving here, before the depth
  // counter is raised, keeps that counter balanced.
  if (columns == 0) return;

  const auto border_attr = table.Attribute("border");
  // A border attribute without a number means 1, a missing one means 0.
  const int border = border_attr ? std::clamp(ParseLength(border_attr).value_or(Length{1}).value, 0, 20) : 0;
  const int padding = std::clamp(IntAttribute(table, "cellpadding").value_or(1), 0, 100);
  const int spacing = std::clamp(IntAttribute(table, "cellspacing").value_or(2), 0, 100);
  const int cell_border = border > 0 ? 1 : 0;
  const int extra = 2 * padding + 2 * cell_border;  // around each cell's content

  // Cells do not take over the alignment around the table: th starts centred and td left, then the
  // row's align applies and the cell's own last.
  auto cell_style = [&](const Cell& cell) {
    Style s = style;
    s.align = cell.node->tag == "th" ? Align::Center : Align::Left;
    if (auto a = AlignOf(*cell.row)) s.align = *a;
    if (auto a = AlignOf(*cell.node)) s.align = *a;
    if (cell.node->tag == "th") s.font.bold = true;
    return s;
  };
  // Lays a cell's content out at `width`; returns the flow.
  ++table_depth_;
  auto lay_cell = [&](const Cell& cell, int width, bool measuring) {
    Flow f(*this, 0, width, measuring);
    const Style s = cell_style(cell);
    // The alignment is set twice because text directly in the cell follows the flow, while blocks
    // inside it take theirs from the style.
    f.align = s.align;
    Children(*cell.node, s, f, depth + 2);
    f.Boundary(0);
    f.FlushMarker();
    return f;
  };

  // The narrowest and widest each cell can be, and the columns' from them.
  const int avail = flow.right - flow.left;
  std::vector<int> col_min(columns, 0), col_max(columns, 0);
  for (auto& row : rows)
    for (Cell& cell : row) {
      auto known = content_widths_.find(cell.node);
      if (known == content_widths_.end()) {
        // At width 0 each line breaks wherever it can, so max_right becomes the widest piece that
        // cannot be broken. At kHuge it becomes the longest line.
        const int min = lay_cell(cell, 0, true).max_right;
        const int max = std::max(min, lay_cell(cell, kHuge, true).max_right);
        known = content_widths_.emplace(cell.node, ContentWidths{min, max}).first;
      }
      cell.min = known->second.min;
      cell.max = known->second.max;
      if (auto w = ParseLength(cell.node->Attribute("width"))) {
        // A cell's width attribute includes its padding and border, which are taken off here: 100
        // with an extra of 4 leaves 96 for content. This is not cached with the content widths,
        // because a percentage depends on the room of this flow.
        const int wanted = (w->percent ? (flow.measuring ? 0 : avail * std::min(w->value, 100) / 100) : w->value) - extra;
        if (wanted > 0) {
          cell.min = std::max(cell.min, std::min(wanted, kHuge));
          // A wish fixes the cell: its widest equals its narrowest. It never goes below what the
          // content needs.
          cell.max = cell.min;
        }
      }
    }
  for (size_t pass = 0; pass < 2; ++pass)  // single cells first, then the spanning ones
    for (const auto& row : rows)
      for (const Cell& cell : row) {
        if ((cell.span == 1) != (pass == 0)) continue;
        // A spanning cell also covers the spacing and padding between its columns. With span 2,
        // spacing 2 and extra 4 that is 6, so a cell needing 100 over columns of 30 and 40 lacks
        // 24 and each column grows by 12. Rounding up keeps the sum from falling short.
        const int joined = static_cast<int>(cell.span - 1) * (spacing + extra);
        int have_min = 0, have_max = 0;
        for (size_t c = cell.column; c < cell.column + cell.span; ++c) {
          have_min += col_min[c];
          have_max += col_max[c];
        }
        const int n = static_cast<int>(cell.span);
        if (cell.min - joined > have_min)
          for (size_t c = cell.column; c < cell.column + cell.span; ++c) col_min[c] += (cell.min - joined - have_min + n - 1) / n;
        if (cell.max - joined > have_max)
          for (size_t c = cell.column; c < cell.column + cell.span; ++c) col_max[c] += (cell.max - joined - have_max + n - 1) / n;
      }
  long long sum_min = 0, sum_max = 0;
  for (size_t c = 0; c < columns; ++c) {
    // The sharing below relies on no column having a widest under its narrowest.
    col_max[c] = std::max(col_max[c], col_min[c]);
    sum_min += col_min[c];
    sum_max += col_max[c];
  }
  // Everything in the table's width that is not content. With border 1, spacing 2, extra 4 and
  // three columns it is 2 + 8 + 12 = 22.
  const int overhead = 2 * border + spacing * static_cast<int>(columns + 1) + extra * static_cast<int>(columns);
  std::optional<int> given;
  if (auto w = ParseLength(table.Attribute("width")))
    if (!(w->percent && flow.measuring)) given = (w->percent ? avail * std::min(w->value, 100) / 100 : std::min(w->value, kHuge)) - overhead;
  // Never below the sum of the narrowest widths, so a table may be wider than its room but does
  // not squeeze its content. Without a given width it takes its widest if that fits, else the room
  // there is. Measured at width 0 this gives the narrowest, at kHuge the widest.
  long long target = given ? std::max<long long>(*given, sum_min)
                           : (sum_max <= avail - overhead ? sum_max : std::max<long long>(sum_min, avail - overhead));
  std::vector<int> widths(columns);
  if (target >= sum_max) {
    // Room for every column's widest: a table of a given width shares the rest out.
    long long rest = target - sum_max;
    for (size_t c = 0; c < columns; ++c) {
      // Shares the rest in proportion to the widest widths: 100 left over columns of 100 and 300
      // gives 25 and 75. Columns that are all empty share equally, which also avoids dividing by
      // 0.
      const long long share = sum_max > 0 ? rest * col_max[c] / sum_max : rest / static_cast<long long>(columns);
      widths[c] = static_cast<int>(col_max[c] + share);
    }
  } else {
    // Every column gets the same fraction of its own range. With a target of 250 between sums of
    // 100 and 400, half the range is given out, so a column of 40 to 200 becomes 120.
    const long long spread = sum_max - sum_min;
    for (size_t c = 0; c < columns; ++c)
      widths[c] = static_cast<int>(col_min[c] + (spread > 0 ? (target - sum_min) * (col_max[c] - col_min[c]) / spread : 0));
  }
  // Added up from the rounded widths, so the frame matches the columns exactly.
  int table_width = overhead;
  for (int w : widths) table_width += w;

  // Rows: each cell laid out at its width, the row as tall as its tallest cell. A measuring
  // flow needs only the table's width: its cells are not laid out again.
  struct Placed {
    Flow flow;
    int x, width, height;
    // Points into rows, which must not change from here on.
    const Cell* cell;
  };
  std::vector<std::vector<Placed>> placed(rows.size());
  std::vector<int> row_height(rows.size(), 0);
  std::vector<int> column_x(columns + 1, border + spacing);
  // Left edges relative to the table, with one entry past the last column. Border 1, spacing 2,
  // extra 4 and widths of 50 and 30 give 3, 59 and 95, so a cell over both columns is 95 - 2 - 3 =
  // 90 wide.
  for (size_t c = 0; c < columns; ++c) column_x[c + 1] = column_x[c] + widths[c] + extra + spacing;
  for (size_t r = 0; r < rows.size() && !flow.measuring; ++r)
    for (const Cell& cell : rows[r]) {
      const int outer = column_x[cell.column + cell.span] - spacing - column_x[cell.column];
      Flow f = lay_cell(cell, outer - extra, false);
      const int height = f.y + extra;
      row_height[r] = std::max(row_height[r], height);
      placed[r].push_back({std::move(f), column_x[cell.column], outer, height, &cell});
    }
  --table_depth_;

  int table_height = 2 * border + spacing;
  for (size_t r = 0; r < rows.size(); ++r) table_height += row_height[r] + spacing;

  const int top = flow.BlockTop();
  int x0 = flow.left;
  // Unlike the text in its cells, the table itself follows the alignment around it, so a center
  // element moves it.
  const Align align = AlignOf(table).value_or(style.align);
  if (!flow.measuring && table_width < avail) {
    if (align == Align::Center) x0 += (avail - table_width) / 2;
    if (align == Align::Right) x0 += avail - table_width;
  }
  auto push = [&](Box box) {
    if (flow.boxes.size() < kMaxBoxes) flow.boxes.push_back(std::move(box));
  };
  if (!flow.measuring) {
    // Boxes are added from back to front: the table's fill and frame, then for each cell its fill,
    // frame and content. Painting them in this order keeps a fill behind the text it belongs to.
    if (auto bg = table.Attribute("bgcolor"))
      if (auto color = ParseColor(*bg)) push({Box::Kind::Fill, x0, top, table_width, table_height, "", -1, 0, *color});
    if (border > 0) {
      Box frame = ShapeBox(Box::Kind::Frame, x0, top, table_width, table_height);
      frame.shaded = true;
      frame.level = border;
      push(frame);
    }
    int y = top + border + spacing;
    for (size_t r = 0; r < rows.size(); ++r) {
      for (Placed& p : placed[r]) {
        const int cx = x0 + p.x;
        std::optional<Color> fill;
        if (auto bg = p.cell->row->Attribute("bgcolor")) fill = ParseColor(*bg);
        // The cell's colour comes after the row's and replaces it.
        if (auto bg = p.cell->node->Attribute("bgcolor")) fill = ParseColor(*bg);
        if (fill) push({Box::Kind::Fill, cx, y, p.width, row_height[r], "", -1, 0, *fill});
        if (border > 0) {
          Box frame = ShapeBox(Box::Kind::Frame, cx, y, p.width, row_height[r]);
          frame.level = 1;
          push(frame);
        }
        std::string valign = LowerAscii(p.cell->node->Attribute("valign").value_or(p.cell->row->Attribute("valign").value_or("middle")));
        int dy = 0;
        // Cells are centred unless told otherwise. In a row of 60 a cell of 20 moves down by 20,
        // or by 40 for bottom; other values leave it at the top. The row is at least as tall as
        // each of its cells, so the shift is never negative.
        if (valign == "middle" || valign == "center") dy = (row_height[r] - p.height) / 2;
        if (valign == "bottom") dy = row_height[r] - p.height;
        const int ox = cx + cell_border + padding, oy = y + cell_border + padding + dy;
        // Moves the content from the cell's coordinates into this flow's. For a table inside a
        // cell this happens once per level, until the boxes are in page coordinates.
        for (Box& b : p.flow.boxes) {
          b.x += ox;
          b.y += oy;
          push(std::move(b));
        }
        for (LinkPiece piece : p.flow.links) {
          piece.area.x += ox;
          piece.area.y += oy;
          // Only the area moves, as the link index already holds for the whole page.
          flow.links.push_back(piece);
        }
      }
      y += row_height[r] + spacing;
    }
  }
  flow.y += table_height;
  // In a measuring flow this is the result that counts: it carries the table's width into the
  // width of the cell around it.
  flow.MarkPlaced(x0 + table_width);
  flow.Boundary(0);
}

}  // namespace

// Sizes outside 1 to 7 take the nearest end, so relative sizes need no check of their own.
int PointsOfSize(int size) {
  static constexpr int kPoints[] = {8, 10, 12, 14, 18, 24, 36};
  return kPoints[std::clamp(size, 1, 7) - 1];
}

// Gives the index of the first link with an area at the point, or -1 when there is none.
int PageLayout::LinkAt(int x, int y) const {
  for (size_t i = 0; i < links.size(); ++i)
    for (const LinkArea& a : links[i].areas)
      if (a.Contains(x, y)) return static_cast<int>(i);
  return -1;
}

// The edges leave the same margin on both sides. If the width is too small for both, the flow has
// no room and breaks at every space, but still gives a page.
PageLayout LayoutHtml(const HtmlDocument& doc, int width, TextMeasurer& measurer, const ImageSizer& images,
                      const LayoutOptions& options) {
  PageLayout page;
  page.background = doc.background.value_or(options.background);
  page.text = doc.text.value_or(options.text);
  Layouter layouter(page, measurer, images, options);
  const Style body = layouter.BodyStyle(doc);
  Flow flow(layouter, options.margin_x, std::max(options.margin_x, width - options.margin_x), false);
  flow.y = options.margin_y;
  layouter.Children(doc.body, body, flow, 0);
  // Ends the last line, which is still waiting in the flow, before the boxes are taken. A marker
  // no line has used comes after it.
  flow.Boundary(0);
  flow.FlushMarker();
  page.boxes = std::move(flow.boxes);
  // Areas come only from the page's own flow, so what measuring flows recorded never reaches the
  // page. A link whose content was not placed stays in the list without areas.
  for (const LinkPiece& piece : flow.links)
    page.links[static_cast<size_t>(piece.link)].areas.push_back(piece.area);
  // Grows past the requested width when something could not be broken to fit, so the page covers
  // all of its content.
  page.width = std::max(width, flow.max_right + options.margin_x);
  page.height = flow.y + options.margin_y;
  return page;
}

}  // namespace setup::html
