// The layout's output, pinned: a digest of every box, font and link area of the layouts of a
// fixed set of generated pages (tables nested 0 to 12 deep, pages built like documentation
// sites, a few hundred random pages of every element the layout knows), and of the
// documentation pages of a Debian machine, known by their content. Work on the layout's cost
// must not move a single box or break a line elsewhere. A change meant to alter the layout
// records the digests again and says why:
//   SETUP_HTML_DIGESTS_RECORD=1 build/host/tests/unit_tests --gtest_filter='HtmlLayoutDigest*'
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "html/html_layout.hpp"
#include "html_pages.hpp"

namespace setup::html {
namespace {

using testing::PageRandom;
using testing::PageWords;
namespace fs = std::filesystem;

// The records lie in the source tree, so a recording run rewrites files beside this test. This
// path must stay above the two built from it, because they are initialized in the order written.
const fs::path kDigestDir = fs::path(SOURCE_DIR) / "tests/unit/html";
const fs::path kGeneratedDigests = kDigestDir / "layout_digests.txt";
const fs::path kRealPageDigests = kDigestDir / "real_page_digests.txt";
const fs::path kRealPageRoot = "/usr/share/doc";

// Only the presence of the variable counts: setting it to 0 or to nothing records as well.
bool Recording() { return std::getenv("SETUP_HTML_DIGESTS_RECORD") != nullptr; }

// Widths vary per character and font, so that a box moved by a pixel shows.
class ProportionalMeasurer : public TextMeasurer {
 public:
  FontMetrics Metrics(const FontSpec& font) override {
    return {font.points + (font.bold ? 1 : 0), font.points / 4 + (font.italic ? 1 : 0)};
  }
  // With 10 points, an "A" (65) has unit 5 + 65 % 9 = 7 and is 10 * 7 / 20 = 3 wide, while a fixed
  // font gives 6 for every character. The sum depends on the arguments alone, so no installed font
  // can change a digest.
  int TextWidth(const FontSpec& font, std::string_view text) override {
    int width = 0;
    for (char c : text) {
      // The cast keeps bytes above 127 from giving a negative remainder.
      const int unit = font.fixed ? 12 : 5 + static_cast<unsigned char>(c) % 9;
      width += font.points * unit / 20 + (font.bold ? 1 : 0);
    }
    // Added once per call, even for an empty text, so a changed face name or a text measured in
    // other pieces can show too.
    return width + static_cast<int>(font.face.size() % 3);
  }
};

class Fnv {
 public:
  void Add(std::string_view text) {
    for (char c : text) hash_ = (hash_ ^ static_cast<unsigned char>(c)) * 0x100000001B3ull;
    // Without this step "ab" followed by "c" would hash like "a" followed by "bc".
    hash_ = (hash_ ^ 0xFF) * 0x100000001B3ull;  // a field's end
  }
  // Numbers go in as decimal text, so the size and byte order of an integer type do not matter.
  void Add(long long value) { Add(std::to_string(value)); }
  std::string Hex() const {
    static const char* digits = "0123456789abcdef";
    std::string out(16, '0');
    // Takes four bits at a time from the top: the shift is 60 for the first digit and 0 for the
    // last. Leading zeros are kept, so the result has 16 digits, which the image sizes and the
    // record files can count on.
    for (int i = 0; i < 16; ++i) out[static_cast<size_t>(i)] = digits[(hash_ >> (60 - 4 * i)) & 15];
    return out;
  }

