#include "project/command_line.hpp"

#include "base/text.hpp"

namespace setup {

namespace {

bool IsSeparator(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Reads one argument starting at `pos`; returns false at the end of the text.
bool NextArgument(const std::string& text, size_t& pos, std::string& argument) {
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

}  // namespace

std::vector<std::string> SplitArguments(const std::string& raw) {
  std::vector<std::string> args;
  size_t pos = 0;
  std::string argument;
  if (!NextArgument(raw, pos, argument)) return args;  // the program path
  while (NextArgument(raw, pos, argument)) args.push_back(argument);
  return args;
}

CommandLine ParseCommandLine(const std::string& raw) {
  CommandLine cl;
  cl.tail = Tail(raw);
  bool have_log = false, have_sfx = false;
  for (const std::string& arg : SplitArguments(raw)) {
    const std::string lower = LowerAscii(arg);
    if (lower == "/s" || lower == "-s") cl.silent = true;
    if (!have_sfx && lower.find("/m=") != std::string::npos) {
      cl.sfx_path = lower.substr(3);
      have_sfx = true;
    }
    if (!have_log && (lower.find("/l=") != std::string::npos || lower.find("-l=") != std::string::npos)) {
      cl.log_path = lower.substr(3);
      have_log = true;
    }
    const size_t equals = arg.find('=');
    if (arg[0] != '/' && arg[0] != '-' && equals != std::string::npos)
      cl.pairs.emplace_back(arg.substr(0, equals), arg.substr(equals + 1));
  }
  return cl;
}

}  // namespace setup
