/*
 * Turns a page into a tree of element and text nodes in one forward pass, coping with missing and
 * stray end tags instead of failing. ParseHtml looks for the next angle bracket, hands the decoded
 * text before it to TreeBuilder, and passes what ReadTag collects to Start or End. The builder
 * keeps a stack of open elements whose top receives new nodes. Page-wide values such as title,
 * colours and refresh go into the HtmlDocument instead. Page size, node count, depth and
 * attributes are capped, so an oversized page gives a partial tree.
 */
#include "html/html_document.hpp"

#include <algorithm>
#include <cctype>

#include "base/int_text.hpp"
#include "base/text.hpp"

namespace setup::html {

namespace {

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f'; }
bool IsAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsNameChar(char c) { return IsAlpha(c) || (c >= '0' && c <= '9') || c == '-' || c == ':' || c == '_'; }

bool OneOf(std::string_view tag, std::initializer_list<std::string_view> names) {
  return std::find(names.begin(), names.end(), tag) != names.end();
}

// These elements have no end tag, so Start never leaves them open; otherwise everything after a br
// would become its child.
bool IsVoid(std::string_view tag) {
  return OneOf(tag, {"br", "hr", "img", "meta", "link", "input", "base", "col", "area", "param", "wbr", "embed",
                     "source", "basefont", "frame", "isindex"});
}

// Elements whose start ends an open paragraph.
bool ClosesParagraph(std::string_view tag) {
  return OneOf(tag, {"p", "div", "h1", "h2", "h3", "h4", "h5", "h6", "ul", "ol", "dl", "table", "hr", "center",
                     "blockquote", "pre", "address", "form"});
}

bool IsHeading(std::string_view tag) { return tag.size() == 2 && tag[0] == 'h' && tag[1] >= '1' && tag[1] <= '6'; }

// A space is written only ahead of a later non-space character, and only once there is output, so
// both ends come out trimmed: "  a \n b " gives "a b".
std::string CollapseSpaces(std::string_view text) {
  std::string out;
  bool space = false;
  for (char c : text) {
    if (IsSpace(c)) {
      space = !out.empty();
    } else {
      if (space) out += ' ';
      space = false;
      out += c;
    }
  }
  return out;
}

// Each code is one byte of 8-bit text; those from 0x80 to 0x9F follow Windows-1252, such as 0x80
// for the euro sign. Names are compared with case, which keeps auml and Auml apart.
struct NamedEntity {
  const char* name;
  unsigned char code;
};
constexpr NamedEntity kEntities[] = {
    {"amp", '&'},    {"lt", '<'},     {"gt", '>'},     {"quot", '"'},   {"apos", '\''},  {"nbsp", 0xA0},
    {"copy", 0xA9},  {"reg", 0xAE},   {"trade", 0x99}, {"middot", 0xB7}, {"bull", 0x95}, {"ndash", 0x96},
    {"mdash", 0x97}, {"hellip", 0x85}, {"laquo", 0xAB}, {"raquo", 0xBB}, {"deg", 0xB0},  {"euro", 0x80},
    {"auml", 0xE4},  {"ouml", 0xF6},  {"uuml", 0xFC},  {"Auml", 0xC4},  {"Ouml", 0xD6},  {"Uuml", 0xDC},
    {"szlig", 0xDF}, {"eacute", 0xE9}, {"egrave", 0xE8}, {"agrave", 0xE0}, {"ccedil", 0xE7}};

// Builds the tree under doc.body, which stays at the bottom of the stack and is never popped. The
// stack holds plain pointers while the parents own the nodes through unique_ptr, so a growing
// child list does not move an open node. The document must stay in place while the builder is in
// use.
class TreeBuilder {
 public:
  explicit TreeBuilder(HtmlDocument& doc) : doc_(doc) { stack_.push_back(&doc.body); }

  bool Full() const { return nodes_ >= kMaxNodes; }

  // Text next to text joins the existing node and costs nothing against the node limit: "a < b"
  // arrives as three pieces and ends up as one node.
  void Text(std::string text) {
    if (text.empty() || Full()) return;
    HtmlNode* parent = stack_.back();
    if (in_pre_ && pre_start_) {
      // A line end right after <pre> is not part of its text.
      if (text[0] == '\r') text.erase(0, 1);
      if (!text.empty() && text[0] == '\n') text.erase(0, 1);
    }
    // Cleared by the first text or tag after pre, so later line ends are kept.
    pre_start_ = false;
    if (text.empty()) return;
    if (!parent->children.empty() && parent->children.back()->IsText()) {
      parent->children.back()->text += text;
      return;
    }
    auto node = std::make_unique<HtmlNode>();
    node->text = std::move(text);
    parent->children.push_back(std::move(node));
    ++nodes_;
  }