 private:
  uint64_t hash_ = 0xCBF29CE484222325ull;
};

// The hash depends on the order of the fields. Adding, dropping or moving one changes the digests
// of all pages, even when the layout is the same, and calls for a new recording.
void AddLayout(Fnv& fnv, const PageLayout& page) {
  fnv.Add(page.width);
  fnv.Add(page.height);
  fnv.Add(page.background);
  fnv.Add(page.text);
  for (const Box& b : page.boxes) {
    for (long long v : {static_cast<long long>(b.kind), static_cast<long long>(b.x), static_cast<long long>(b.y),
                        static_cast<long long>(b.width), static_cast<long long>(b.height),
                        static_cast<long long>(b.font), static_cast<long long>(b.baseline),
                        static_cast<long long>(b.color), static_cast<long long>(b.link),
                        static_cast<long long>(b.shaded), static_cast<long long>(b.level)})
      fnv.Add(v);
    fnv.Add(b.text);
  }
  for (const FontSpec& f : page.fonts) {
    fnv.Add(f.face);
    fnv.Add(f.points);
    // Each flag has its own bit, so different styles give different numbers: bold and italic make
    // 3, underline alone 4.
    fnv.Add(f.bold * 1 + f.italic * 2 + f.underline * 4 + f.fixed * 8);
  }
  for (const PageLink& link : page.links) {
    fnv.Add(link.href);
    for (const LinkArea& a : link.areas)
      for (int v : {a.x, a.y, a.width, a.height}) fnv.Add(v);
  }
}

// One digest for a page's layouts at each of `widths`.
std::string Digest(std::string_view text, std::initializer_list<int> widths) {
  // The page is parsed once and one hash runs through all widths in the order given. A changed
  // digest therefore does not tell which width is affected.
  const HtmlDocument doc = ParseHtml(text);
  // Sizes come from a hash of the image's name, so no picture is needed and the same name has the
  // same size each time. Were the first four digits 0123, a would be 291 and the width 8 + 291 %
  // 90 = 29.
  const ImageSizer images = [](const std::string& src) -> std::optional<Size> {
    Fnv fnv;
    fnv.Add(src);
    const std::string hex = fnv.Hex();
    const int a = std::stoi(hex.substr(0, 4), nullptr, 16), b = std::stoi(hex.substr(4, 4), nullptr, 16);
    // About one name in five has no known size, so that the layout's handling of missing images is
    // covered.
    if (a % 5 == 0) return std::nullopt;
    return Size{8 + a % 90, 8 + b % 60};
  };
  Fnv fnv;
  for (int width : widths) {
    ProportionalMeasurer measurer;
    AddLayout(fnv, LayoutHtml(doc, width, measurer, images));
  }
  return fnv.Hex();
}

// Random pages of every element and attribute the layout reads, tables nested up to six deep
// (deeper than the layout follows), closing tags left out now and then as pages do.
class RandomPage {
 public:
  // Everything on the page comes from one sequence of random numbers. One draw more or less
  // anywhere in this class shifts all that follow, which changes the pages and so their digests.
  explicit RandomPage(uint64_t seed) : random_(seed) {}

  std::string Write() {
    out_ = "<html><head><title>random</title></head><body";
    if (random_.Chance(30)) out_ += " bgcolor=\"#f0f0e0\" text=navy link=#993300";
    out_ += ">";
    // Between 40 and 299 pieces. Each block and each inline element uses up one, which bounds the
    // page however the nesting turns out.
    budget_ = 40 + random_.Below(260);
    Blocks(0);
    return out_ + "</body></html>";
  }

