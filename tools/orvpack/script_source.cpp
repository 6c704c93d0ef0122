/*
 * Turns a readable, line-based script into the text of a project file, and prints a loaded project
 * back as such a script. Parse collects header values and statements into a Source;
 * CompileScriptSource then fills in ids and digests, settles the record order and writes the
 * fields in one fixed sequence with CRLF line ends. DumpScriptSource goes the other way, finding
 * each statement's record by looking up its id among the parameter lines. Both directions depend
 * on the same key names and record rules, so a change on one side needs its match on the other.
 */
#include "script_source.hpp"

#include <algorithm>
#include <map>
#include <random>
#include <stdexcept>
#include <tuple>

#include "base/text.hpp"

namespace setup::tools {

namespace {

// One statement as written in the source. Its command, id, flag and media each go to a separate
// list, while the params follow the id in the shared record list.
struct Statement {
  std::string command;
  std::string id;
  std::string flag;
  std::string media;
  // Set by a parameter line, "record" or "record-position". While it is false, the id is left out
  // of the record list.
  bool has_record = false;
  long long record_position = -1;  // -1: in statement order
  StringList params;
};

struct Source {
  std::map<std::string, std::string> single;  // header lines
  // Kept apart from the single keys because a missing line means "0" here, not an empty string.
  std::string data_location = "0";
  // components holds pairs, name first and then size, the reverse of the order in the source line.
  StringList plugins, components, folders;
  std::vector<Statement> statements;
};

[[noreturn]] void Fail(size_t line, const std::string& what) {
  throw std::runtime_error("line " + std::to_string(line) + ": " + what);
}

// Each key here must also be written by CompileScriptSource, or its value would be accepted and
// then lost.
const char* const kSingleKeys[] = {"product-code", "title",    "publisher", "contact",
                                   "help-link",    "update-info", "comments", "revision-code"};

bool IsSingleKey(const std::string& key) {
  return std::find(std::begin(kSingleKeys), std::end(kSingleKeys), key) != std::end(kSingleKeys);
}

// "key: value" with exactly one blank after the colon; the value is kept as it stands.
bool SplitDirective(const std::string& text, std::string& key, std::string& value) {
  // The first colon splits, so "title: A: B" gives the key "title" and the value "A: B". "title:"
  // alone gives an empty value.
  size_t colon = text.find(':');
  if (colon == std::string::npos || colon == 0) return false;
  key = text.substr(0, colon);
  if (key.find(' ') != std::string::npos) return false;
  value = text.substr(colon + 1);
  if (!value.empty()) {
    if (value[0] != ' ') return false;
    value.erase(0, 1);
  }
  return true;
}

// Works line by line, with the indent deciding the meaning: column 0 holds header keys or opens a
// statement, and deeper lines fill the statement opened last. The first bad line ends the parse
// through Fail.
Source Parse(const std::string& text) {
  Source src;
  Statement* current = nullptr;
  const StringList lines = SplitLines(text);
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& raw = lines[i];
    const size_t no = i + 1;
    // Only blanks count as indent. A line that starts with a tab is read as a top-level line.
    size_t indent = raw.find_first_not_of(' ');
    if (indent == std::string::npos || raw[indent] == '#') continue;
    const std::string body = raw.substr(indent);
    if (indent > 0) {
      if (!current) Fail(no, "an indented line belongs to a statement");
      if (body[0] == '|') {
        if (body.size() > 1 && body[1] != ' ') Fail(no, "a parameter line is \"| \" followed by its text");
        // A bare "|" or "| " stores an empty parameter. Blanks after the first one are part of the
        // text.
        current->params.push_back(body.size() > 2 ? body.substr(2) : "");
        current->has_record = true;
        continue;
      }
      std::string key, value;
      // These two words have no colon, so they must be tested before SplitDirective, which would
      // refuse them.
      if (body == "disabled") {
        current->flag = "C";
      } else if (body == "record") {
        current->has_record = true;
      } else if (!SplitDirective(body, key, value)) {
        Fail(no, "expected \"| parameter\" or \"key: value\"");
      } else if (key == "id") {
        current->id = value;
      } else if (key == "flag") {
        current->flag = value;
      } else if (key == "media") {
        current->media = value;
      } else if (key == "record-position") {
        try {
          current->record_position = std::stoll(value);
        } catch (const std::exception&) {
          Fail(no, "record-position is a number");
        }
        current->has_record = true;
      } else {
        Fail(no, "unknown statement key \"" + key + "\"");
      }
      continue;
    }
    std::string key, value;
    if (!SplitDirective(body, key, value)) Fail(no, "expected \"key: value\"");
    if (key == "statement") {
      src.statements.push_back({});
      // push_back may move the vector's storage, so the pointer is taken again after each one.
      current = &src.statements.back();
      current->command = value;
    } else if (IsSingleKey(key)) {
      // A repeated single key overwrites the earlier value, whereas plugin, component and folder
      // lines add up.
      src.single[key] = value;
    } else if (key == "data-location") {
      src.data_location = value;
    } else if (key == "plugin") {
      src.plugins.push_back(value);
    } else if (key == "component") {
      // "component: SIZE NAME": the size is the first word, the name everything after it.
      size_t blank = value.find(' ');
      if (blank == std::string::npos) Fail(no, "component is \"SIZE NAME\"");
      // "1200 Main files" is stored as "Main files", then "1200".
      src.components.push_back(value.substr(blank + 1));
      src.components.push_back(value.substr(0, blank));
    } else if (key == "folder") {
      src.folders.push_back(value);
    } else {
      Fail(no, "unknown key \"" + key + "\"");
    }
  }
  return src;
}

// A list item that reads "$" would end its list early: the project file cannot hold it.
void AppendList(std::string& out, const StringList& list, const char* what) {
  for (const auto& line : list) {
    if (line == "$") throw std::runtime_error(std::string(what) + ": a list item cannot be exactly \"$\"");
    out += line + "\r\n";
  }
  // The end mark is written for an empty list too, so the fields after it keep their place.
  out += "$\r\n";
}

}  // namespace

