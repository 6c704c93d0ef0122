// The stub's command line: the tail after the program path, the silent switch, the log and
// self-extractor paths, and NAME=VALUE pairs.
#pragma once
#include <string>
#include <utility>
#include <vector>

namespace setup {

struct CommandLine {
  std::string tail;         // CMDLINE: the raw command line after the program path
  bool silent = false;      // "/s" or "-s", either letter case
  std::string log_path;     // value of "/l=" or "-l=", lower-cased; "" when absent
  std::string sfx_path;     // value of "/m=", lower-cased; "" when absent
  std::vector<std::pair<std::string, std::string>> pairs;  // NAME=VALUE, in order
};

// The arguments after the program path, split the way the Windows runtime splits them for
// programs: characters up to the blank separate arguments, double quotes group blanks into
// an argument and are removed.
std::vector<std::string> SplitArguments(const std::string& raw_command_line);
std::vector<std::u16string> SplitArguments(const std::u16string& raw_command_line);

// Reads everything the stub takes from its raw command line.
CommandLine ParseCommandLine(const std::string& raw_command_line);

// The "/m=" and "/l=" values of the command line in its wide form, as given (not lower-cased),
// chosen by the same rules as ParseCommandLine; "" when absent. Paths are taken from the wide
// form because the 8-bit one has lost what the code page lacks.
struct CommandLinePaths {
  std::u16string sfx_path;
  std::u16string log_path;
};
CommandLinePaths WideCommandLinePaths(const std::u16string& raw_command_line);

}  // namespace setup
