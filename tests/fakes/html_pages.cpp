/*
 * Builds HTML pages as plain strings for layout tests, the same on each run for the same
 * arguments. PageWords supplies the text from a seed, and NewsPage and ManualPage also use a
 * PageRandom of their own to choose lengths and optional parts. Markup is appended from left to
 * right, so tables opened early stay open across the loops and must be closed in matching number
 * at the end. CountWords goes the other way and counts the words in a parsed document, which lets
 * a test compare them with what was generated.
 */
#include "html_pages.hpp"

#include <iterator>

namespace setup::testing {

namespace {

// PageWords picks by index modulo the number of entries, so adding, removing or reordering words
// changes the text of the generated pages. No entry may contain a blank, or the word counts would
// no longer hold.
constexpr const char* kVocabulary[] = {
    "a",         "setup",    "of",        "the",        "installation", "files",   "to",        "program",
    "is",        "folder",   "component", "registry",   "and",          "windows", "user",      "in",
    "option",    "data",     "version",   "with",       "documentation", "for",    "release",   "on",
    "library",   "fixed",    "an",        "stylesheet", "processor",    "by",      "support",   "it",
    "transform", "new",      "memory",    "as",         "extensions",   "when",    "templates", "x",
};

// A menu of links as an unordered list.
std::string Menu(size_t items, uint64_t seed) {
  std::string out = "<ul>";
  // Labels run through 1, 2 and 3 words in turn, and seed + i gives each its own text.
  for (size_t i = 0; i < items; ++i)
    out += "<li><a href=\"page" + std::to_string(i) + ".html\">" + PageWords(1 + i % 3, seed + i) + "</a></li>";
  return out + "</ul>";
}

// A box of the menu column: a black frame table around a table of a title row and a body row.
std::string MenuBox(const std::string& title, const std::string& body) {
  // The black background shows through the outer padding and the inner cell spacing of one pixel,
  // which draws the frame and the line below the title. Both arguments are inserted as markup,
  // without escaping.
  return "<table border=\"0\" cellspacing=\"0\" cellpadding=\"1\" width=\"100%\" bgcolor=\"#000000\"><tr><td>"
         "<table width=\"100%\" border=\"0\" cellspacing=\"1\" cellpadding=\"3\">"
         "<tr><td colspan=\"1\" bgcolor=\"#eecfa1\" align=\"center\"><center><b>" +
         title + "</b></center></td></tr><tr><td bgcolor=\"#fffacd\">" + body +
         "</td></tr></table></td></tr></table>";
}

}  // namespace

// The state moves on by a fixed odd step and the result is mixed from a copy, so any seed works, 0
// included. Unsigned overflow wraps and is part of the method.
uint64_t PageRandom::Next() {
  // splitmix64
  uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Each call starts a generator of its own, so the result depends on the arguments alone. With
// equal seeds a shorter text is the beginning of a longer one, and a count of 0 gives "".
std::string PageWords(size_t count, uint64_t seed) {
  PageRandom random(seed);
  std::string out;
  for (size_t i = 0; i < count; ++i) {
    if (i > 0) out += ' ';
    out += kVocabulary[random.Below(std::size(kVocabulary))];
  }
  return out;
}

size_t CountWords(const html::HtmlDocument& doc) {
  size_t words = 0;
  // A lambda cannot name itself, so it receives itself as the first argument in order to recurse.
  auto walk = [&](auto& self, const html::HtmlNode& node) -> void {
    // Returning here leaves out the whole subtree, not just the element's own text.
    if (node.tag == "script" || node.tag == "style") return;
    if (node.IsText()) {
      // Starts afresh for each text node, so a word split by markup, as in "se<b>tup</b>", counts
      // as two.
      bool in_word = false;
      for (char c : node.text) {
        const bool blank = c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f';
        if (!blank && !in_word) ++words;
        in_word = !blank;
      }
    }
    for (const auto& child : node.children) self(self, *child);
  };
  walk(walk, doc.body);
  return words;
}

// Each level adds five words, four in the side cell and the link's "more", so 2 levels with 10
// words show 20 in the body. With 0 levels only the paragraph is left.
std::string NestedTablesPage(int levels, size_t words) {
  std::string out = "<html><head><title>Tables nested " + std::to_string(levels) + " deep</title></head><body>";
  for (int level = 0; level < levels; ++level) {
    // Borders alternate between 0 and 1 from level to level. The second cell stays open to hold
    // the next table.
    out += "<table border=\"" + std::to_string(level % 2) + "\" cellpadding=\"2\" width=\"100%\"><tr>"
           "<td valign=\"top\" width=\"90\">" + PageWords(4, 100u + static_cast<uint64_t>(level)) +
           " <a href=\"level" + std::to_string(level) + ".htm\">more</a></td><td>";
  }
  out += "<p>" + PageWords(words, 7) + "</p>";
  // Closes as many cells, rows and tables as the first loop opened, so both must run the same
  // number of times.
  for (int level = 0; level < levels; ++level) out += "</td></tr></table>";
  return out + "</body></html>";
}

std::string NewsPage(size_t entries) {
  std::string out =
      "<html><head><title>News</title><style type=\"text/css\">TD {font-family: Verdana}</style></head>"
      "<body bgcolor=\"#8b7765\" text=\"#000000\" link=\"#a06060\">";
  // The header: logos, then the title in two tables inside the third cell.
  out += "<table border=\"0\" width=\"100%\" cellpadding=\"5\" cellspacing=\"0\" align=\"center\"><tr>"
         "<td width=\"120\"><a href=\"http://example.org/\"><img src=\"banner.png\" alt=\"Banner\" /></a></td>"
         "<td width=\"180\"><a href=\"http://example.org/a\"><img src=\"logo.png\" /></a>"
         "<a href=\"http://example.org/b\"><img src=\"w3c.png\" /></a>"
         "<div align=\"left\"><a href=\"index.html\"><img src=\"made-with.gif\" /></a></div></td><td>"
         "<table border=\"0\" width=\"90%\" cellpadding=\"2\" cellspacing=\"0\" align=\"center\" bgcolor=\"#000000\">"
         "<tr><td><table width=\"100%\" border=\"0\" cellspacing=\"1\" cellpadding=\"3\" bgcolor=\"#fffacd\">"
         "<tr><td align=\"center\"><h1>The transformation library</h1><h2>News</h2></td></tr></table>"
         "</td></tr></table></td></tr></table>";
  // The body: a frame table, a two-column table, and in each column two more.
  out += "<table border=\"0\" cellpadding=\"4\" cellspacing=\"0\" width=\"100%\" align=\"center\"><tr>"
         "<td bgcolor=\"#8b7765\"><table border=\"0\" cellspacing=\"0\" cellpadding=\"2\" width=\"100%\"><tr>"
         "<td valign=\"top\" width=\"200\" bgcolor=\"#8b7765\">";
  out += MenuBox("Main Menu", "<form action=\"search.php\"></form>" + Menu(16, 1));
  out += MenuBox("Related links", Menu(9, 2));
  // Ends the menu cell and opens the content cell with three tables inside each other, which stay
  // open until after the entries.
  out += "</td><td valign=\"top\" bgcolor=\"#8b7765\">"
         "<table border=\"0\" cellspacing=\"0\" cellpadding=\"1\" width=\"100%\"><tr><td valign=\"top\">"
         "<table border=\"0\" cellspacing=\"0\" cellpadding=\"1\" width=\"100%\" bgcolor=\"#000000\"><tr><td>"
         "<table border=\"0\" cellpadding=\"3\" cellspacing=\"1\" width=\"100%\"><tr><td bgcolor=\"#fffacd\">";
  // Decides the shape of the page, while the words have seeds of their own. Each draw moves the
  // sequence on, so an added or reordered draw changes everything after it.
  PageRandom random(3);
  for (size_t entry = 0; entry < entries; ++entry) {
    // Ten entries share a leading number: entry 0 reads "1.0" and entry 23 reads "3.3".
    out += "<h3>" + std::to_string(1 + entry / 10) + "." + std::to_string(entry % 10) + ": " + PageWords(3, entry) +
           "</h3><ul>";
    // Gives 3 to 8 items. Staying below 100 keeps entry * 100 + item unique: entry 2, item 5 is
    // 205.
    const size_t items = 3 + random.Below(6);
    for (size_t item = 0; item < items; ++item) {
      // Each item has 5 to 24 words before the optional link and code.
      out += "<li>" + PageWords(5 + random.Below(20), entry * 100 + item);
      if (random.Chance(40))
        out += " (<a href=\"http://bugs.example.org/" + std::to_string(entry * 100 + item) + "\">bug " +
               std::to_string(entry * 100 + item) + "</a>)";
      if (random.Chance(20)) out += " <code>" + PageWords(1, item) + "()</code>";
      out += "</li>";
    }
    out += "</ul>";
    // About three entries in ten get a closing paragraph of 30 to 89 words.
    if (random.Chance(30)) out += "<p>" + PageWords(30 + random.Below(60), entry + 9000) + "</p>";
  }
  // Closes the five tables still open: three of the content column, the two-column table and the
  // frame around it.
  out += "<p><a href=\"bugs.html\">Contact the maintainers</a></p></td></tr></table></td></tr></table></td></tr></table>"
         "</td></tr></table></td></tr></table></body></html>";
  return out;
}

// Mixes quoted and unquoted attributes and leaves some list items unclosed, which HTML permits, so
// the parser has to cope with both.
std::string ManualPage(size_t sections) {
  std::string out = "<html><head><title>Manual</title></head><body bgcolor=white>";
  out += "<table width=\"100%\" summary=\"Navigation header\"><tr><th colspan=\"3\" align=\"center\">Chapter 3. "
         "Options</th></tr><tr><td width=\"20%\" align=\"left\"><a accesskey=\"p\" href=\"ch02.html\">Prev</a>"
         "</td><th width=\"60%\" align=\"center\">&nbsp;</th><td width=\"20%\" align=\"right\">"
         "<a accesskey=\"n\" href=\"ch04.html\">Next</a></td></tr></table><hr>";
  out += "<table border=0 cellpadding=6 width=\"100%\"><tr><td valign=top width=\"25%\" bgcolor=\"#eeeeee\">";
  out += "<b>Contents</b><dl>";
  // Link text and target are built from s exactly as for the headings below; change both together,
  // or the contents no longer match the sections.
  for (size_t s = 0; s < sections; ++s)
    out += "<dt>" + std::to_string(s + 1) + ". <a href=\"#s" + std::to_string(s) + "\">" + PageWords(2 + s % 4, s) +
           "</a></dt>";
  out += "</dl></td><td valign=top>";
  PageRandom random(11);
  for (size_t s = 0; s < sections; ++s) {
    out += "<h2><a name=\"s" + std::to_string(s) + "\">" + std::to_string(s + 1) + ". " + PageWords(2 + s % 4, s) +
           "</a></h2>";
    // Paragraphs have 40 to 159 words.
    out += "<p>" + PageWords(40 + random.Below(120), 500 + s) + "</p>";
    // The three remainders overlap on purpose of variety: section 0 has an example and a table,
    // section 1 only a list, section 9 a table and a list.
    if (s % 2 == 0) {
      // The tab, line breaks and leading blanks count here, because preformatted text keeps them.
      out += "<pre class=\"programlisting\">$ tool --option=" + std::to_string(s) + " input.xml\n\t" +
             PageWords(6, s) + "\n  " + PageWords(4, s + 1) + "</pre>";
    }
    if (s % 3 == 0) {
      out += "<table border=1 cellpadding=3 cellspacing=0 width=\"90%\"><tr bgcolor=\"#ccccff\"><th>Option</th>"
             "<th width=\"50%\">Meaning</th><th>Default</th></tr>";
      for (size_t r = 0; r < 6; ++r) {
        out += "<tr valign=top><td><tt>--" + PageWords(1, r + s) + "</tt></td><td>" +
               PageWords(8 + random.Below(30), r * 7 + s) + "</td><td align=center>";
        // The third of the six rows holds the nested table in its last cell; the others have a
        // single word there.
        if (r == 2) {
          out += "<table border=0 cellspacing=0><tr><td><i>" + PageWords(2, r) + "</i></td><td>" + PageWords(3, r + 1) +
                 "</td></tr></table>";
        } else {
          out += PageWords(1, r * 3);
        }
        out += "</td></tr>";
      }
      // The first cell spans two columns, so together with the second it fills the table's three.
      out += "<tr><td colspan=2>" + PageWords(12, s + 77) + "</td><td>-</td></tr></table>";
    }
    // No item has an end tag: the next item or the end of the list closes it.
    if (s % 4 == 1) out += "<ol><li>" + PageWords(9, s) + "<li>" + PageWords(14, s + 3) + "</ol>";
  }
  out += "</td></tr></table><hr><p align=center><small>Generated page</small></p></body></html>";
  return out;
}

// Fixed seeds and counts make this the same page on every call. One link holds a relative Windows
// path with a backslash and an argument after a blank, so its target is not a plain URL.
std::string WelcomePage() {
  return "<html><head><title>Welcome</title></head><body bgcolor=\"#ffffff\" link=\"#003399\">"
         "<table width=\"420\" border=\"0\" cellpadding=\"8\" cellspacing=\"0\" align=\"center\">"
         "<tr><td width=\"64\" valign=\"top\"><img src=\"badge.gif\" width=\"48\" height=\"48\"></td>"
         "<td><font face=\"Tahoma, Arial\" size=\"4\" color=\"#003399\"><b>Welcome to the Sample Product</b></font>"
         "<p><font face=\"Tahoma\" size=\"2\">" +
         PageWords(60, 21) +
         "</font></p><ul><li>" + PageWords(8, 22) + "</li><li>" + PageWords(11, 23) +
         "</li><li><a href=\"readme.htm\">Read me</a></li></ul>"
         "<p><a href=\"tools\\check.exe /quiet\">Check the system</a> or "
         "<a href=\"http://example.org/support\">get support</a>.</p></td></tr>"
         "<tr><td colspan=\"2\" bgcolor=\"#eeeeee\" align=\"right\"><small>" +
         PageWords(10, 24) + "</small></td></tr></table></body></html>";
}

}  // namespace setup::testing
