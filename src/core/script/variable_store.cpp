#include "script/variable_store.hpp"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>

#include "base/comma_text.hpp"
#include "base/path_text.hpp"
#include "base/text.hpp"
#include "script/script_error.hpp"
#include "support/message_table.hpp"

namespace setup {

bool IsTrueText(std::string_view text) { return text == "-1" || SameTextIgnoringCase(text, "TRUE"); }

const char* BoolText(bool value) { return value ? "TRUE" : "FALSE"; }

std::string VariableRefName(std::string_view text) {
  if (text.empty() || text[0] != '$') return "";
  std::string_view rest = text.substr(1);
  size_t first = rest.find('$');
  if (rest.empty() || first != rest.size() - 1) return "";
  return std::string(rest.substr(0, first));
}

std::string RefOrName(std::string_view parameter) {
  std::string name = VariableRefName(parameter);
  return name.empty() ? std::string(parameter) : name;
}

namespace {

char FoldedByte(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

}  // namespace

size_t VariableStore::FoldedHash::operator()(std::string_view s) const {
  uint64_t h = 14695981039346656037ull;  // FNV-1a over the upper-cased bytes
  for (char c : s) {
    h ^= static_cast<unsigned char>(FoldedByte(c));
    h *= 1099511628211ull;
  }
  return static_cast<size_t>(h ^ (h >> 32));  // both halves count where size_t has 32 bits
}

// The a-z rule of SameTextIgnoringCase, written out here because every lookup runs it.
bool VariableStore::FoldedEqual::operator()(std::string_view a, std::string_view b) const {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (FoldedByte(a[i]) != FoldedByte(b[i])) return false;
  return true;
}

const VariableStore::Pair* VariableStore::Find(std::string_view name) const {
  auto it = index_.find(name);
  return it == index_.end() ? nullptr : &items_[it->second];
}

bool VariableStore::IsDefined(std::string_view name) const { return Find(name) != nullptr; }

const std::string& VariableStore::Get(std::string_view name) const {
  const Pair* item = Find(name);
  if (!item) throw ScriptError(Msg(msg::GetUndefinedVariable) + std::string(name));
  return item->second;
}

void VariableStore::Set(std::string_view name, std::string value) {
  Pair* item = Find(name);
  if (!item) throw ScriptError(Msg(msg::SetUndefinedVariable) + std::string(name));
  item->second = std::move(value);
}

size_t VariableStore::NextGeneration() {
  static std::atomic<size_t> last{0};  // stores live on more than one thread (workers get copies)
  return ++last;
}

void VariableStore::Append(std::string name, std::string value) {
  generation_ = NextGeneration();
  std::string upper = UpperAscii(name);
  const size_t position = items_.size();
  if (upper.find('$') != std::string::npos) dollar_names_.push_back(position);
  patterns_.push_back("$" + upper + "$");
  longest_name_ = std::max(longest_name_, upper.size());
  next_same_.push_back(npos);
  auto [it, added] = index_.try_emplace(std::move(upper), position);
  if (!added) {  // a duplicate (only comma text makes them): it joins the end of its name's chain
    size_t last = it->second;
    while (next_same_[last] != npos) last = next_same_[last];
    next_same_[last] = position;
  }
  items_.emplace_back(std::move(name), std::move(value));
}

// A new name is appended with its value at once: the same store as appending it empty and
// setting it, with one lookup.
void VariableStore::Define(std::string_view name, std::string value) {
  if (name.empty()) return;
  if (Pair* item = Find(name))
    item->second = std::move(value);
  else
    Append(std::string(name), std::move(value));
}

std::string* VariableStore::Ensure(std::string_view name) {
  if (Pair* item = Find(name)) return &item->second;
  if (name.empty()) return nullptr;
  Append(UpperAscii(name), std::string());
  return &items_.back().second;
}

void VariableStore::SetResult(std::string_view name, std::string value) {
  std::string* target = Ensure(name);
  if (!target) throw ScriptError(Msg(msg::SetUndefinedVariable) + std::string(name));
  *target = std::move(value);
}

namespace {

// Replaces every occurrence of `pattern` in `text`, left to right, never searching inserted
// text again. `search` is the text the pattern is looked for in: the text itself, or its
// upper-cased copy when letter case is ignored (same length, so positions carry over).
// False, leaving `text` as it was, when the result would be longer than `limit`.
bool ReplaceAll(std::string& text, std::string_view search, std::string_view pattern, std::string_view value,
                size_t limit) {
  size_t pos = search.find(pattern);
  if (pos == std::string_view::npos) return true;
  std::string out;
  size_t from = 0;
  while (pos != std::string_view::npos) {
    if (out.size() + (pos - from) + value.size() > limit) return false;
    out.append(text, from, pos - from);
    out.append(value);
    from = pos + pattern.size();
    pos = search.find(pattern, from);
  }
  if (out.size() + (text.size() - from) > limit) return false;
  out.append(text, from, std::string::npos);
  text = std::move(out);
  return true;
}

}  // namespace

// Most texts hold no placeholder, or one placeholder with plain text around it. With only two
// "$" in the text, the one placeholder they enclose is the only one that can match (a name
// holding a "$" needs more of them); its first variable replaces it, and when that value
// holds no "$" the expansion ends there. Everything else takes the full passes.
std::string VariableStore::ExpandText(std::string_view text, size_t max_length) const {
  const size_t limit = std::max(max_length, text.size());
  const size_t open = text.find('$');
  if (open == std::string_view::npos) return std::string(text);
  const size_t close = text.find('$', open + 1);
  if (close == std::string_view::npos) return std::string(text);
  if (text.find('$', close + 1) == std::string_view::npos) {
    const std::string_view name = text.substr(open + 1, close - open - 1);
    if (name != "NEWLINE") {  // "$NEWLINE$" in its exact form is the line break
      const Pair* item = Find(name);
      if (!item) return std::string(text);
      const std::string& value = item->second;
      const size_t length = text.size() - (close + 1 - open) + value.size();
      if (value.find('$') == std::string::npos && length <= limit) {
        std::string result;
        result.reserve(length);
        result.append(text, 0, open).append(value).append(text, close + 1);
        return result;
      }
    }
  }
  return ExpandPasses(text, limit);
}

// One pass visits the variables in store order, each replacing its placeholder everywhere in
// the text as it stands at that moment. A variable whose name holds no "$" can only match
// between two neighbouring "$" of the text, so the pass looks only at the variables named
// by such pieces (and at the rare names that hold a "$"), still in store order; after each
// replacement the pieces of the new text add the later variables they name.
std::string VariableStore::ExpandPasses(std::string_view text, size_t limit) const {
  std::string result(text);
  std::vector<size_t> candidates;  // a min-heap of item positions
  std::vector<bool> queued;        // positions put on the heap in this pass
  auto push = [&](size_t position) {
    if (queued[position]) return;
    queued[position] = true;
    candidates.push_back(position);
    std::push_heap(candidates.begin(), candidates.end(), std::greater<size_t>());
  };
  // A text with more pieces than there are variables makes every later variable a
  // candidate: the pass is then the plain visit of each variable in order.
  auto add_candidates = [&](const std::string& upper, size_t after, bool all) {
    const std::string_view view(upper);
    size_t lookups = 0;
    for (size_t p = view.find('$'); p != std::string_view::npos;) {
      size_t q = view.find('$', p + 1);
      if (q == std::string_view::npos) break;
      if (++lookups > items_.size()) {
        for (size_t position = all ? 0 : after + 1; position < items_.size(); ++position) push(position);
        return;
      }
      if (q - p - 1 <= longest_name_) {
        auto it = index_.find(view.substr(p + 1, q - p - 1));
        if (it != index_.end())
          for (size_t position = it->second; position != npos; position = next_same_[position])
            if (all || position > after) push(position);
      }
      p = q;
    }
  };

  for (int pass = 0; pass < kMaxExpandPasses; ++pass) {
    // Without a "$" no placeholder can match and the text cannot change any more.
    if (result.find('$') == std::string::npos) break;
    std::string next = result;
    if (!ReplaceAll(next, next, "$NEWLINE$", "\r\n", limit)) break;  // reads `next` before changing it
    std::string upper = UpperAscii(next);
    candidates.clear();
    queued.assign(items_.size(), false);
    for (size_t position : dollar_names_) push(position);
    add_candidates(upper, 0, true);
    bool within_limit = true;
    while (!candidates.empty()) {
      std::pop_heap(candidates.begin(), candidates.end(), std::greater<size_t>());
      const size_t i = candidates.back();
      candidates.pop_back();
      const std::string& pattern = patterns_[i];
      if (upper.find(pattern) == std::string::npos) continue;
      if (!ReplaceAll(next, upper, pattern, items_[i].second, limit)) {
        within_limit = false;
        break;
      }
      upper = UpperAscii(next);
      add_candidates(upper, i, false);
    }
    if (!within_limit) break;
    bool changed = next != result;
    result = std::move(next);
    if (!changed) break;
  }
  return result;
}

std::string VariableStore::ExpandPath(std::string_view text) const { return CollapseBackslashPairs(ExpandText(text)); }

std::string VariableStore::ResolveVariableText(std::string_view name_or_placeholder) const {
  const Pair* item = Find(RefOrName(name_or_placeholder));
  return item ? ExpandText(item->second) : std::string();
}

std::string VariableStore::ToText() const {
  std::vector<std::string> flat;
  flat.reserve(items_.size() * 2);
  for (const Pair& item : items_) {
    flat.push_back(item.first);
    flat.push_back(item.second);
  }
  return ToCommaText(flat);
}

void VariableStore::FromText(std::string_view text) {
  std::vector<std::string> flat = FromCommaText(text);
  Clear();
  for (size_t i = 0; i < flat.size(); i += 2)
    Append(std::move(flat[i]), i + 1 < flat.size() ? std::move(flat[i + 1]) : std::string());
}

}  // namespace setup
