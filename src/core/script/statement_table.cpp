#include "script/statement_table.hpp"

#include <unordered_set>

#include "base/text.hpp"

namespace setup {

const std::string StatementTable::kNone;

namespace {

// How many lines after the previous record's ID are compared before the index is asked:
// more than the ID and parameters of the longest record.
constexpr size_t kNearbyLines = 32;
// How many statements back a record found before is looked for, to start from there.
constexpr size_t kStatementsBack = 8;

}  // namespace

StatementTable::StatementTable(const SetupProject& project)
    : project_(project),
      sections_(project.Parameters),
      section_count_(sections_.Count()),
      count_(project.StatementCount()),
      entries_(count_ + 1),
      first_lines_((count_ + 1) * section_count_, kNotLocated),
      next_record_(section_count_, 0) {
  std::unordered_set<std::string> plugin_names;
  for (const std::string& name : project.PlugInCommands) plugin_names.insert(UpperAscii(name));
  for (size_t n = 0; n <= count_; ++n) {
    // CommandOf and FlagOf read number 0 as a statement without name or flag.
    const std::string& command = project.CommandOf(n);
    Entry& entry = entries_[n];
    entry.record = FindCommand(command);
    entry.disabled = project.IsDisabled(n);
    entry.plugin = !plugin_names.empty() && plugin_names.count(UpperAscii(command)) != 0;
  }
}

// The ID is looked for first just after the record of a statement shortly before it (those
// without a record of their own are passed over), else after the record found last.
void StatementTable::Locate(size_t i) const {
  const std::string& id = project_.IdOf(i);  // "" for number 0, as for a statement without ID
  for (size_t s = 0; s < section_count_; ++s) {
    size_t from = next_record_[s];
    for (size_t j = i; j-- > 1 && i - j <= kStatementsBack;) {
      const size_t before = first_lines_[j * section_count_ + s];
      if (before == kNotLocated || before == std::string::npos) continue;
      from = before + 1;
      break;
    }
    const size_t first = sections_.FirstLine(s, id, from, kNearbyLines);
    first_lines_[i * section_count_ + s] = first;
    if (first != std::string::npos) next_record_[s] = first + 1;
  }
}

}  // namespace setup