  void Start(std::string tag, std::vector<std::pair<std::string, std::string>> attributes) {
    if (Full()) return;
    pre_start_ = false;
    // These get no node, so whatever they contain lands directly in the body.
    if (tag == "html" || tag == "head") return;
    if (tag == "body") {
      // The first value that parses wins; a second body tag can only fill slots that are still
      // empty.
      auto take = [&](const char* name, std::optional<Color>& slot) {
        for (const auto& [n, v] : attributes)
          if (n == name && !slot) slot = ParseColor(v);
      };
      take("bgcolor", doc_.background);
      take("text", doc_.text);
      take("link", doc_.link);
      return;
    }
    if (tag == "meta") {
      std::string equiv, content;
      for (const auto& [n, v] : attributes) {
        if (n == "http-equiv") equiv = LowerAscii(v);
        if (n == "content") content = v;
      }
      if (equiv == "refresh" && !doc_.refresh) doc_.refresh = ParseRefreshContent(content);
      return;
    }
    // Only the tags are dropped: content between noframes tags is still added to the tree.
    if (OneOf(tag, {"link", "base", "frame", "frameset", "noframes"})) return;

    // Elements that end others.
    if (ClosesParagraph(tag)) CloseWithin("p", {"td", "th", "table", "li", "div", "center", "blockquote"});
    // A heading directly inside an open heading ends it, so an h1 without an end tag does not
    // swallow the h2 that follows.
    if (IsHeading(tag) && IsHeading(stack_.back()->tag)) Pop();
    // A new item ends the previous one, but an open ul or ol in between marks a nested list, whose
    // items must stay inside the outer item.
    if (tag == "li") CloseWithin("li", {"ul", "ol", "table"});
    if (tag == "tr") CloseWithin("tr", {"table"});
    if (tag == "td" || tag == "th") {
      // Looks for an open td first and then a th. The tr and table barriers keep a cell of a
      // nested table from closing the outer cell that holds it.
      if (!CloseWithin("td", {"tr", "table"})) CloseWithin("th", {"tr", "table"});
      // A cell outside a row gets one.
      if (stack_.back()->tag == "table" || stack_.back()->tag == "tbody" || stack_.back()->tag == "thead" ||
          stack_.back()->tag == "tfoot")
        Start("tr", {});
    }

    auto node = std::make_unique<HtmlNode>();
    node->tag = tag;
    node->attributes = std::move(attributes);
    HtmlNode* raw = node.get();
    stack_.back()->children.push_back(std::move(node));
    ++nodes_;
    // At the depth limit an element still gets its node but is not opened, so the content after it
    // becomes its sibling rather than its child.
    if (!IsVoid(tag) && stack_.size() < kMaxDepth) {
      stack_.push_back(raw);
      if (tag == "pre") {
        in_pre_ = true;
        pre_start_ = true;
      }
    }
  }

  // Closes the innermost open element of that name along with everything opened inside it: with b
  // and then i open, an end tag for b closes both. An end tag that matches nothing is ignored.
  void End(const std::string& tag) {
    pre_start_ = false;
    if (tag == "br") {  // </br> reads as <br>
      Start("br", {});
      return;
    }
    // Inline end tags do not reach out of a table cell; table end tags do.
    const bool table_tag = OneOf(tag, {"table", "tr", "td", "th", "tbody", "thead", "tfoot"});
    // k runs from the top of the stack down to 1, leaving out the body at index 0.
    for (size_t k = stack_.size(); k-- > 1;) {
      const std::string& open = stack_[k]->tag;
      if (open == tag) {
        while (stack_.size() > k) Pop();
        return;
      }
      if (!table_tag && (open == "td" || open == "th" || open == "table")) return;
      // Row and cell end tags also stop at the nearest table, so a stray one in a nested table
      // leaves the outer table's cells open.
      if (tag != "table" && open == "table") return;
    }
  }

