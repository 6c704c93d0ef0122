// What a run looks up once for every statement before the first one runs: the command's
// catalogue record, whether a plug-in carries the statement out and whether it is disabled;
// and, the first time a parameter of the statement is read, where its parameter record lies.
// The validator, the statement loop and the commands read statements through it, so no
// command name or statement ID is searched for again while the script runs. Main thread only:
// reading a parameter may fill in the record's place.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

#include "project/setup_project.hpp"
#include "script/commands/command_catalogue.hpp"

namespace setup {

class StatementTable {
 public:
  // Reads the project's lists; the project must outlive the table.
  explicit StatementTable(const SetupProject& project);

  size_t Count() const { return count_; }

  // By 1-based statement number. A number outside 1 to Count() reads as a statement with no
  // command name, flag or ID, as the project's own per-statement lists give it.
  const CommandRecord* Record(size_t n) const { return At(n).record; }  // nullptr: not built in
  BlockRole Role(size_t n) const { return At(n).record ? At(n).record->block : BlockRole::kNone; }
  bool Disabled(size_t n) const { return At(n).disabled; }
  bool PlugIn(size_t n) const { return At(n).plugin; }

  // Parameter k (from 1) of statement n: GetStatementParam of the statement's ID ("" when
  // no section has the ID; RangeError when the line lies past the end of its section).
  // Every section that has the ID is read, as ParameterSections::Get does; the last one gives
  // the result.
  const std::string& Param(size_t n, long long k) const {
    const size_t i = Index(n);
    const size_t* first = first_lines_.data() + i * section_count_;
    if (section_count_ > 0 && first[0] == kNotLocated) Locate(i);
    const std::string* result = &kNone;
    for (size_t s = 0; s < section_count_; ++s)
      if (first[s] != std::string::npos) result = &sections_.LineAfter(s, first[s], k);
    return *result;
  }

 private:
  struct Entry {
    const CommandRecord* record = nullptr;
    bool disabled = false;
    bool plugin = false;
  };
  size_t Index(size_t n) const { return n >= 1 && n <= count_ ? n : 0; }
  const Entry& At(size_t n) const { return entries_[Index(n)]; }
  // Finds entry i's ID in every section, looking first just after the record of a statement
  // shortly before it, or else after the record found last.
  void Locate(size_t i) const;
  static const std::string kNone;
  static constexpr size_t kNotLocated = std::string::npos - 1;

  const SetupProject& project_;
  const ParameterSections& sections_;
  size_t section_count_ = 0;
  size_t count_ = 0;
  std::vector<Entry> entries_;  // [0] for every number outside 1 to Count()
  // For entry i and section s, at [i * sections + s]: the first line equal to the
  // statement's ID in that section, npos when there is none, kNotLocated until first read.
  mutable std::vector<size_t> first_lines_;
  mutable std::vector<size_t> next_record_;  // per section: the line after the ID found last
};

}  // namespace setup
