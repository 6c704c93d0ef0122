// "Set Variable", "Parse String", "Mathematics", "Read from Text File", "Write to Text File".
#include <cstdint>
#include <string>

#include "base/int_text.hpp"
#include "base/text.hpp"
#include "script/commands/command_families.hpp"
#include "script/commands/variable_commands.hpp"
#include "script/script_run.hpp"

namespace setup {

namespace {

// The text from 1-based position `index`, at most `count` characters; a position below 1
// counts as 1, a count below 1 gives "".
std::string Copy(const std::string& s, int64_t index, int64_t count) {
  // Callers pass INT64_MAX as the count to mean "all the rest". Copy("abc", 0, 2) gives "ab":
  // raising the position to 1 does not shorten the count.
  if (count <= 0) return "";
  int64_t start = index < 1 ? 0 : index - 1;
  // substr throws when the start lies beyond the end, so that case is answered here.
  if (start >= static_cast<int64_t>(s.size())) return "";
  return s.substr(static_cast<size_t>(start), static_cast<size_t>(count));
}

// The cast to unsigned char keeps bytes above 127, such as those of UTF-8 text, from comparing as
// negative and being trimmed. Text made up of blanks gives "".
std::string Trim(const std::string& s) {
  size_t b = 0, e = s.size();
  while (b < e && static_cast<unsigned char>(s[b]) <= 32) ++b;
  while (e > b && static_cast<unsigned char>(s[e - 1]) <= 32) --e;
  return s.substr(b, e - b);
}

// The next line from `position`: ends at LF or CR LF, the line end not included.
std::string NextLine(const std::string& text, size_t& position) {
  // The position must not exceed the text's size, or substr throws. With "a\r\nb" the first call
  // returns "a" and moves to 3, the second returns "b" and moves to 4, the end.
  size_t lf = text.find('\n', position);
  size_t end = lf == std::string::npos ? text.size() : lf;
  std::string line = text.substr(position, end - position);
  // One CR is removed, and just when an LF follows it; a CR at the very end of the text stays in
  // the line.
  if (lf != std::string::npos && !line.empty() && line.back() == '\r') line.pop_back();
  position = lf == std::string::npos ? text.size() : lf + 1;
  return line;
}

}  // namespace

void SetVariable(ScriptRun& run) {
  const std::string name = RefOrName(run.Param(1));
  // Defined before the value is expanded: a value that names the variable itself reads it
  // as empty when it is new. Expanding adds no variable, so `target` stays valid.
  std::string* target = run.variables.Ensure(name);
  std::string value = run.variables.ExpandText(run.Param(2));
  // These two variables also steer the running setup, so their values are copied to the settings.
  // This has to come before the move below, which leaves value unspecified.
  if (SameTextIgnoringCase(name, "LOGGED")) run.options.settings->installer_log_path = value;
  if (SameTextIgnoringCase(name, "SILENT")) run.options.settings->silent = IsTrueText(value);
  if (target)
    *target = std::move(value);
  else
    run.variables.SetResult(name, std::move(value));  // no variable has the empty name: the Set error
}

void ParseStringCommand(ScriptRun& run) {
  const std::string source = run.variables.ExpandPath(run.Param(1));
  const std::string delimiter = run.variables.ExpandPath(run.Param(2));
  const std::string first_name = run.Param(3);
  const std::string second_name = run.Param(4);
  const int32_t mode = TextToInt(run.Param(5));
  // The parts are copies, so a result variable may be the one the source text came from. If both
  // results name the same variable, the second part is the one that stays.
  ParsedParts parts = ParseString(source, delimiter, mode, IsTrueText(run.Param(6)), IsTrueText(run.Param(7)));
  if (!first_name.empty()) run.variables.SetResult(first_name, parts.first);
  if (!second_name.empty()) run.variables.SetResult(second_name, parts.second);
}

void MathematicsCommand(ScriptRun& run) {
  const std::string& result_name = run.Param(4);
  std::string* target = run.variables.Ensure(result_name);  // before the operands, which may name it
  // An operand or operator that is no integer does not fail the statement; the result is then "".
  auto a = TryTextToInt(run.variables.ExpandText(run.Param(1)));
  auto b = TryTextToInt(run.variables.ExpandText(run.Param(2)));
  auto op = TryTextToInt(run.Param(3));
  std::string result;
  if (a && b && op) result = Mathematics(*a, *b, *op);
  if (target)
    *target = std::move(result);
  else
    run.variables.SetResult(result_name, std::move(result));  // no variable has the empty name: the Set error
}

// Reads one line per statement. The whole file is loaded on the first read and kept in
// run.read_file with the position, so later statements for the same path continue from there;
// another path replaces it.
void ReadFromTextFile(ScriptRun& run) {
  const std::string path = run.variables.ExpandPath(run.Param(1));
  const std::string line_name = run.Param(2);
  const std::string eof_name = run.Param(3);
  // Both variables exist from here on, even if the file cannot be read. In that case, and for an
  // empty file, the line variable keeps its former value.
  run.variables.Ensure(line_name);
  if (!eof_name.empty()) run.variables.Ensure(eof_name);

  ReadFileState& file = run.read_file;
  if (file.path.empty() || !SameTextIgnoringCase(file.path, path)) {
    file.Close();
    std::string contents;
    if (path.empty() || !run.Platform().files->ReadFile(path, contents)) {
      if (!eof_name.empty()) run.variables.Set(eof_name, "TRUE");
      return;
    }
    file.path = path;
    file.contents = std::move(contents);
    file.position = 0;
  }
  if (file.position < file.contents.size()) run.variables.Set(line_name, NextLine(file.contents, file.position));
  // The end is reported together with the last line, not one read later: a file of two lines gives
  // FALSE, then TRUE. A script must therefore use the line before it tests the flag.
  const bool at_end = file.position >= file.contents.size();
  if (at_end) file.Close();
  if (!eof_name.empty()) run.variables.Set(eof_name, BoolText(at_end));
}

void WriteToTextFile(ScriptRun& run) {
  const std::string path = run.variables.ExpandPath(run.Param(1));
  const std::string text = run.variables.ExpandText(run.Param(2));
  const bool at_top = IsTrueText(run.variables.ExpandText(run.Param(3)));
  // The reader holds a copy of the old contents, so it is dropped before the file changes.
  if (!run.read_file.path.empty() && SameTextIgnoringCase(run.read_file.path, path)) run.read_file.Close();

  FileSystem& files = *run.Platform().files;
  std::string contents;
  StringList lines;
  // A file that cannot be read counts as having no lines, so the text becomes its sole line.
  if (files.ReadFile(path, contents)) lines = SplitLines(contents);
  if (at_top)
    lines.insert(lines.begin(), text);
  else
    lines.push_back(text);
  (void)files.SetAttributesNormal(path);
  // The file is rebuilt in full with CR LF after each line, the last one included, whatever line
  // ends it had before.
  std::string out;
  for (const std::string& line : lines) {
    out += line;
    out += "\r\n";
  }
  (void)files.WriteFile(path, out);
}

ParsedParts ParseString(const std::string& source, const std::string& delimiter, int32_t mode, bool trim,
                        bool ignore_case) {
  // The search runs on lowered copies while the parts are cut from source, so they keep their
  // case. This works because lowering ASCII letters does not shift positions.
  const std::string s = ignore_case ? LowerAscii(source) : source;
  const std::string d = ignore_case ? LowerAscii(delimiter) : delimiter;
  const int64_t length = static_cast<int64_t>(s.size());
  ParsedParts parts;
  switch (mode) {
    case 0: {
      size_t at = d.empty() ? std::string::npos : s.find(d);
      // "a=b=c" cut at "=" has p = 2 and gives "a" and "b=c". With no match p lies one past the
      // end, so the first part is the whole source and the second is empty.
      int64_t p = at == std::string::npos ? length + 1 : static_cast<int64_t>(at) + 1;
      parts.first = Copy(source, 1, p - 1);
      parts.second = Copy(source, p + static_cast<int64_t>(d.size()), INT64_MAX);
      break;
    }
    case 1: {
      // The same text gives "a=b" and "c" here. Without a match the outcome is the reverse of mode
      // 0: the first part is empty and the second is the whole source. An empty delimiter counts
      // as no match, since rfind would report one at the end.
      size_t at = (d.empty() || s.empty()) ? std::string::npos : s.rfind(d);
      int64_t p = at == std::string::npos ? 1 : static_cast<int64_t>(at) + 1;
      int64_t cut = at == std::string::npos ? 0 : static_cast<int64_t>(d.size());
      parts.first = Copy(source, 1, p - 1);
      parts.second = Copy(source, p + cut, INT64_MAX);
      break;
    }
    case 2: {
      auto count = TryTextToInt(d);
      if (!count) break;
      parts.first = Copy(source, 1, *count);
      // Widened before adding 1, so that a count of 2147483647 does not overflow.
      parts.second = Copy(source, static_cast<int64_t>(*count) + 1, INT64_MAX);
      break;
    }
    case 3: {
      auto count = TryTextToInt(d);
      if (!count) break;
      // "abcdef" with a count of 2 has p = 4 and gives "abcd" and "ef".
      int64_t p = length - *count;
      if (p == 0) break;
      parts.first = Copy(source, 1, p);
      parts.second = Copy(source, p + 1, INT64_MAX);
      break;
    }
    default:
      break;
  }
  // Trimming follows the cut, so a delimiter made of blanks can still be found.
  if (trim) {
    parts.first = Trim(parts.first);
    parts.second = Trim(parts.second);
  }
  return parts;
}

std::string Mathematics(int32_t a, int32_t b, int32_t op) {
  // Signed overflow is undefined in C++, so the sums use unsigned values, which wrap: 2147483647 +
  // 1 gives "-2147483648".
  const uint32_t ua = static_cast<uint32_t>(a), ub = static_cast<uint32_t>(b);
  switch (op) {
    case 0: return std::to_string(static_cast<int32_t>(ua + ub));
    case 1: return std::to_string(static_cast<int32_t>(ua - ub));
    case 2: return std::to_string(static_cast<int32_t>(ua * ub));
    case 3:
      // Both cases are undefined for integer division and can end the process on x86, so they are
      // answered beforehand.
      if (b == 0 || (a == INT32_MIN && b == -1)) return "";
      return std::to_string(a / b);
    default: return "";
  }
}

}  // namespace setup