std::string NewGuid() {
  static std::mt19937_64 rng{std::random_device{}()};
  static const char* hex = "0123456789ABCDEF";
  std::string g = "{";
  const int groups[] = {8, 4, 4, 4, 12};
  for (int gi = 0; gi < 5; ++gi) {
    if (gi) g += '-';
    for (int k = 0; k < groups[gi]; ++k) g += hex[rng() & 15];
  }
  // With the brace at 0 and dashes at 9, 14 and 19, index 15 is the first digit of the third group
  // and index 20 the first of the fourth, which becomes 8, 9, A or B.
  g[15] = '4';                   // version 4: random
  g[20] = hex[8 + (rng() & 3)];  // variant 10xx
  return g + "}";
}

std::string CompileScriptSource(const std::string& text, const std::function<std::string()>& new_id,
                                const std::map<std::string, std::string>& web_media_digests) {
  Source src = Parse(text);
  // Parallel lists: entry k of each belongs to statement k, so every statement adds one item to
  // all four, empty or not.
  StringList commands, ids, flags, media;
  for (auto& s : src.statements) {
    if (s.command == "Web Media Block" && !s.params.empty()) {
      for (const auto& [name, digest] : web_media_digests) {
        if (!SameTextIgnoringCase(name, s.params[0])) continue;
        // A block with only its name line grows to three lines, the second left empty, so that
        // index 2 exists.
        if (s.params.size() < 3) s.params.resize(3);
        s.params[2] = "sha256:" + digest;
      }
    }
    // Stored back in the statement because the record list below has to repeat the same id.
    if (s.id.empty()) s.id = new_id();
    commands.push_back(s.command);
    ids.push_back(s.id);
    flags.push_back(s.flag);
    media.push_back(s.media);
  }
  // Records in statement order unless a statement names its position.
  // A named position N puts the record before the one that would otherwise stand at N.
  struct Slot { long long position; int implicit; size_t k; };
  std::vector<Slot> order;
  for (size_t k = 0; k < src.statements.size(); ++k) {
    const Statement& s = src.statements[k];
    if (!s.has_record) continue;
    // The 0 or 1 makes a named position win a tie against a statement's own index. That index
    // counts all statements, including those without a record.
    if (s.record_position >= 0) order.push_back({s.record_position, 0, k});
    else order.push_back({static_cast<long long>(k), 1, k});
  }
  // With three records where the third names position 1, the keys are (0,1,0), (1,1,1) and
  // (1,0,2), giving the order first, third, second. Comparing k last keeps statements that name
  // the same position in source order.
  std::sort(order.begin(), order.end(), [](const Slot& a, const Slot& b) {
    return std::tie(a.position, a.implicit, a.k) < std::tie(b.position, b.implicit, b.k);
  });
  StringList records;
  for (const auto& [position, implicit, k] : order) {
    records.push_back(src.statements[k].id);
    records.insert(records.end(), src.statements[k].params.begin(), src.statements[k].params.end());
  }

  // A header missing from the source yields an empty string, and its line is still written because
  // these fields are known by position alone.
  auto single = [&](const char* key) { return src.single.count(key) ? src.single[key] : std::string(); };
  std::string out;
  AppendList(out, commands, "statement");
  AppendList(out, ids, "id");
  AppendList(out, records, "parameter");
  AppendList(out, flags, "flag");
  out += single("product-code") + "\r\n";
  out += single("title") + "\r\n";
  AppendList(out, src.plugins, "plugin");
  for (const char* key : {"publisher", "contact", "help-link", "update-info", "comments"})
    out += single(key) + "\r\n";
  AppendList(out, media, "media");
  out += src.data_location + "\r\n";
  AppendList(out, src.components, "component");
  out += single("revision-code") + "\r\n";
  AppendList(out, src.folders, "folder");
  return out;
}

