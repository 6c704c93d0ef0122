#include "project/command_line.hpp"

#include "base/text.hpp"

namespace setup {

namespace {

bool IsSeparator(char c) { return static_cast<unsigned char>(c) <= ' '; }
bool IsSeparator(char16_t c) { return c <= u' '; }

// Reads one argument starting at `pos`; returns false at the end of the text.
template <typename Text>
bool NextArgument(const Text& text, size_t& pos, Text& argument) {
  while (pos < text.size() && IsSeparator(text[pos])) ++pos;
  if (pos >= text.size()) return false;
  argument.clear();
  while (pos < text.size() && !IsSeparator(text[pos])) {
    if (text[pos] == '"') {
      ++pos;
      while (pos < text.size() && text[pos] != '"') argument += text[pos++];
      if (pos < text.size()) ++pos;
    } else {
      argument += text[pos++];
    }
  }
  return true;
}

std::string Tail(const std::string& raw) {
  if (!raw.empty() && raw[0] == '"') {
    // Drop the opening quote, then everything up to and including the closing quote and
    // the one character after it (the blank before the first argument).
    size_t close = raw.find('"', 1);
    if (close == std::string::npos) return "";
    size_t start = close + 2;
    return start < raw.size() ? raw.substr(start) : "";
  }
  size_t blank = raw.find(' ');
  return blank == std::string::npos ? "" : raw.substr(blank + 1);
}

template <typename Text>
std::vector<Text> Split(const Text& raw) {
  std::vector<Text> args;
  size_t pos = 0;
  Text argument;
  if (!NextArgument(raw, pos, argument)) return args;  // the program path
  while (NextArgument(raw, pos, argument)) args.push_back(argument);
  return args;
}

// Only the letters A-Z change case, as everywhere in the stub.
std::u16string LowerAscii(std::u16string text) {
  for (char16_t& c : text)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  return text;
}

// The arguments that carry the self-extractor and the log paths, by their lower-cased text.
template <typename Text>
bool IsSfxArgument(const Text& lower) {
  constexpr typename Text::value_type sfx[] = {'/', 'm', '=', 0};
  return lower.find(sfx) != Text::npos;
}
template <typename Text>
bool IsLogArgument(const Text& lower) {
  constexpr typename Text::value_type slash[] = {'/', 'l', '=', 0}, dash[] = {'-', 'l', '=', 0};
  return lower.find(slash) != Text::npos || lower.find(dash) != Text::npos;
}

}  // namespace

std::vector<std::string> SplitArguments(const std::string& raw) { return Split(raw); }

std::vector<std::u16string> SplitArguments(const std::u16string& raw) { return Split(raw); }

CommandLine ParseCommandLine(const std::string& raw) {
  CommandLine cl;
  cl.tail = Tail(raw);
  bool have_log = false, have_sfx = false;
  for (const std::string& arg : SplitArguments(raw)) {
    const std::string lower = LowerAscii(arg);
    if (lower == "/s" || lower == "-s") cl.silent = true;
    if (!have_sfx && IsSfxArgument(lower)) {
      cl.sfx_path = lower.substr(3);
      have_sfx = true;
    }
    if (!have_log && IsLogArgument(lower)) {
      cl.log_path = lower.substr(3);
      have_log = true;
    }
    const size_t equals = arg.find('=');
    if (arg[0] != '/' && arg[0] != '-' && equals != std::string::npos)
      cl.pairs.emplace_back(arg.substr(0, equals), arg.substr(equals + 1));
  }
  return cl;
}

CommandLinePaths WideCommandLinePaths(const std::u16string& raw) {
  CommandLinePaths paths;
  bool have_log = false, have_sfx = false;
  for (const std::u16string& arg : SplitArguments(raw)) {
    const std::u16string lower = LowerAscii(arg);
    if (!have_sfx && IsSfxArgument(lower)) {
      paths.sfx_path = arg.substr(3);
      have_sfx = true;
    }
    if (!have_log && IsLogArgument(lower)) {
      paths.log_path = arg.substr(3);
      have_log = true;
    }
  }
  return paths;
}

}  // namespace setup
