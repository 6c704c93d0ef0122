// The HTML layout's cost as tables nest, measured in measurer calls and time per word.
//
// Pages: one paragraph of 3,000 words inside 1 to 12 nested tables (each with a narrow side
// cell), three pages built like the sites of the time (a news page of five nested layout
// tables, a manual with a reference table, a setup welcome page) and any page files named on
// the command line. Each is read once and laid out at 600 pixels with a measurer of fixed
// widths that counts its calls, once to warm up and then as often as fits in about a quarter
// of a second (3 times at least); the median time is printed. The figures per word should stay flat from level to
// level: the layout measures each cell's content a fixed number of times, however deep.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "html/html_document.hpp"
#include "html/html_layout.hpp"
#include "html_pages.hpp"

using namespace setup;

namespace {

struct Figures {
  size_t words = 0, calls = 0, boxes = 0;
  double ms = 0;
};

Figures Measure(const std::string& text) {
  const html::HtmlDocument doc = html::ParseHtml(text);
  const html::ImageSizer images = [](const std::string&) -> std::optional<html::Size> { return html::Size{40, 30}; };
  Figures figures;
  figures.words = testing::CountWords(doc);
  std::vector<double> times;
  double total = 0;
  {
    testing::FixedMeasurer warm_up;
    (void)html::LayoutHtml(doc, 600, warm_up, images);
  }
  while (times.size() < 3 || (total < 250 && times.size() < 50)) {
    testing::FixedMeasurer measurer;
    const auto start = std::chrono::steady_clock::now();
    const html::PageLayout page = html::LayoutHtml(doc, 600, measurer, images);
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    times.push_back(ms);
    total += ms;
    figures.calls = measurer.calls;
    figures.boxes = page.boxes.size();
  }
  std::sort(times.begin(), times.end());
  figures.ms = times[times.size() / 2];
  return figures;
}

void Print(const std::string& name, size_t bytes, const Figures& f) {
  const double words = static_cast<double>(std::max<size_t>(f.words, 1));
  std::printf("%-34s %8zu %7zu %9zu %10.2f %10.3f %12.1f\n", name.c_str(), bytes / 1024, f.words, f.calls,
              static_cast<double>(f.calls) / words, f.ms, f.ms * 1e6 / words);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
#if defined(__GLIBC__)
  // A layout frees all it allocated when it ends. Left alone, glibc maps its larger vectors
  // afresh for every run and hands them back after it, and the page faults that follow, not
  // the layout, would set the times of some pages.
  mallopt(M_MMAP_THRESHOLD, 1 << 30);
  mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
  std::printf("%-34s %8s %7s %9s %10s %10s %12s\n", "page", "KB", "words", "calls", "calls/word", "time ms",
              "ns/word");
  for (int levels = 1; levels <= 12; ++levels) {
    const std::string page = testing::NestedTablesPage(levels, 3000);
    Print("3,000 words in " + std::to_string(levels) + (levels == 1 ? " table" : " nested tables"), page.size(),
          Measure(page));
  }
  const std::pair<const char*, std::string> styled[] = {
      {"news page (5 nested layout tables)", testing::NewsPage(85)},
      {"manual page", testing::ManualPage(24)},
      {"welcome page", testing::WelcomePage()},
  };
  for (const auto& [name, page] : styled) Print(name, page.size(), Measure(page));
  for (int i = 1; i < argc; ++i) {
    std::ifstream in(argv[i], std::ios::binary);
    if (!in) {
      std::fprintf(stderr, "html_bench: cannot read %s\n", argv[i]);
      return 1;
    }
    const std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string name = argv[i];
    if (name.size() > 34) name = "..." + name.substr(name.size() - 31);
    Print(name, page.size(), Measure(page));
  }
  return 0;
}