std::string DumpScriptSource(const SetupProject& p) {
  std::string out;
  // The blank is written even before an empty value. SplitDirective removes exactly one, so
  // leading blanks of the value itself survive.
  auto line = [&](const std::string& key, const std::string& value) { out += key + ": " + value + "\n"; };
  line("product-code", p.ProductCode);
  line("revision-code", p.RevisionCode);
  line("title", p.Title);
  line("publisher", p.Publisher);
  line("contact", p.Contact);
  line("help-link", p.HelpLink);
  line("update-info", p.UrlUpdateInfo);
  line("comments", p.Comments);
  line("data-location", std::to_string(p.DataLocationMode));
  for (const auto& name : p.PlugInCommands) line("plugin", name);
  // Writing the bound as i + 1 keeps the second item of the pair in range and avoids size() - 1
  // wrapping round on an empty list.
  for (size_t i = 0; i + 1 < p.ComponentSizes.size(); i += 2)
    line("component", p.ComponentSizes[i + 1] + " " + p.ComponentSizes[i]);
  for (const auto& folder : p.FolderMappings) line("folder", folder);

  // Where each statement's record starts, to print the parameters and the record order.
  const StringList& records = p.ParameterLines;
  std::map<std::string, size_t> record_at;
  // emplace keeps the first index when the same line occurs again.
  for (size_t i = 0; i < records.size(); ++i) record_at.emplace(records[i], i);
  std::vector<size_t> starts;
  for (const auto& id : p.StatementIds)
    if (record_at.count(id)) starts.push_back(record_at[id]);
  // Sorted, so that a record's end can be found as the next higher start.
  std::sort(starts.begin(), starts.end());
  // Stays true while the record starts rise in the order of the statements, in which case no
  // positions need printing.
  bool in_statement_order = true;
  {
    size_t previous = 0;
    bool first = true;
    for (const auto& id : p.StatementIds) {
      if (!record_at.count(id)) continue;
      if (!first && record_at[id] < previous) in_statement_order = false;
      previous = record_at[id];
      first = false;
    }
  }
  // Statement numbers passed to the project's accessors start at 1.
  for (size_t n = 1; n <= p.StatementCount(); ++n) {
    out += "\n";
    line("statement", p.CommandOf(n));
    out += "  id: " + p.IdOf(n) + "\n";
    if (p.FlagOf(n) == "C") out += "  disabled\n";
    else if (!p.FlagOf(n).empty()) out += "  flag: " + p.FlagOf(n) + "\n";
    if (!p.MediaOf(n).empty()) out += "  media: " + p.MediaOf(n) + "\n";
    auto it = record_at.find(p.IdOf(n));
    if (it == record_at.end()) continue;
    const size_t start = it->second;
    // With starts 0, 3 and 5, the record at 3 ends before 5; the last record runs to the end of
    // the list.
    auto next = std::upper_bound(starts.begin(), starts.end(), start);
    const size_t stop = next == starts.end() ? records.size() : *next;
    // Once one record is out of order, every record gets its rank among the starts, 1 for the
    // record at 3 above. Mixing ranks with implied statement indexes could sort differently. A
    // plain "record" is needed only when there are no parameter lines to imply it.
    if (!in_statement_order)
      out += "  record-position: " +
             std::to_string(std::lower_bound(starts.begin(), starts.end(), start) - starts.begin()) + "\n";
    else if (stop == start + 1)
      out += "  record\n";
    for (size_t i = start + 1; i < stop; ++i) out += "  | " + records[i] + "\n";
  }
  return out;
}

}  // namespace setup::tools
