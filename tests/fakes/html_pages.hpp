// Measurers and generated pages for the HTML layout's tests and its benchmark: a measurer of
// fixed widths that counts its calls, page text of many words, pages of tables nested to any
// depth and pages built like the documentation sites of the time (layout tables in layout
// tables around menus, news lists and manuals).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "html/html_document.hpp"
#include "html/html_layout.hpp"

namespace setup::testing {

// Every character is points/2 pixels wide (one more when bold); ascent = points,
// descent = points / 4. A 12-point line is 15 pixels high and "abc" 18 pixels wide. `calls`
// counts every question asked.
class FixedMeasurer : public html::TextMeasurer {
 public:
  html::FontMetrics Metrics(const html::FontSpec& font) override {
    ++calls;
    return {font.points, font.points / 4};
  }
  int TextWidth(const html::FontSpec& font, std::string_view text) override {
    ++calls;
    return static_cast<int>(text.size()) * (font.points / 2 + (font.bold ? 1 : 0));
  }
  size_t calls = 0;
};

// A small generator of fixed sequences (the same on every machine and compiler).
class PageRandom {
 public:
  explicit PageRandom(uint64_t seed) : state_(seed) {}
  uint64_t Next();
  // 0 .. n-1 (0 when n is 0).
  size_t Below(size_t n) { return n == 0 ? 0 : static_cast<size_t>(Next() % n); }
  bool Chance(size_t percent) { return Below(100) < percent; }

 private:
  uint64_t state_;
};

// `count` words of 1 to 13 letters separated by single spaces, the same for the same seed.
std::string PageWords(size_t count, uint64_t seed);

// The words a document shows: runs of non-blank characters in its text nodes (outside
// script and style).
size_t CountWords(const html::HtmlDocument& doc);

// `levels` tables nested in each other (0: none); each has a narrow side cell of a few words
// and a link beside the cell that holds the next table, and the innermost cell holds one
// paragraph of `words` words.
std::string NestedTablesPage(int levels, size_t words);

// A news page as documentation sites wrote them: a header of logos and a title in three
// nested tables, then a menu column and a content column each in four nested layout tables;
// the content is `entries` releases, each a heading and a list of items with links and code.
std::string NewsPage(size_t entries);

// A manual page: a navigation bar table, a two-column layout table whose side holds a table
// of contents and whose main cell holds paragraphs, a preformatted example and a bordered
// reference table (header row, spanning cells, percent widths) with a table nested in a cell.
std::string ManualPage(size_t sections);

// A setup welcome page: a centred, fixed-width table with a picture, fonts, a bulleted list
// and links to programs and files, the page the setup dialogs show.
std::string WelcomePage();

}  // namespace setup::testing