 private:
  static std::string Pick(PageRandom& random, std::initializer_list<const char*> items) {
    return *(items.begin() + static_cast<long>(random.Below(items.size())));
  }
  std::string Length(size_t most) {
    const size_t n = random_.Below(most + 1);
    // A percentage is folded into 0 to 100: 250 is written as "48%" or, more often, as "250".
    return random_.Chance(35) ? std::to_string(n % 101) + "%" : std::to_string(n);
  }
  void Words() {
    // The spaces at both ends are left to chance, so neighbouring pieces sometimes join into one
    // word across a tag.
    if (random_.Chance(70)) out_ += ' ';
    out_ += PageWords(1 + random_.Below(12), random_.Next());
    if (random_.Chance(10)) out_ += Pick(random_, {" &amp; ", "&nbsp;", " &lt;tag&gt; ", "\n\t", "&#65;&#x42;"});
    if (random_.Chance(60)) out_ += ' ';
  }
  void Inline(int depth) {
    // With the budget spent nothing is written, so an element opened just before may stay empty.
    if (budget_ == 0) return;
    --budget_;
    // Past depth 6 only words are written, which ends the recursion. The depth continues from the
    // enclosing block, so deeply nested blocks hold plain words.
    const size_t kind = depth > 6 ? 0 : random_.Below(14);
    // Writes one to three pieces inside the element and leaves out about one end tag in ten.
    auto wrap = [&](const std::string& open, const std::string& tag) {
      out_ += open;
      for (size_t i = 0, n = 1 + random_.Below(3); i < n; ++i) Inline(depth + 1);
      if (random_.Chance(90)) out_ += "</" + tag + ">";
    };
    switch (kind) {
      case 1: wrap("<b>", "b"); break;
      case 2: wrap("<i>", "i"); break;
      case 3: wrap("<u>", "u"); break;
      case 4: wrap("<tt>", "tt"); break;
      // The start and end tags are drawn separately, so a <big> may meet a </small>.
      case 5: wrap(random_.Chance(50) ? "<big>" : "<small>", random_.Chance(50) ? "big" : "small"); break;
      case 6:
        // Among the values are some that mean nothing, such as size "x" and colour "nope", so that
        // the handling of bad attributes is pinned too.
        wrap("<font" + (random_.Chance(50) ? " size=" + Pick(random_, {"1", "2", "4", "7", "+1", "-1", "+3", "x"}) : "") +
                 (random_.Chance(40) ? " color=" + Pick(random_, {"red", "#008000", "#abc", "nope"}) : "") +
                 (random_.Chance(30) ? " face=\"" + Pick(random_, {"Arial, Helvetica", " Verdana", "Courier"}) + "\"" : "") +
                 ">",
             "font");
        break;
      case 7: wrap("<a href=\"link" + std::to_string(random_.Below(20)) + ".htm\">", "a"); break;
      case 8: {
        out_ += "<img src=\"pic" + std::to_string(random_.Below(30)) + ".gif\"";
        if (random_.Chance(40)) out_ += " width=" + Length(120);
        if (random_.Chance(40)) out_ += " height=" + Length(80);
        out_ += ">";
        break;
      }
      case 9: out_ += "<br>"; break;
      case 10: wrap("<code>", "code"); break;
      case 11: out_ += "<script>document.write('x y z')</script>"; break;
      default: Words(); break;
    }
  }
  void Blocks(int depth) {
    // The number of blocks is drawn once, up to 12 at the top and up to 4 further in. The budget
    // is tested before each block, because Block subtracts from it without looking and the
    // unsigned count would wrap at zero.
    for (size_t i = 0, n = 1 + random_.Below(depth == 0 ? 12 : 4); i < n && budget_ > 0; ++i) Block(depth);
  }
  void Block(int depth) {
    --budget_;
    const std::string align = random_.Chance(25) ? " align=" + Pick(random_, {"center", "right", "left", "middle", "junk"}) : "";
    // Past depth 14 only inline content is left, so the nesting of blocks ends even with budget to
    // spare.
    switch (depth > 14 ? 0 : random_.Below(16)) {
      case 0:
      case 1:
      case 2:
        for (size_t i = 0, n = 1 + random_.Below(5); i < n; ++i) Inline(depth);
        break;
      case 3:
        out_ += "<p" + align + ">";
        for (size_t i = 0, n = 1 + random_.Below(6); i < n; ++i) Inline(depth);
        if (random_.Chance(70)) out_ += "</p>";
        break;
      case 4:
        out_ += random_.Chance(50) ? "<div" + align + ">" : "<center>";
        Blocks(depth + 1);
        // Drawn apart from the start tag, so a <div> can be followed by </center>.
        out_ += random_.Chance(50) ? "</div>" : "</center>";
        break;
      case 5: {
        const std::string h = "h" + std::to_string(1 + random_.Below(6));
        out_ += "<" + h + align + ">";
        Inline(depth);
        out_ += "</" + h + ">";
        break;
      }
      case 6:
        out_ += "<blockquote>";
        Blocks(depth + 1);
        out_ += "</blockquote>";
        break;
      case 7:
        // Holds the white space that matters in preformatted text: tabs, both kinds of line end,
        // an empty line and leading spaces.
        out_ += "<pre>" + PageWords(3, random_.Next()) + "\n\t" + PageWords(2, random_.Next()) + "\tend\r\n\n  x</pre>";
        break;
      case 8:
      case 9: {
        // Naming "ol" twice doubles its chance, since the start attribute is tried on it alone.
        const std::string tag = Pick(random_, {"ul", "ol", "ol", "dir"});
        out_ += "<" + tag + (tag == "ol" && random_.Chance(40) ? " start=" + std::to_string(random_.Below(9)) : "") + ">";
        // A list may have no items. The items have no end tags, so each one ends where the next
        // item or the end of the list comes.
        for (size_t i = 0, n = random_.Below(5); i < n; ++i) {
          out_ += "<li>";
          if (random_.Chance(30)) Blocks(depth + 1);
          else Inline(depth);
        }
        out_ += "</" + tag + ">";
        break;
      }
      case 10:
        out_ += "<dl><dt>";
        Inline(depth);
        out_ += "<dd>";
        Blocks(depth + 1);
        out_ += "</dl>";
        break;
      case 11:
        out_ += "<hr" + align + (random_.Chance(50) ? " width=" + Length(300) : "") +
                (random_.Chance(30) ? " size=" + std::to_string(random_.Below(8)) : "") +
                (random_.Chance(30) ? " noshade" : "") + (random_.Chance(20) ? " color=green" : "") + ">";
        break;
      case 12:
        // This item can appear with no list around it.
        out_ += "<li>";
        Inline(depth);
        break;
      default:
        // At the limit the block writes nothing, though it has used its share of the budget.
        if (tables_ < 6) Table(depth);
        break;
    }
  }
  void Table(int depth) {
    // Counts the tables open at this moment and is lowered again at the end, so it limits nesting
    // and not the number of tables on a page.
    ++tables_;
    out_ += "<table";
    if (random_.Chance(40)) out_ += " border=" + Pick(random_, {"0", "1", "3", "", "x"});
    if (random_.Chance(40)) out_ += " cellpadding=" + std::to_string(random_.Below(8));
    if (random_.Chance(40)) out_ += " cellspacing=" + std::to_string(random_.Below(5));
    if (random_.Chance(50)) out_ += " width=" + Length(700);
    if (random_.Chance(30)) out_ += " align=" + Pick(random_, {"center", "right", "left"});
    if (random_.Chance(30)) out_ += " bgcolor=" + Pick(random_, {"#ffffcc", "silver", "bad"});
    out_ += ">";
    if (random_.Chance(15)) out_ += "<caption>" + PageWords(3, random_.Next()) + "</caption>";
    const bool body = random_.Chance(30);
    if (body) out_ += "<tbody>";
    for (size_t r = 0, rows = 1 + random_.Below(4); r < rows && budget_ > 0; ++r) {
      out_ += "<tr";
      if (random_.Chance(20)) out_ += " bgcolor=#e0e0ff";
      if (random_.Chance(20)) out_ += " valign=" + Pick(random_, {"top", "bottom", "middle"});
      if (random_.Chance(15)) out_ += " align=" + Pick(random_, {"center", "right"});
      out_ += ">";
      for (size_t c = 0, cells = 1 + random_.Below(4); c < cells && budget_ > 0; ++c) {
        const bool head = random_.Chance(15);
        out_ += head ? "<th" : "<td";
        // The span can be 0, a value the layout has to cope with as well.
        if (random_.Chance(15)) out_ += " colspan=" + std::to_string(random_.Below(4));
        if (random_.Chance(25)) out_ += " width=" + Length(300);
        if (random_.Chance(20)) out_ += " valign=" + Pick(random_, {"top", "bottom", "center"});
        if (random_.Chance(20)) out_ += " align=" + Pick(random_, {"center", "right"});
        if (random_.Chance(15)) out_ += " bgcolor=#ccffcc";
        out_ += ">";
        // A cell takes any block, tables included; this is how tables come to be nested.
        Blocks(depth + 1);
        if (random_.Chance(80)) out_ += head ? "</th>" : "</td>";
      }
      // Text directly in a row, outside its cells.
      if (random_.Chance(10)) out_ += "stray text";
      if (random_.Chance(80)) out_ += "</tr>";
    }
    if (body) out_ += "</tbody>";
    out_ += "</table>";
    --tables_;
  }