 private:
  // Closes the innermost open `tag` unless one of `barriers` is open inside it.
  bool CloseWithin(std::string_view tag, std::initializer_list<std::string_view> barriers) {
    // The name is tested before the barriers, and elements between the match and the top are
    // closed too: an unclosed b inside a td goes with the td.
    for (size_t k = stack_.size(); k-- > 1;) {
      const std::string& open = stack_[k]->tag;
      if (open == tag) {
        while (stack_.size() > k) Pop();
        return true;
      }
      if (OneOf(open, barriers)) return false;
    }
    return false;
  }
  void Pop() {
    // Keeps the body on the stack, so stack_.back() is valid everywhere in the builder.
    if (stack_.size() <= 1) return;
    if (stack_.back()->tag == "pre") in_pre_ = false;
    stack_.pop_back();
  }

  HtmlDocument& doc_;
  std::vector<HtmlNode*> stack_;
  size_t nodes_ = 0;
  bool in_pre_ = false;
  bool pre_start_ = false;
};

// Reads one tag from `page` at `pos` (just after "<" or "</"): its name and attributes, up
// to and including the closing ">".
void ReadTag(std::string_view page, size_t& pos, std::string& name,
             std::vector<std::pair<std::string, std::string>>& attributes) {
  // The name is lower-cased here, and attribute names below, because the builder and
  // HtmlNode::Attribute compare them exactly.
  const size_t start = pos;
  while (pos < page.size() && IsNameChar(page[pos])) ++pos;
  name = LowerAscii(page.substr(start, pos - start));
  while (pos < page.size() && page[pos] != '>') {
    if (IsSpace(page[pos]) || page[pos] == '/') {
      ++pos;
      continue;
    }
    const size_t name_start = pos;
    // A slash ends the name only when the closing bracket follows directly, so "checked/>" gives
    // the attribute checked.
    while (pos < page.size() && !IsSpace(page[pos]) && page[pos] != '>' && page[pos] != '=' &&
           !(page[pos] == '/' && pos + 1 < page.size() && page[pos + 1] == '>'))
      ++pos;
    std::string attr = LowerAscii(page.substr(name_start, pos - name_start));
    if (attr.empty()) {  // a lone "=" or the like
      // Stepping over the character keeps the loop moving; no name was consumed here.
      ++pos;
      continue;
    }
    while (pos < page.size() && IsSpace(page[pos])) ++pos;
    std::string value;
    if (pos < page.size() && page[pos] == '=') {
      ++pos;
      while (pos < page.size() && IsSpace(page[pos])) ++pos;
      if (pos < page.size() && (page[pos] == '"' || page[pos] == '\'')) {
        const char quote = page[pos++];
        // Without a closing quote, find gives npos and the value runs to the end of the page.
        const size_t end = std::min(page.find(quote, pos), page.size());
        value = DecodeEntities(page.substr(pos, end - pos));
        pos = std::min(end + 1, page.size());
      } else {
        // An unquoted value stops only at white space or the closing bracket, so the slashes of a
        // path such as a/b stay in it.
        const size_t value_start = pos;
        while (pos < page.size() && !IsSpace(page[pos]) && page[pos] != '>') ++pos;
        value = DecodeEntities(page.substr(value_start, pos - value_start));
      }
    }
    // Attributes past the 64th are still read, to reach the end of the tag, but are not stored.
    if (attributes.size() < 64) attributes.emplace_back(std::move(attr), std::move(value));
  }
  if (pos < page.size()) ++pos;  // the ">"
}

// The position of the end tag `</name` from `pos` on (ignoring case), or the page's end.
size_t FindEndTag(std::string_view page, size_t pos, std::string_view name) {
  while ((pos = page.find("</", pos)) != std::string_view::npos) {
    // The character after the name must not continue it, so an end tag for "scripts" does not end
    // a script.
    if (SameTextIgnoringCase(page.substr(pos + 2, name.size()), name) &&
        (pos + 2 + name.size() >= page.size() || !IsNameChar(page[pos + 2 + name.size()])))
      return pos;
    pos += 2;
  }
  return page.size();
}

}  // namespace

std::optional<std::string> HtmlNode::Attribute(std::string_view name) const {
  // With duplicate attributes the first one counts. The name must be given in lower case.
  for (const auto& [n, v] : attributes)
    if (n == name) return v;
  return std::nullopt;
}

// Replaces numeric and named entities by single bytes. Anything it does not recognise stays as
// written, starting with the ampersand itself.
std::string DecodeEntities(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '&') {
      out += text[i];
      continue;
    }
    const size_t semi = text.find(';', i + 1);
    // A semicolon more than 10 bytes on is taken as ordinary text, which limits a name to 9
    // characters.
    const size_t name_end = semi == std::string_view::npos || semi - i > 10 ? std::string_view::npos : semi;
    bool decoded = false;
    if (i + 1 < text.size() && text[i + 1] == '#') {
      // Numeric: the ";" may be missing.
      size_t p = i + 2;
      const bool hex = p < text.size() && (text[p] == 'x' || text[p] == 'X');
      if (hex) ++p;
      unsigned long code = 0;
      const size_t digits_start = p;
      // Eight digits at most keep the code within 32 bits, even in hexadecimal.
      while (p < text.size() && p - digits_start < 8) {
        const int digit = HexDigit(text[p]);
        if (digit < 0 || (!hex && digit > 9)) break;
        code = code * (hex ? 16 : 10) + static_cast<unsigned long>(digit);
        ++p;
      }
      if (p > digits_start) {
        // Only codes 1 to 255 fit the 8-bit text: 65 gives A, while 8364 gives a question mark.
        out += code == 0 || code > 255 ? '?' : static_cast<char>(code);
        if (p < text.size() && text[p] == ';') ++p;
        // Stops one short because the for loop adds one before the next character.
        i = p - 1;
        decoded = true;
      }
    } else if (name_end != std::string_view::npos) {
      const std::string_view name = text.substr(i + 1, name_end - i - 1);
      for (const NamedEntity& e : kEntities)
        if (name == e.name) {
          out += static_cast<char>(e.code);
          i = name_end;
          decoded = true;
          break;
        }
    }
    if (!decoded) out += '&';
  }
  return out;
}

