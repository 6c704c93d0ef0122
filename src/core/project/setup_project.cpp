#include "project/setup_project.hpp"

#include <algorithm>

#include "base/error.hpp"
#include "platform/file_system.hpp"

namespace setup {

// The index keys are views into the stored strings, so the lines must be in their final place
// before indexing starts and must not change afterwards. For the lines A, x, A the index maps A to
// 0 and x to 1, and is_first holds 1, 1, 0.
void ParameterSections::Add(StringList lines) {
  auto section = std::make_unique<Indexed>();
  section->lines = std::move(lines);
  section->first.reserve(section->lines.size());
  section->is_first.reserve(section->lines.size());
  for (size_t i = 0; i < section->lines.size(); ++i)  // emplace keeps the first of equal lines
    section->is_first.push_back(section->first.emplace(std::string_view(section->lines[i]), i).second);
  sections_.push_back(std::move(section));
}

// Later sections override earlier ones, but LineAfter runs for each section that has the ID. A
// record that is too short in an early section therefore throws even if a later section could
// answer. With n = 0 the result is the ID line itself.
std::string ParameterSections::Get(std::string_view id, long long n) const {
  const std::string* result = nullptr;
  for (size_t section = 0; section < sections_.size(); ++section) {
    const size_t first = FirstLine(section, id);
    if (first != std::string::npos) result = &LineAfter(section, first, n);
  }
  return result ? *result : std::string();
}

size_t ParameterSections::FirstLine(size_t section, std::string_view id) const {
  const auto& first = sections_[section]->first;
  auto it = first.find(id);
  return it == first.end() ? std::string::npos : it->second;
}

size_t ParameterSections::FirstLine(size_t section, std::string_view id, size_t from, size_t nearby) const {
  const Indexed& indexed = *sections_[section];
  const size_t end = std::min(indexed.lines.size(), from + nearby);
  for (size_t i = from; i < end; ++i)
    if (indexed.is_first[i] && indexed.lines[i] == id) return i;
  return FirstLine(section, id);
}

void ParameterSections::ThrowOutOfBounds(long long at) {
  throw RangeError("List index out of bounds (" + std::to_string(at) + ")");
}

namespace {

// ItemOf returns a reference, so its "nothing there" answer needs an object that outlives the
// call.
const std::string kEmpty;

const std::string& ItemOf(const StringList& list, size_t n) {
  return (n >= 1 && n <= list.size()) ? list[n - 1] : kEmpty;
}

class LineReader {
 public:
  explicit LineReader(std::string_view text) : text_(text) {}

  // Reads one line without its line end (CR LF, LF or CR); "" at the end of the text.
  std::string Line() {
    size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != '\r' && text_[pos_] != '\n') ++pos_;
    std::string line(text_.substr(start, pos_ - start));
    if (pos_ < text_.size()) {
      // Steps over the CR of a CR LF pair so that the pair ends one line, not two: "a", CR LF, CR
      // LF, "b" reads as "a", "" and "b".
      if (text_[pos_] == '\r' && pos_ + 1 < text_.size() && text_[pos_ + 1] == '\n') ++pos_;
      ++pos_;
    }
    return line;
  }

  StringList List() {
    StringList list;
    while (!AtEnd()) {
      std::string line = Line();
      // The terminator is consumed but not stored, leaving the reader at the next item. A list
      // item can therefore never be a lone "$".
      if (line == "$") break;
      list.push_back(std::move(line));
    }
    return list;
  }

  bool AtEnd() const { return pos_ >= text_.size(); }

 private:
  std::string_view text_;
  size_t pos_ = 0;
};

// A decimal integer after leading blanks, optionally signed; 0 when there is none or it
// does not fit. The rest of the line is ignored.
int32_t LeadingInteger(std::string_view line) {
  size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
  if (i >= line.size() || line[i] < '0' || line[i] > '9') return 0;
  long long value = 0;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
    value = value * 10 + (line[i] - '0');
    // One more than the largest int32_t is let through here because -2147483648 needs it; the
    // check after the sign is applied turns the positive 2147483648 into 0. Stopping this early
    // also keeps the long long from overflowing on long digit runs.
    if (value > 2147483648ll) return 0;
  }
  if (negative) value = -value;
  if (value > 2147483647ll) return 0;
  return static_cast<int32_t>(value);
}

}  // namespace

const std::string& SetupProject::CommandOf(size_t n) const { return ItemOf(Commands, n); }
const std::string& SetupProject::IdOf(size_t n) const { return ItemOf(StatementIds, n); }
const std::string& SetupProject::FlagOf(size_t n) const { return ItemOf(StatementFlags, n); }
const std::string& SetupProject::MediaOf(size_t n) const { return ItemOf(StatementMedia, n); }

void ParseSetupProject(std::string_view text, SetupProject& p) {
  // Clears what an earlier parse left, above all the sections in Parameters, since Add appends.
  // The text must not point into the project's own strings, which are released here.
  p = SetupProject();
  LineReader r(text);
  p.Commands = r.List();
  p.StatementIds = r.List();
  p.ParameterLines = r.List();
  p.StatementFlags = r.List();
  p.ProductCode = r.Line();
  p.Title = r.Line();
  p.PlugInCommands = r.List();
  p.Publisher = r.Line();
  p.Contact = r.Line();
  p.HelpLink = r.Line();
  p.UrlUpdateInfo = r.Line();
  p.Comments = r.Line();
  p.StatementMedia = r.List();
  p.DataLocationMode = LeadingInteger(r.Line());
  p.ComponentSizes = r.List();
  p.RevisionCode = r.Line();
  p.FolderMappings = r.List();
  // Passes a copy, because FormatSetupProject writes ParameterLines and they must stay intact.
  p.Parameters.Add(p.ParameterLines);
}

void LoadSetupProject(FileSystem& fs, const std::string& path, SetupProject& project) {
  std::string text;
  if (!fs.ReadFile(path, text)) throw Error("Cannot open file \"" + path + "\"");
  ParseSetupProject(text, project);
}

std::string GetStatementParam(const SetupProject& project, std::string_view id, long long n) {
  return project.Parameters.Get(id, n);
}

}  // namespace setup
