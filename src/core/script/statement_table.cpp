#include "script/statement_table.hpp"

#include <unordered_set>

#include "base/text.hpp"

namespace setup {

StatementTable::StatementTable(const SetupProject& project)
    : sections_(project.Parameters), section_count_(sections_.Count()), count_(project.StatementCount()) {
  std::unordered_set<std::string> plugin_names;
  for (const std::string& name : project.PlugInCommands) plugin_names.insert(UpperAscii(name));
  const size_t sections = section_count_;
  entries_.resize(count_ + 1);
  first_lines_.resize((count_ + 1) * sections);
  for (size_t n = 0; n <= count_; ++n) {
    // CommandOf, FlagOf and IdOf read number 0 as a statement without name, flag or ID.
    const std::string& command = project.CommandOf(n);
    Entry& entry = entries_[n];
    entry.record = FindCommand(command);
    entry.disabled = project.IsDisabled(n);
    entry.plugin = !plugin_names.empty() && plugin_names.count(UpperAscii(command)) != 0;
    const std::string& id = project.IdOf(n);
    for (size_t s = 0; s < sections; ++s) first_lines_[n * sections + s] = sections_.FirstLine(s, id);
  }
}

// As ParameterSections::Get: every section that has the ID is read, and the last one gives
// the result.
const std::string& StatementTable::Param(size_t n, long long k) const {
  static const std::string kNone;
  const std::string* result = &kNone;
  const size_t sections = section_count_;
  const size_t* first = first_lines_.data() + Index(n) * sections;
  for (size_t s = 0; s < sections; ++s)
    if (first[s] != std::string::npos) result = &sections_.LineAfter(s, first[s], k);
  return *result;
}

}  // namespace setup
