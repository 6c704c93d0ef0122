/*
 * Runs small pages, attribute values and links through the HTML parser and its link helpers and
 * compares the results with plain values. Shape writes a parsed body as one line, so that a whole
 * tree is checked by one string comparison. The cases cover what a page says about itself, the
 * repair of loose markup, entities, colours and refresh requests, the limits on depth and node
 * count, and the paths that links lead to.
 */
#include "html/html_document.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "html/html_links.hpp"

namespace setup::html {
namespace {

// The tree as one line: elements as tag(children), texts quoted.
std::string Shape(const HtmlNode& node, bool root = true) {
  // The root is printed as a list of children whatever IsText says of it. The body's tag is empty,
  // so the expected shapes begin with a bare parenthesis.
  if (!root && node.IsText()) return "\"" + node.text + "\"";
  std::string out = node.tag + "(";
  for (size_t i = 0; i < node.children.size(); ++i) out += (i ? " " : "") + Shape(*node.children[i], false);
  return out + ")";
}

TEST(HtmlDocument, TakesTitleRefreshAndBodyColours) {
  // Names count in either letter case, and values may stand in double quotes, single quotes or
  // none. White space in the title is trimmed and runs of it become one space. Each digit of a
  // short colour is doubled, so #c00 is CC0000.
  const HtmlDocument doc = ParseHtml(
      "<html><head><title>  Welcome\n to   Setup </title>"
      "<META HTTP-EQUIV=\"Refresh\" CONTENT=\"3; URL=page2.htm\">"
      "<meta http-equiv=refresh content=\"9;url=other.htm\"></head>"
      "<body bgcolor=\"#FFFFE0\" text=navy link='#c00'><p>Hi</p></body></html>");
  EXPECT_EQ(doc.title, "Welcome to Setup");
  ASSERT_TRUE(doc.refresh);
  EXPECT_EQ(doc.refresh->delay, 3);
  EXPECT_EQ(doc.refresh->url, "page2.htm");  // the first request counts
  EXPECT_EQ(doc.background, 0xFFFFE0u);
  EXPECT_EQ(doc.text, 0x000080u);
  EXPECT_EQ(doc.link, 0xCC0000u);
  EXPECT_EQ(Shape(doc.body), "(p(\"Hi\"))");
}

// Where an end tag is ignored, its element stays open: the </b> inside the cell closes nothing, so
// the "z" after the table is still a child of the b. A stray </i> vanishes without splitting the
// text around it, while </br> counts as a line break. An unclosed quote takes in the rest of the
// page, which leaves the link without children.
TEST(HtmlDocument, BuildsTreesFromLooseMarkup) {
  const struct {
    const char* page;
    const char* shape;
  } cases[] = {
      // Paragraphs and list items end where the next begins.
      {"<p>one<p>two", "(p(\"one\") p(\"two\"))"},
      {"<ul><li>a<li>b</ul>after", "(ul(li(\"a\") li(\"b\")) \"after\")"},
      {"<p>text<ul><li>x</ul>", "(p(\"text\") ul(li(\"x\")))"},
      // Cells and rows end each other; a cell outside a row gets one.
      {"<table><tr><td>1<td>2<tr><td>3</table>", "(table(tr(td(\"1\") td(\"2\")) tr(td(\"3\"))))"},
      {"<table><td>x</table>", "(table(tr(td(\"x\"))))"},
      // An inline end tag does not reach out of a cell.
      {"<b><table><tr><td>x</b>y</td></tr></table>z", "(b(table(tr(td(\"xy\"))) \"z\"))"},
      // Unknown tags keep their text; scripts, styles and comments are not shown.
      {"<blink>on</blink><script>if (a<b) x();</script><style>p{}</style><!-- note -->off",
       "(blink(\"on\") \"off\")"},
      // Stray end tags, a lone "<" and void elements.
      {"a</i> < b<br>c<img src=x.gif>d</br>", "(\"a < b\" br() \"c\" img() \"d\" br())"},
      // A line end right after <pre> is not part of it.
      {"<pre>\n  x\n</pre>", "(pre(\"  x\n\"))"},
      // Unclosed quotes and tags at the end of the text.
      {"<a href=\"x.htm>never closed", "(a())"},
      {"text<b", "(\"text\" b())"},
  };
  for (const auto& c : cases) EXPECT_EQ(Shape(ParseHtml(c.page).body), c.shape) << c.page;
}

// Decoded characters are single bytes, so &nbsp; is A0, and a number that does not fit, such as
// 1234, or zero becomes "?". A numeric entity may lack its semicolon, but a named one without it
// stays as written.
TEST(HtmlDocument, DecodesEntitiesInTextAndAttributes) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"a &amp; b &lt;c&gt; &quot;d&quot;", "a & b <c> \"d\""},
      {"x&nbsp;y", "x\xA0y"},
      {"&#65;&#x42;&#67", "ABC"},
      {"&#1234; &#0;", "? ?"},
      {"&copy; &unknown; & alone &amp", "\xA9 &unknown; & alone &amp"},
  };
  for (const auto& c : cases) EXPECT_EQ(DecodeEntities(c.in), c.out) << c.in;
  const HtmlDocument doc = ParseHtml("<a href=\"a&amp;b.htm\">x</a>");
  EXPECT_EQ(doc.body.children[0]->Attribute("href"), "a&b.htm");
}

