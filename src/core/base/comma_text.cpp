/*
 * Writes a list of texts as one line and parses such a line back. The writer quotes items whose
 * blanks, commas or quotes the reader would otherwise act on. The reader makes one pass, each turn
 * taking one item and then the blanks and comma after it.
 */
#include "base/comma_text.hpp"

namespace setup {

namespace {

bool NeedsQuotes(std::string_view item) {
  for (char ch : item) {
    auto c = static_cast<unsigned char>(ch);
    if ((c >= 0x01 && c <= 0x20) || c == '"' || c == ',') return true;
  }
  return false;
}

bool IsBlank(unsigned char c) { return c >= 0x01 && c <= 0x20; }

}  // namespace

std::string ToCommaText(const std::vector<std::string>& items) {
  // Without this the line would be empty, which reads back as no items at all.
  if (items.size() == 1 && items[0].empty()) return "\"\"";
  std::string out;
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ',';
    const std::string& item = items[i];
    if (!NeedsQuotes(item)) {
      out += item;
      continue;
    }
    out += '"';
    for (char c : item) {
      if (c == '"') out += '"';
      out += c;
    }
    out += '"';
  }
  return out;
}

std::vector<std::string> FromCommaText(std::string_view text) {
  // Everything from the first NUL on is not part of the text.
  size_t nul = text.find('\0');
  // The loop below relies on this cut: a NUL is neither a blank nor an item character, so p would
  // never move past it.
  if (nul != std::string_view::npos) text = text.substr(0, nul);

  std::vector<std::string> items;
  const size_t n = text.size();
  auto at = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
  size_t p = 0;
  while (p < n && IsBlank(at(p))) ++p;
  while (p < n) {
    std::string item;
    if (text[p] == '"') {
      ++p;
      while (p < n) {
        if (text[p] == '"') {
          if (p + 1 < n && text[p + 1] == '"') {
            item += '"';
            p += 2;
            continue;
          }
          ++p;  // the closing quote
          break;
        }
        item += text[p++];
      }
    } else {
      size_t start = p;
      while (p < n && at(p) > 0x20 && text[p] != ',') ++p;
      item.assign(text.substr(start, p - start));
    }
    items.push_back(std::move(item));
    while (p < n && IsBlank(at(p))) ++p;
    if (p < n && text[p] == ',') {
      // The outer loop stops at the end of the text, so the empty item is added here: "a," gives
      // two items, but "a, " only one.
      if (p + 1 == n) items.emplace_back();
      do {
        ++p;
      } while (p < n && IsBlank(at(p)));
    }
  }
  return items;
}

}  // namespace setup