  PageRandom random_;
  std::string out_;
  size_t budget_ = 0;
  int tables_ = 0;
};

// The generated set: name and page text.
std::vector<std::pair<std::string, std::string>> GeneratedPages() {
  // Thirteen nested pages, three built like sites and 300 random ones make 316. The names are the
  // keys in the record file, so they must be unique and free of spaces.
  std::vector<std::pair<std::string, std::string>> pages;
  for (int levels = 0; levels <= 12; ++levels)
    pages.emplace_back("nested-" + std::to_string(levels), testing::NestedTablesPage(levels, 150));
  pages.emplace_back("news", testing::NewsPage(12));
  pages.emplace_back("manual", testing::ManualPage(7));
  pages.emplace_back("welcome", testing::WelcomePage());
  for (uint64_t seed = 0; seed < 300; ++seed) pages.emplace_back("random-" + std::to_string(seed), RandomPage(seed).Write());
  return pages;
}

// "key digest ..." lines; a key's first digest.
std::map<std::string, std::string> ReadDigests(const fs::path& file) {
  std::map<std::string, std::string> digests;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string key, digest;
    // Passes over empty lines, the "#" header and lines with fewer than two fields. Anything after
    // the second field is ignored, which leaves room for the path in the real pages' records. A
    // file that cannot be opened gives an empty map.
    if (line.empty() || line[0] == '#' || !(fields >> key >> digest)) continue;
    // A page found at several paths is recorded once for each, under the same key; the first line
    // is the one kept.
    digests.emplace(key, digest);
  }
  return digests;
}

void Write(const fs::path& file, const std::string& header, const std::string& lines) {
  // Replaces the whole file. Binary mode keeps the line ends as written on every platform.
  std::ofstream out(file, std::ios::binary);
  out << header << lines;
}

TEST(HtmlLayoutDigest, GeneratedPagesLayOutAsRecorded) {
  const auto pages = GeneratedPages();
  std::string lines;
  std::vector<std::string> digests;
  for (const auto& [name, text] : pages) {
    // Digests are stored in the order of the pages, so that the comparison below can use the same
    // index for both.
    digests.push_back(Digest(text, {0, 90, 300, 640, 1200}));
    lines += name + " " + digests.back() + "\n";
  }
  if (Recording()) {
    Write(kGeneratedDigests,
          "# Digests of the layouts of html_layout_digest_test.cpp's generated pages at widths 0, 90, 300,\n"
          "# 640 and 1200: page name, digest.\n",
          lines);
    // Skipping leaves the test here, so a recording run is not reported as a passed comparison.
    GTEST_SKIP() << "recorded " << pages.size() << " digests in " << kGeneratedDigests;
  }
  const auto recorded = ReadDigests(kGeneratedDigests);
  // Stops at once when the record file is missing or when pages were added or removed without
  // recording again.
  ASSERT_EQ(recorded.size(), pages.size()) << kGeneratedDigests;
  for (size_t i = 0; i < pages.size(); ++i) {
    auto it = recorded.find(pages[i].first);
    ASSERT_NE(it, recorded.end()) << pages[i].first;
    // Does not stop at the first difference, so one run names all pages whose layout changed.
    EXPECT_EQ(digests[i], it->second) << "the layout of " << pages[i].first << " changed";
  }
}

// Found at run time: the pages under /usr/share/doc whose content was recorded (a page
// changed by an update is not among them). A machine without them says so and skips.
TEST(HtmlLayoutDigest, DocumentationPagesOfThisMachineLayOutAsRecorded) {
  std::vector<fs::path> files;
  std::error_code error;
  // Errors go into a variable and end the walk instead of throwing. On a machine without the
  // folder the list stays empty and the test comes to its skip.
  for (fs::recursive_directory_iterator it(kRealPageRoot, fs::directory_options::skip_permission_denied, error), end;
       !error && it != end; it.increment(error)) {
    const std::string ext = it->path().extension().string();
    if ((ext == ".html" || ext == ".htm") && it->is_regular_file(error)) files.push_back(it->path());
  }
  // The order in which a folder lists its files varies; sorting gives the recorded lines a fixed
  // order.
  std::sort(files.begin(), files.end());
  const auto recorded = Recording() ? std::map<std::string, std::string>{} : ReadDigests(kRealPageDigests);
  std::string lines;
  size_t checked = 0;
  for (const fs::path& file : files) {
    std::ifstream in(file, std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    Fnv content;
    content.Add(text);
    // The key comes from the page's bytes alone, so a page that has moved to another folder is
    // still recognized.
    const std::string key = content.Hex();
    if (Recording()) {
      // The path is there for people reading the record; ReadDigests does not use it.
      lines += key + " " + Digest(text, {300, 800}) + " " + fs::relative(file, kRealPageRoot).string() + "\n";
      continue;
    }
    auto it = recorded.find(key);
    // Pages without a record are passed over before the layout, so only known ones cost that time.
    if (it == recorded.end()) continue;
    ++checked;
    EXPECT_EQ(Digest(text, {300, 800}), it->second) << "the layout of " << file << " changed";
  }
  if (Recording()) {
    Write(kRealPageDigests,
          "# Digests of the layouts of documentation pages of a Debian machine (below /usr/share/doc) at\n"
          "# widths 300 and 800: digest of the page's bytes, digest of the layouts, path where it was found.\n",
          lines);
    GTEST_SKIP() << "recorded " << files.size() << " pages in " << kRealPageDigests;
  }
  // With no page compared, a pass would claim a check that never took place, so the test reports a
  // skip with both counts.
  if (checked == 0)
    GTEST_SKIP() << "SKIPPED: none of the " << recorded.size() << " recorded documentation pages is below "
                 << kRealPageRoot << " on this machine (" << files.size()
                 << " pages there), so real pages were not checked";
  // A pass may rest on only a few of the recorded pages, so the log says how many were compared.
  std::printf("checked %zu documentation pages against %zu recorded digests (%zu pages below %s)\n", checked,
              recorded.size(), files.size(), kRealPageRoot.c_str());
}

}  // namespace
}  // namespace setup::html
