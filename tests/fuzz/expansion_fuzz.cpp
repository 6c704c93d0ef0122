// Placeholder expansion on arbitrary variables and texts: it always ends, its result stays
// within the bound, and it equals the plain per-variable expansion. Input: comma text of names and values, a 0xFF byte,
// then the text to expand.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base/text.hpp"
#include "script/variable_store.hpp"

namespace {

// Expansion written the plain way: every variable's placeholder searched in store order on
// every pass. The store's indexed expansion must give the same text.
bool ReplaceAllPlain(std::string& text, const std::string& search, const std::string& pattern,
                     const std::string& value, size_t limit) {
  std::string out;
  size_t from = 0;
  for (size_t pos = search.find(pattern); pos != std::string::npos; pos = search.find(pattern, from)) {
    out.append(text, from, pos - from);
    out += value;
    from = pos + pattern.size();
    if (out.size() > limit) return false;
  }
  out.append(text, from, std::string::npos);
  if (out.size() > limit) return false;
  text = out;
  return true;
}

std::string ExpandPlain(const setup::VariableStore& store, std::string_view text, size_t max_length) {
  const size_t limit = std::max(max_length, text.size());
  std::string result(text);
  for (int pass = 0; pass < setup::kMaxExpandPasses; ++pass) {
    if (result.find('$') == std::string::npos) break;
    std::string next = result;
    if (!ReplaceAllPlain(next, std::string(next), "$NEWLINE$", "\r\n", limit)) break;
    bool ok = true;
    for (const auto& item : store.Items()) {
      if (!ReplaceAllPlain(next, setup::UpperAscii(next), "$" + setup::UpperAscii(item.first) + "$", item.second,
                           limit)) {
        ok = false;
        break;
      }
    }
    if (!ok) break;
    bool changed = next != result;
    result = next;
    if (!changed) break;
  }
  return result;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  size_t split = input.find('\xff');
  std::string_view variables = split == std::string_view::npos ? input : input.substr(0, split);
  std::string_view text = split == std::string_view::npos ? input : input.substr(split + 1);

  setup::VariableStore store;
  store.FromText(variables);
  // A small length bound keeps growing inputs fast; the bound's logic is the same at any size.
  constexpr size_t kBound = 16384;
  const std::string expanded = store.ExpandText(text, kBound);
  if (expanded.size() > std::max(kBound, text.size())) std::abort();
  if (expanded != ExpandPlain(store, text, kBound)) std::abort();
  return 0;
}
