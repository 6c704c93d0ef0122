// Script variables: the ordered (name, value) store, placeholder expansion, truth texts and
// the comma-text form in which the whole store travels to plug-ins, dialogs and workers.
#pragma once
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace setup {

// "TRUE" in any letter case (a-z rule), or exactly "-1".
bool IsTrueText(std::string_view text);
// "TRUE" or "FALSE".
const char* BoolText(bool value);

// The inner name of a placeholder "$NAME$": the text starts with "$" and, once that is
// removed, its first "$" is its last character. Any other text gives "".
std::string VariableRefName(std::string_view text);

// Limits of one expansion. A value that contains its own placeholder grows on every pass;
// expansion stops after kMaxExpandPasses passes, and a pass whose result would grow past
// kMaxExpandedLength characters (or the input's own length, when that is larger) is not
// taken: the text of the pass before it is the result, placeholders left in place.
constexpr int kMaxExpandPasses = 64;
constexpr size_t kMaxExpandedLength = 1u << 20;

class VariableStore {
 public:
  using Pair = std::pair<std::string, std::string>;

  void Clear() {
    generation_ = NextGeneration();
    items_.clear();
    patterns_.clear();
    index_.clear();
    next_same_.clear();
    dollar_names_.clear();
    longest_name_ = 0;
  }
  size_t Count() const { return items_.size(); }
  const std::vector<Pair>& Items() const { return items_; }

  // Names compare ignoring letter case (a-z rule); the first stored match is the one used.
  bool IsDefined(std::string_view name) const;
  // Raises ScriptError "Attempting to get value of undefined variable <name>".
  const std::string& Get(std::string_view name) const;
  // Raises ScriptError "Attempting to set value of undefined variable <name>".
  void Set(std::string_view name, std::string value);
  // Nothing for an empty name; appends (name, "") when the name is new, then sets the value.
  void Define(std::string_view name, std::string value);
  // Appends without looking for an existing name (loading from text).
  void Append(std::string name, std::string value);
  // Defines the upper-cased name with an empty value unless some name already matches; the
  // way commands prepare a result variable. Gives that variable's value, for the command to
  // set once its result is known (valid until a variable is added or the store replaced);
  // nullptr for an empty name that no variable has.
  std::string* Ensure(std::string_view name);
  // Stores a command's result in the variable the script names: Ensure, then Set. An empty
  // name raises the Set error, as no variable can have it.
  void SetResult(std::string_view name, std::string value);
  // The value of the variable, or `fallback` when it is not defined.
  std::string GetOr(std::string_view name, std::string fallback = "") const {
    const std::string* value = Value(name);
    return value ? *value : fallback;
  }
  // For a caller that writes the same variable over and over: its position, found once and
  // used while Generation() stays the same. Adding a variable, clearing the store or replacing
  // it gives a generation no store had before; setting values does not. npos when the name is
  // not defined.
  size_t Position(std::string_view name) const {
    auto it = index_.find(name);
    return it == index_.end() ? npos : it->second;
  }
  size_t Generation() const { return generation_; }
  std::string& ValueAt(size_t position) { return items_[position].second; }
  static constexpr size_t npos = static_cast<size_t>(-1);

  // The stored value of the variable, nullptr when it is not defined. Valid until the store
  // changes.
  const std::string* Value(std::string_view name) const {
    const Pair* item = Find(name);
    return item ? &item->second : nullptr;
  }

  // Placeholder expansion: "$NEWLINE$" (exact case) becomes CR LF, then every variable in
  // store order replaces "$NAME$" (any letter case) with its stored value; repeated while
  // the text still holds a "$" and the pass changed it, within the limits above.
  std::string ExpandText(std::string_view text) const { return ExpandText(text, kMaxExpandedLength); }
  // The same with another length bound in place of kMaxExpandedLength (fuzzing, tests).
  std::string ExpandText(std::string_view text, size_t max_length) const;
  // ExpandText, then each pair of backslashes becomes one; a leading pair stays a pair.
  std::string ExpandPath(std::string_view text) const;
  // The named variable's (name or placeholder) expanded value, "" when undefined.
  std::string ResolveVariableText(std::string_view name_or_placeholder) const;

  // The store as comma text: name, value, name, value ...
  std::string ToText() const;
  // Replaces the store from comma text; a name without a value gets "".
  void FromText(std::string_view text);

 private:
  const Pair* Find(std::string_view name) const;
  Pair* Find(std::string_view name) { return const_cast<Pair*>(std::as_const(*this).Find(name)); }
  std::string ExpandPasses(std::string_view text, size_t limit) const;
  std::vector<Pair> items_;
  std::vector<std::string> patterns_;  // "$" + upper-cased name + "$", one per item
  // Upper-cased name -> the first item with that name; further items of the same name follow
  // in store order through next_same_. Lookups and expansion use it, so their cost does not
  // grow with the number of variables. A name is looked up as given: hashing and comparing
  // fold a-z, so no upper-cased copy is made.
  struct FoldedHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const;
  };
  struct FoldedEqual {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };
  std::unordered_map<std::string, size_t, FoldedHash, FoldedEqual> index_;  // the first item
  std::vector<size_t> next_same_;  // per item: the next item with the same name, or npos
  std::vector<size_t> dollar_names_;  // positions of names that themselves hold a "$"
  size_t longest_name_ = 0;
  static size_t NextGeneration();
  size_t generation_ = NextGeneration();
};

// The name a parameter refers to: the placeholder's inner name, or the text itself.
std::string RefOrName(std::string_view parameter);

}  // namespace setup
