#include "html/html_layout.hpp"

#include <gtest/gtest.h>

#include "html_pages.hpp"

namespace setup::html {
namespace {

using testing::FixedMeasurer;

struct Laid {
  PageLayout page;
};

PageLayout Lay(const std::string& html, int width, ImageSizer images = nullptr) {
  FixedMeasurer measurer;
  if (!images) images = [](const std::string&) { return std::nullopt; };
  LayoutOptions options;
  options.margin_x = 10;
  options.margin_y = 5;
  return LayoutHtml(ParseHtml(html), width, measurer, images, options);
}

// The boxes as "kind x,y wxh text" lines, for comparing whole pages.
std::string Describe(const PageLayout& page) {
  std::string out;
  for (const Box& b : page.boxes) {
    static const char* kinds[] = {"text", "image", "rule", "bullet", "fill", "frame"};
    out += std::string(kinds[static_cast<int>(b.kind)]) + " " + std::to_string(b.x) + "," + std::to_string(b.y) + " " +
           std::to_string(b.width) + "x" + std::to_string(b.height);
    if (!b.text.empty()) out += " " + b.text;
    if (b.link >= 0) out += " link" + std::to_string(b.link);
    out += "\n";
  }
  return out;
}

TEST(HtmlLayout, WrapsWordsIntoLinesWithinTheWidth) {
  // Width 100 leaves 80 between the margins: "aaaa bbbb cc" is 24+6+24+6+12 = 72 pixels.
  const PageLayout page = Lay("aaaa   bbbb\ncc dddddd eeee", 100);
  EXPECT_EQ(Describe(page),
            "text 10,5 72x15 aaaa bbbb cc\n"
            "text 10,20 66x15 dddddd eeee\n");
  EXPECT_EQ(page.height, 5 + 30 + 5);
}

TEST(HtmlLayout, ParagraphsHeadingsAndBreaksStackDownThePage) {
  const PageLayout page = Lay("<h1>Title</h1><p>one<br>two</p><p align=right>r</p>", 200);
  // h1 is 24 points bold: 13 pixels a character, 30 high; its gap is two thirds of that.
  EXPECT_EQ(Describe(page),
            "text 10,5 65x30 Title\n"
            "text 10,55 18x15 one\n"
            "text 10,70 18x15 two\n"
            "text 184,100 6x15 r\n");
}

TEST(HtmlLayout, CentresAndKeepsStylesApartInRuns) {
  const PageLayout page = Lay("<center>ab <b>cd</b> ef</center>", 100);
  // 12 + 6 + 14 + 6 + 12 = 50 pixels, centred in 80: starts at 10 + 15.
  EXPECT_EQ(Describe(page),
            "text 25,5 12x15 ab\n"
            "text 43,5 14x15 cd\n"
            "text 63,5 12x15 ef\n");
  EXPECT_TRUE(page.fonts[static_cast<size_t>(page.boxes[1].font)].bold);
}

TEST(HtmlLayout, LinksHaveOneAreaPerLineRun) {
  const PageLayout page = Lay("go <a href=\"setup.exe /q\">run the tool now</a> ok", 100);
  ASSERT_EQ(page.links.size(), 1u);
  EXPECT_EQ(page.links[0].href, "setup.exe /q");
  // "go run the tool" fills 90 > 80: "go run the" on the first line, "tool now ok" on the next.
  ASSERT_EQ(page.links[0].areas.size(), 2u);
  const LinkArea a = page.links[0].areas[0], b = page.links[0].areas[1];
  EXPECT_EQ((std::vector<int>{a.x, a.y, a.width, a.height}), (std::vector<int>{28, 5, 42, 15}));
  EXPECT_EQ((std::vector<int>{b.x, b.y, b.width, b.height}), (std::vector<int>{10, 20, 48, 15}));
  EXPECT_EQ(page.LinkAt(30, 10), 0);
  EXPECT_EQ(page.LinkAt(15, 10), -1);  // "go"
  EXPECT_EQ(page.LinkAt(62, 25), -1);  // the space before "ok"
  const Box& link_text = page.boxes[1];
  EXPECT_EQ(link_text.color, 0x0000FFu);
  EXPECT_TRUE(page.fonts[static_cast<size_t>(link_text.font)].underline);
}

TEST(HtmlLayout, ImagesTakeTheirSizeAndSitOnTheBaseline) {
  auto sizes = [](const std::string& src) -> std::optional<Size> {
    if (src == "logo.bmp") return Size{40, 30};
    return std::nullopt;
  };
  const PageLayout page = Lay("<a href=x.htm><img src=logo.bmp></a> t <img src=logo.bmp width=20>"
                              "<img src=missing.gif>",
                              300, sizes);
  EXPECT_EQ(Describe(page),
            "image 10,5 40x30 logo.bmp link0\n"
            "text 56,23 6x15 t\n"
            "image 68,20 20x15 logo.bmp\n"
            "image 88,15 20x20 missing.gif\n");
  EXPECT_EQ(page.LinkAt(20, 20), 0);
}

TEST(HtmlLayout, ListsIndentAndMarkTheirItems) {
  const PageLayout page = Lay("<ul><li>one<li>two</ul><ol start=3><li>x</ol>", 200);
  // Items start 40 pixels in; bullets sit left of them at mid-height of the text, numbers
  // end 6 pixels before them. The gap after the list comes before the next one.
  EXPECT_EQ(Describe(page),
            "bullet 38,10 4x4\n"
            "text 50,5 18x15 one\n"
            "bullet 38,25 4x4\n"
            "text 50,20 18x15 two\n"
            "text 32,50 12x15 3.\n"
            "text 50,50 6x15 x\n");
}

TEST(HtmlLayout, TablesShareTheWidthOutByTheirContent) {
  const PageLayout page = Lay("<table border=1 cellpadding=2 cellspacing=0 bgcolor=silver>"
                              "<tr><th>Name</th><td>A long description here</td></tr>"
                              "<tr><td bgcolor=#ffffff>x</td><td align=right>y</td></tr></table>",
                              200);
  // Both columns get their widest content (bold "Name" 28, the description 138) as they fit
  // in 180 with the borders and padding (2 x 1 + 2 x (2 x 2 + 2 x 1)). Fills come before the
  // frames and the text they lie under; th is centred and bold, td align=right ends at the
  // padding.
  EXPECT_EQ(Describe(page),
            "fill 10,5 180x44\n"
            "frame 10,5 180x44\n"
            "frame 11,6 34x21\n"
            "text 14,9 28x15 Name\n"
            "frame 45,6 144x21\n"
            "text 48,9 138x15 A long description here\n"
            "fill 11,27 34x21\n"
            "frame 11,27 34x21\n"
            "text 14,30 6x15 x\n"
            "frame 45,27 144x21\n"
            "text 180,30 6x15 y\n");
  // Narrower than the widest words: each column gets its widest word, the description wraps
  // and the shorter cell sits in the middle of its row (no border, padding 1, spacing 2).
  const PageLayout narrow = Lay("<table><tr><td>Name</td><td>A long description here</td></tr></table>", 100);
  EXPECT_EQ(Describe(narrow),
            "text 13,23 24x15 Name\n"
            "text 41,8 36x15 A long\n"
            "text 41,23 66x15 description\n"
            "text 41,38 24x15 here\n");
}

TEST(HtmlLayout, RulesAndBrokenPagesNeverFail) {
  const PageLayout page = Lay("a<hr width=50%>b", 120);
  EXPECT_EQ(Describe(page),
            "text 10,5 6x15 a\n"
            "rule 35,27 50x2\n"
            "text 10,36 6x15 b\n");
  EXPECT_TRUE(page.boxes[1].shaded);

  // Tables nested deeper than the layout follows still show their text; cells spanning
  // more columns than exist, rows of different lengths and stray content do not fail.
  std::string nested;
  for (int i = 0; i < 12; ++i) nested += "<table border=2><tr><td colspan=9>level" + std::to_string(i);
  nested += "<tr><td>a<td>b<td>c</table>stray<td colspan=0>d";
  const PageLayout deep = Lay(nested, 300);
  std::string texts;
  for (const Box& b : deep.boxes)
    if (b.kind == Box::Kind::Text) texts += b.text + " ";
  for (int i = 0; i < 12; ++i) EXPECT_NE(texts.find("level" + std::to_string(i) + " "), std::string::npos) << i;
  EXPECT_GT(deep.height, 12 * 15);
}

// Nested layout tables must not multiply the work: every cell's content is measured a fixed
// number of times per layout, however deep it lies, so the measurer (a GDI call each in the
// viewer) is asked a few times per word at every nesting level.
TEST(HtmlLayout, MeasuresAFewTimesPerWordAtEveryNesting) {
  constexpr size_t kCallsPerWord = 8;
  std::vector<std::pair<std::string, std::string>> pages;
  for (int levels = 0; levels <= 12; ++levels)
    pages.emplace_back(std::to_string(levels) + " nested tables", testing::NestedTablesPage(levels, 600));
  pages.emplace_back("news page", testing::NewsPage(40));
  pages.emplace_back("manual page", testing::ManualPage(12));
  for (const auto& [name, text] : pages) {
    const HtmlDocument doc = ParseHtml(text);
    const size_t words = testing::CountWords(doc);
    FixedMeasurer measurer;
    const PageLayout page = LayoutHtml(doc, 640, measurer, [](const std::string&) { return std::nullopt; });
    EXPECT_GT(page.boxes.size(), 0u) << name;
    EXPECT_LE(measurer.calls, kCallsPerWord * words) << name << ": " << measurer.calls << " calls for " << words << " words";
  }
}

}  // namespace
}  // namespace setup::html