// Tries the colour names first, ignoring case, then three or six hexadecimal digits with or
// without the leading #. Other lengths and bad digits give nullopt.
std::optional<Color> ParseColor(std::string_view text) {
  while (!text.empty() && IsSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsSpace(text.back())) text.remove_suffix(1);
  struct Named {
    const char* name;
    Color color;
  };
  static constexpr Named kNames[] = {
      {"black", 0x000000},  {"white", 0xFFFFFF},  {"red", 0xFF0000},   {"green", 0x008000}, {"blue", 0x0000FF},
      {"navy", 0x000080},   {"maroon", 0x800000}, {"purple", 0x800080}, {"olive", 0x808000}, {"teal", 0x008080},
      {"gray", 0x808080},   {"grey", 0x808080},   {"silver", 0xC0C0C0}, {"lime", 0x00FF00}, {"aqua", 0x00FFFF},
      {"fuchsia", 0xFF00FF}, {"yellow", 0xFFFF00}, {"orange", 0xFFA500}, {"brown", 0xA52A2A}, {"darkblue", 0x00008B},
      {"darkred", 0x8B0000}, {"darkgreen", 0x006400}, {"lightgrey", 0xD3D3D3}, {"lightgray", 0xD3D3D3}};
  for (const Named& n : kNames)
    if (SameTextIgnoringCase(text, n.name)) return n.color;
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  if (text.size() != 6 && text.size() != 3) return std::nullopt;
  Color value = 0;
  for (char c : text) {
    const int digit = HexDigit(c);
    if (digit < 0) return std::nullopt;
    value = value * 16 + static_cast<Color>(digit);
  }
  // For F80 the value is 0xF80, and the sum 0xFF0000 + 0x8800 + 0 makes 0xFF8800.
  if (text.size() == 3)  // #RGB: each digit doubled
    value = ((value >> 8) & 0xF) * 0x110000 + ((value >> 4) & 0xF) * 0x1100 + (value & 0xF) * 0x11;
  return value;
}

