// The project file appended to the stub, and the parsed model the rest of the system reads.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/error.hpp"

namespace setup {

class FileSystem;

using StringList = std::vector<std::string>;

// The parameter records of one or more sections, with an index of every line's first
// occurrence so that a lookup costs the same however long the script is.
class ParameterSections {
 public:
  void Add(StringList lines);
  size_t Count() const { return sections_.size(); }
  const StringList& Section(size_t i) const { return sections_[i]->lines; }

  // The n-th parameter (n from 1) of the statement with this ID: for each section in turn,
  // the line n places after the first line equal to the ID; the last section that has the
  // ID gives the result; "" when none has it. Throws RangeError when that line lies
  // past the end of its section.
  std::string Get(std::string_view id, long long n) const;

  // The same lookup in two steps, for readers that look an ID up once and read its record
  // many times: the position of the first line equal to the ID in one section (npos when it
  // has none), then the line n places after it (RangeError past the section's end).
  size_t FirstLine(size_t section, std::string_view id) const;
  // The same answer, looking first at up to `nearby` lines from position `from`: records are
  // usually written in statement order, so the next statement's ID tends to follow closely
  // after the previous statement's. A line there counts only when no earlier line equals it;
  // otherwise, and when none of them is the ID, the index answers.
  size_t FirstLine(size_t section, std::string_view id, size_t from, size_t nearby) const;
  const std::string& LineAfter(size_t section, size_t first, long long n) const {
    const StringList& lines = sections_[section]->lines;
    const long long at = static_cast<long long>(first) + n;
    if (at < 0 || at >= static_cast<long long>(lines.size())) ThrowOutOfBounds(at);
    return lines[static_cast<size_t>(at)];
  }

 private:
  [[noreturn]] static void ThrowOutOfBounds(long long at);
  struct Indexed {
    StringList lines;
    std::unordered_map<std::string_view, size_t> first;  // views into lines
    std::vector<char> is_first;  // per line: no earlier line of the section equals it
  };
  std::vector<std::unique_ptr<Indexed>> sections_;
};

struct SetupProject {
  StringList Commands;        // 1: one command name per statement
  StringList StatementIds;    // 2: one ID per statement
  StringList ParameterLines;  // 3: parameter records, in any order
  StringList StatementFlags;  // 4: "C" marks a statement disabled
  std::string ProductCode;    // 5
  std::string Title;          // 6
  StringList PlugInCommands;  // 7
  std::string Publisher;      // 8
  std::string Contact;        // 9
  std::string HelpLink;       // 10
  std::string UrlUpdateInfo;  // 11
  std::string Comments;       // 12
  StringList StatementMedia;  // 13: one media folder (or "") per statement
  int32_t DataLocationMode = 0;  // 14: 2 = data in the Installation Information folder
  StringList ComponentSizes;  // 15: pairs of lines, name then size
  std::string RevisionCode;   // 16
  StringList FolderMappings;  // 17

  // The sections that GetStatementParam searches; the loader puts ParameterLines here.
  ParameterSections Parameters;

  size_t StatementCount() const { return Commands.size(); }
  // Per-statement items by 1-based statement number; "" past the end of a short list.
  const std::string& CommandOf(size_t n) const;
  const std::string& IdOf(size_t n) const;
  const std::string& FlagOf(size_t n) const;
  const std::string& MediaOf(size_t n) const;
  bool IsDisabled(size_t n) const { return FlagOf(n) == "C"; }
  // Data-location mode 2: the installation data is kept in (and used from) the product's
  // Installation Information folder.
  bool DataInInstallInfoFolder() const { return DataLocationMode == 2; }
};

// Parses project text. Never fails: a list missing its "$" terminator ends at the end of the
// text, missing items are empty, a non-numeric data-location line reads as 0.
void ParseSetupProject(std::string_view text, SetupProject& project);

// Reads the project file at `path` into `project`. Throws Error when the file
// cannot be read.
void LoadSetupProject(const std::string& path, SetupProject& project);
void LoadSetupProject(FileSystem& fs, const std::string& path, SetupProject& project);

// The n-th parameter (from 1) of the statement with this ID, "" when absent.
std::string GetStatementParam(const SetupProject& project, std::string_view id, long long n);

// Writes the project file text: every item in order, CR LF line ends, "$" after each list.
std::string FormatSetupProject(const SetupProject& project);

}  // namespace setup
