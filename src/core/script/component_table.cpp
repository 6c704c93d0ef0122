/*
 * Keeps component records in a vector and finds them by a linear scan that ignores letter case.
 * The table's lookups by name go through FindIndex, so of two equal names, which Append can
 * create, only the first is read or changed.
 */
#include "script/component_table.hpp"

#include "base/int_text.hpp"
#include "base/text.hpp"
#include "script/variable_store.hpp"

namespace setup {

long ComponentTable::FindIndex(std::string_view name) const {
  for (size_t i = 0; i < items_.size(); ++i)
    if (SameTextIgnoringCase(items_[i].name, name)) return static_cast<long>(i);
  return -1;
}

void ComponentTable::Define(std::string_view name, std::string_view description, bool selected) {
  long i = FindIndex(name);
  if (i >= 0) {
    items_[i].description = std::string(description);
    return;
  }
  items_.push_back({std::string(name), BoolText(selected), std::string(description)});
}

void ComponentTable::SetSelected(std::string_view name, bool selected) {
  long i = FindIndex(name);
  if (i >= 0) items_[i].selected = BoolText(selected);
}

bool ComponentTable::IsSelected(std::string_view name) const {
  long i = FindIndex(name);
  return i >= 0 && IsTrueText(items_[i].selected);
}

std::string ComponentTable::Description(std::string_view name) const {
  long i = FindIndex(name);
  return i >= 0 ? items_[i].description : std::string();
}

void ComponentTable::Reset() {
  items_.clear();
  // Once the table is empty, Define appends, so the flag takes effect instead of an old selection
  // being kept.
  Define(kPredefinedComponent, "", true);
}

int64_t ComponentSize(const SetupProject& project, std::string_view name) {
  const StringList& sizes = project.ComponentSizes;
  // Names sit at even positions, each followed by its size; a trailing name without one is
  // skipped, so 5 entries give 2 pairs.
  for (size_t i = 0; i + 1 < sizes.size(); i += 2) {
    if (!SameTextIgnoringCase(sizes[i], name)) continue;
    auto value = TryTextToInt(sizes[i + 1]);
    return value ? static_cast<int64_t>(*value) : 0;
  }
  return 0;
}

}  // namespace setup