// Splits the content into a delay and an address: "5; URL='next.htm'" gives 5 and next.htm, and
// "30" gives 30 with an empty address. Content that does not start with a number gives nullopt.
std::optional<MetaRefresh> ParseRefreshContent(std::string_view content) {
  size_t p = 0;
  while (p < content.size() && IsSpace(content[p])) ++p;
  if (p >= content.size() || !std::isdigit(static_cast<unsigned char>(content[p]))) return std::nullopt;
  MetaRefresh refresh;
  while (p < content.size() && std::isdigit(static_cast<unsigned char>(content[p]))) {
    // Digits stop counting once the delay reaches 100000, which prevents overflow: 1234567 is read
    // as 123456.
    if (refresh.delay < 100000) refresh.delay = refresh.delay * 10 + (content[p] - '0');
    ++p;
  }
  while (p < content.size() && content[p] != ';' && content[p] != ',') ++p;  // "5.0" and the like
  if (p < content.size()) ++p;
  while (p < content.size() && IsSpace(content[p])) ++p;
  std::string_view rest = content.substr(p);
  if (rest.size() >= 3 && SameTextIgnoringCase(rest.substr(0, 3), "url")) {
    size_t q = 3;
    while (q < rest.size() && IsSpace(rest[q])) ++q;
    // The prefix is removed only when an equals sign follows, so an address such as urls.htm stays
    // whole.
    if (q < rest.size() && rest[q] == '=') rest = rest.substr(q + 1);
  }
  while (!rest.empty() && IsSpace(rest.front())) rest.remove_prefix(1);
  while (!rest.empty() && IsSpace(rest.back())) rest.remove_suffix(1);
  if (rest.size() >= 2 && (rest.front() == '\'' || rest.front() == '"') && rest.back() == rest.front())
    rest = rest.substr(1, rest.size() - 2);
  refresh.url = std::string(rest);
  return refresh;
}

// Reads at most kMaxPageBytes and stops early once the builder is full. Each pass of the loop
// moves pos forward, so broken markup cannot stall it.
HtmlDocument ParseHtml(std::string_view page) {
  if (page.size() > kMaxPageBytes) page = page.substr(0, kMaxPageBytes);
  HtmlDocument doc;
  TreeBuilder tree(doc);
  size_t pos = 0;
  while (pos < page.size() && !tree.Full()) {
    const size_t lt = page.find('<', pos);
    const size_t text_end = lt == std::string_view::npos ? page.size() : lt;
    if (text_end > pos) tree.Text(DecodeEntities(page.substr(pos, text_end - pos)));
    pos = text_end;
    if (pos >= page.size()) break;
    // pos is at "<".
    if (page.substr(pos, 4) == "<!--") {
      const size_t end = page.find("-->", pos + 4);
      // An unclosed comment swallows the rest of the page.
      pos = end == std::string_view::npos ? page.size() : end + 3;
      continue;
    }
    if (pos + 1 < page.size() && (page[pos + 1] == '!' || page[pos + 1] == '?')) {
      const size_t end = page.find('>', pos);
      pos = end == std::string_view::npos ? page.size() : end + 1;
      continue;
    }
    const bool end_tag = pos + 1 < page.size() && page[pos + 1] == '/';
    const size_t name_at = pos + (end_tag ? 2 : 1);
    if (name_at >= page.size() || !IsAlpha(page[name_at])) {
      tree.Text("<");  // a "<" that starts no tag is text
      // Moves past the bracket alone, so the characters after it are scanned again as ordinary
      // text.
      ++pos;
      continue;
    }
    pos = name_at;
    std::string name;
    std::vector<std::pair<std::string, std::string>> attributes;
    ReadTag(page, pos, name, attributes);
    if (end_tag) {
      tree.End(name);
      continue;
    }
    if (name == "script" || name == "style" || name == "title" || name == "textarea" || name == "xmp") {
      // Their content is not markup.
      const size_t end = FindEndTag(page, pos, name);
      const std::string_view raw = page.substr(pos, end - pos);
      if (name == "title" && doc.title.empty()) doc.title = CollapseSpaces(DecodeEntities(raw));
      // Both become a pre element, so their line breaks survive and a line end at the very start
      // is dropped. Entities are decoded for textarea but not for xmp; script and style content is
      // discarded.
      if (name == "textarea" || name == "xmp") {
        tree.Start("pre", {});
        tree.Text(name == "xmp" ? std::string(raw) : DecodeEntities(raw));
        tree.End("pre");
      }
      // When the end tag is missing, end is the page size, find gives npos, and parsing finishes
      // here.
      const size_t close = page.find('>', end);
      pos = close == std::string_view::npos ? page.size() : close + 1;
      continue;
    }
    tree.Start(std::move(name), std::move(attributes));
  }
  return doc;
}

}  // namespace setup::html