TEST(HtmlDocument, ReadsColoursAndRefreshContents) {
  EXPECT_EQ(ParseColor("#00ff80"), 0x00FF80u);
  EXPECT_EQ(ParseColor("C0C0C0"), 0xC0C0C0u);
  EXPECT_EQ(ParseColor("#f0a"), 0xFF00AAu);
  EXPECT_EQ(ParseColor("Maroon"), 0x800000u);
  EXPECT_EQ(ParseColor("#12345"), std::nullopt);
  EXPECT_EQ(ParseColor("nocolour"), std::nullopt);

  // The delay ends at the first character that is not a digit, so 1.5 seconds count as 1. Either a
  // semicolon or a comma may come before the address, whose quotes are removed.
  const struct {
    const char* content;
    int delay;
    const char* url;
  } cases[] = {
      {"5; URL=next.htm", 5, "next.htm"}, {"0;url='a b.htm'", 0, "a b.htm"}, {" 10 ", 10, ""},
      {"2,URL=\"x.htm\"", 2, "x.htm"},    {"1.5; url = y.htm", 1, "y.htm"},
  };
  for (const auto& c : cases) {
    auto r = ParseRefreshContent(c.content);
    ASSERT_TRUE(r) << c.content;
    EXPECT_EQ(r->delay, c.delay) << c.content;
    EXPECT_EQ(r->url, c.url) << c.content;
  }
  // Without a number in front there is no refresh at all, not one with delay 0.
  EXPECT_FALSE(ParseRefreshContent("soon"));
}

TEST(HtmlDocument, StaysWithinItsLimitsOnHostileInput) {
  std::string deep;
  // This opens 200000 elements and closes none. The parser has to stop nesting long before that,
  // and still return a document.
  for (int i = 0; i < 100000; ++i) deep += "<div><b>";
  const HtmlDocument doc = ParseHtml(deep + "end");
  size_t depth = 0;
  // Follows the last child at each level in a loop and counts the steps below the body.
  for (const HtmlNode* n = &doc.body; !n->children.empty(); n = n->children.back().get()) ++depth;
  EXPECT_LE(depth, kMaxDepth + 1);

  std::string many;
  for (int i = 0; i < 50000; ++i) many += "<br>";
  size_t count = ParseHtml(many).body.children.size();
  // The surplus elements are dropped and the page still parses. The count is exact, so the body
  // itself is not part of the limit.
  EXPECT_EQ(count, kMaxNodes);
}

TEST(HtmlLinks, ExpandsLinksRelativeToThePage) {
  const struct {
    const char* page;
    const char* link;
    const char* path;
  } cases[] = {
      {"C:\\T\\orv1\\index.htm", "page2.htm", "C:\\T\\orv1\\page2.htm"},
      {"C:\\T\\orv1\\index.htm", "sub/tool.exe", "C:\\T\\orv1\\sub\\tool.exe"},
      {"C:\\T\\orv1\\index.htm", "../up.htm#part", "C:\\T\\up.htm"},
      {"C:\\T\\orv1\\index.htm", "./a%20b.htm?x=1", "C:\\T\\orv1\\a b.htm"},
      {"C:\\T\\orv1\\index.htm", "\\root.htm", "C:\\root.htm"},
      {"C:\\T\\orv1\\index.htm", "D:\\other\\x.htm", "D:\\other\\x.htm"},
      {"C:\\T\\orv1\\index.htm", "file:///D|/dir/x.htm", "D:\\dir\\x.htm"},
      {"C:\\T\\orv1\\index.htm", "file://local.htm", "C:\\T\\orv1\\local.htm"},
      {"C:\\T\\orv1\\index.htm", "\\\\server\\share\\x.htm", "\\\\server\\share\\x.htm"},
      {"", "page.htm", "page.htm"},
  };
  for (const auto& c : cases) EXPECT_EQ(ExpandLink(c.page, c.link), c.path) << c.link;

  // Only links that lead to a file give a path. Another scheme, or a fragment alone, gives
  // nothing.
  EXPECT_EQ(FollowableLink("C:\\p\\i.htm", "x.htm"), "C:\\p\\x.htm");
  EXPECT_EQ(FollowableLink("C:\\p\\i.htm", "FILE:x.htm"), "C:\\p\\x.htm");
  EXPECT_EQ(FollowableLink("C:\\p\\i.htm", "https://example.invalid/"), std::nullopt);
  EXPECT_EQ(FollowableLink("C:\\p\\i.htm", "#top"), std::nullopt);
  EXPECT_TRUE(HasUrlScheme("http://x"));
  // A single letter before the colon is a drive, not a scheme.
  EXPECT_FALSE(HasUrlScheme("C:\\x"));
}

}  // namespace
}  // namespace setup::html
