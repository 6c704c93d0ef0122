/*
 * Runs Windows programs under Wine from host-side tests and gives the tests access to the prefix's
 * files, registry and display. Windows programs go through the wine-run script: its argument list
 * is built first, a forked child executes it with output sent to a temporary file, and a wait step
 * collects exit code and text. Registry helpers are built on the same path by running reg and
 * parsing what it prints. The architecture read from the environment selects both the prefix
 * folder and the Windows binaries, so the two agree. Values saved to disk before a change let a
 * later run undo what an interrupted one left behind.
 */
#include "wine_harness.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace fs = std::filesystem;

namespace setup::wine {

namespace {

// Starts argv with stdout and stderr going to a new temporary file (named in `output`). The
// output goes through a file, not a pipe: Wine's helper processes outlive the program and
// would keep a pipe open.
pid_t Start(const std::vector<std::string>& argv, const fs::path& cwd, std::string& output) {
  char name[] = "/tmp/wine-run-XXXXXX";
  int out = mkstemp(name);
  if (out < 0) throw std::runtime_error("mkstemp failed");
  output = name;
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  // The child leaves only through exec or _exit, so buffers and exit handlers copied from the test
  // process never run twice. Codes 126 and 127 mark a failed chdir and a failed exec.
  if (pid == 0) {
    dup2(out, 1);
    dup2(out, 2);
    close(out);
    // With an empty standard input, a program that prompts gets end of file instead of waiting on
    // the terminal.
    int null = open("/dev/null", O_RDONLY);
    if (null >= 0) dup2(null, 0);
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(126);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
  }
  close(out);
  return pid;
}

// Waits for a started program; returns its exit code (or 128 + signal) and output.
RunResult Finish(pid_t pid, const std::string& output) {
  int status = 0;
  // Waits for the direct child only. Output is read once it has ended, so text a surviving helper
  // writes after the read is not in the result.
  waitpid(pid, &status, 0);
  RunResult result;
  // A program that returns 3 gives 3; one killed by signal 9 gives 128 + 9 = 137.
  result.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::ifstream in(output, std::ios::binary);
  result.output.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  unlink(output.c_str());
  return result;
}

RunResult Spawn(const std::vector<std::string>& argv, const fs::path& cwd) {
  std::string output;
  pid_t pid = Start(argv, cwd, output);
  return Finish(pid, output);
}

// The time limit is only passed on to wine-run; waiting on this side has no limit of its own.
std::vector<std::string> WineRunArgs(const fs::path& program, const std::vector<std::string>& args, int timeout_s) {
  std::vector<std::string> argv = {std::string(SOURCE_DIR) + "/tests/wine/wine-run", "--timeout",
                                   std::to_string(timeout_s), program.string()};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

}  // namespace

// Only the exact value "x86" selects 32-bit; an unset variable or any other text means x64.
std::string WineArch() {
  const char* arch = getenv("WINE_TEST_ARCH");
  return arch && std::string(arch) == "x86" ? "x86" : "x64";
}

namespace {
fs::path BuildBin(const std::string& arch) {
  return fs::path(SOURCE_DIR) / (arch == "x86" ? "build/win32/bin" : "build/win64/bin");
}
}  // namespace

fs::path PrefixFolder() { return fs::path(SOURCE_DIR) / ("build/wine-prefix-" + WineArch()); }

fs::path WindowsBin() { return BuildBin(WineArch()); }
fs::path OtherWindowsBin() { return BuildBin(WineArch() == "x86" ? "x64" : "x86"); }
fs::path HostBin() { return fs::path(BINARY_DIR) / "bin"; }

// Polls every 100 ms and checks once more after the deadline, so even 0 seconds gives one real
// check. The steady clock keeps the limit independent of changes to the system time.
bool WaitUntil(const std::function<bool()>& ready, int seconds) {
  for (auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
       std::chrono::steady_clock::now() < end;) {
    if (ready()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  return ready();
}

namespace {
constexpr char kVersionKey[] = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion";
// The 32-bit program-files folder that only a 64-bit prefix has.
const std::optional<std::string>& ProgramFilesX86Value() {
  // Queried once per process, because each query starts a Wine program. An empty result is kept as
  // well.
  static const std::optional<std::string> value = RegValue(kVersionKey, "ProgramFilesDir (x86)");
  return value;
}
}  // namespace

// Maps "C:\Program Files\App" to drive_c/Program Files/App in the prefix. Leading slashes must go
// first: joining a path that starts with "/" would discard the prefix folder. Throws for other
// drives and for relative paths.
fs::path HostPathOnDriveC(const std::string& windows_path) {
  if (windows_path.size() < 2 || (windows_path[0] != 'C' && windows_path[0] != 'c') || windows_path[1] != ':')
    throw std::runtime_error("not a path on drive C: " + windows_path);
  std::string rest = windows_path.substr(2);
  for (char& c : rest)
    if (c == '\\') c = '/';
  while (!rest.empty() && rest.front() == '/') rest.erase(0, 1);
  return PrefixFolder() / "drive_c" / rest;
}

// Where the x86 value is absent the prefix is 32-bit, and its plain program-files folder is the
// 32-bit one.
fs::path ProgramFiles32() {
  if (ProgramFilesX86Value()) return HostPathOnDriveC(*ProgramFilesX86Value());
  const std::optional<std::string> folder = RegValue(kVersionKey, "ProgramFilesDir");
  if (!folder) throw std::runtime_error("the prefix names no program-files folder");
  return HostPathOnDriveC(*folder);
}

std::string SoftwareKey32() { return ProgramFilesX86Value() ? "HKLM\\SOFTWARE\\Wow6432Node" : "HKLM\\SOFTWARE"; }

fs::path WineTempFolder() {
  const char* user = getenv("USER");
  return PrefixFolder() / "drive_c/users" / (user && *user ? user : "root") / "Temp";
}

std::vector<std::string> SupportFolders() {
  std::vector<std::string> found;
  // The error code makes a temp folder that does not exist yet count as holding no support
  // folders.
  std::error_code ec;
  for (const auto& e : fs::directory_iterator(WineTempFolder(), ec))
    if (e.is_directory() && e.path().filename().string().rfind("orv", 0) == 0) found.push_back(e.path().filename());
  std::sort(found.begin(), found.end());
  return found;
}

// Relies on drive Z: standing for the host's root, so /home/a/x.exe becomes Z:\home\a\x.exe.
// Relative paths are made absolute first.
std::string WindowsPath(const fs::path& host) {
  std::string text = "Z:" + fs::absolute(host).string();
  std::replace(text.begin(), text.end(), '/', '\\');
  return text;
}

// Without a given cwd the program starts in its own folder. A bare name such as "reg" has no
// parent path, and then the child keeps the current directory.
RunResult RunWindowsProgram(const fs::path& program, const std::vector<std::string>& args, int timeout_s,
                            const fs::path& cwd) {
  const std::vector<std::string> argv = WineRunArgs(program, args, timeout_s);
  // On the host side the exit code is the low byte of the program's.
  return Spawn(argv, cwd.empty() ? program.parent_path() : cwd);
}

RunningProgram::RunningProgram(const fs::path& program, const std::vector<std::string>& args, int timeout_s) {
  pid_ = Start(WineRunArgs(program, args, timeout_s), program.parent_path(), output_file_);
}

// An uncollected program is waited for here, so destruction can block until it ends; this also
// reaps the process and deletes its output file.
RunningProgram::~RunningProgram() {
  if (!waited_) Wait();
}

RunResult RunningProgram::Wait() {
  // Set before waiting so that the destructor does not wait for the same process again. Call Wait
  // at most once, since the process id is no longer valid after it.
  waited_ = true;
  return Finish(pid_, output_file_);
}

std::string EnsureDisplay() {
  // Runs on the first call only. If it throws, the static stays uninitialised and the next call
  // tries again. Setting DISPLAY makes programs started later inherit the same display.
  static std::string display = [] {
    // The display every program of the prefix uses (see tests/wine/wine-run).
    RunResult r = Spawn({std::string(SOURCE_DIR) + "/tests/wine/wine-run", "--print-display"}, {});
    std::string name = r.output;
    while (!name.empty() && (name.back() == '\n' || name.back() == '\r')) name.pop_back();
    if (r.exit_code != 0 || name.empty()) throw std::runtime_error("no X display for Wine: " + r.output);
    setenv("DISPLAY", name.c_str(), 1);
    return name;
  }();
  return display;
}

WorkFolder::WorkFolder(const std::string& name) {
  // The process id keeps test processes running at the same time apart; a folder left under a
  // reused id is cleared before use.
  path_ = fs::path(SOURCE_DIR) / "build/wine-work" / (name + "-" + std::to_string(getpid()));
  fs::remove_all(path_);
  fs::create_directories(path_);
}

WorkFolder::~WorkFolder() {
  std::error_code ec;
  // Any value of KEEP_WINE_WORK, even an empty one, keeps the folder for inspection. The error
  // code form avoids throwing from a destructor.
  if (!getenv("KEEP_WINE_WORK")) fs::remove_all(path_, ec);
}

// Packs with the host's orvpack around the Windows stub and library of the current architecture.
// Options have an order of precedence: with_res off overrides res_dir, and wxs wins over msi.
fs::path BuildPackage(const fs::path& folder, const PackageSpec& spec) {
  fs::create_directories(folder);
  const fs::path script = folder / ".script.src";
  // The temporary stream closes at the end of the statement, so the script is fully on disk before
  // orvpack starts.
  std::ofstream(script, std::ios::binary) << spec.script;
  std::vector<std::string> argv = {(HostBin() / "orvpack").string(), "assemble",
                                   "--stub", (WindowsBin() / "setup.exe").string(),
                                   "--orv", (WindowsBin() / "orv.dll").string(),
                                   "--out", folder.string(), "--source", script.string(),
                                   "--base", spec.base};
  if (!spec.with_res) argv.push_back("--no-res");
  else if (!spec.res_dir.empty()) argv.insert(argv.end(), {"--res-dir", spec.res_dir.string()});
  if (!spec.wxs.empty()) argv.insert(argv.end(), {"--wxs", spec.wxs.string()});
  else if (!spec.msi.empty()) argv.insert(argv.end(), {"--msi", spec.msi.string()});
  else argv.push_back("--no-msi");
  fs::path lang;
  if (!spec.language_file.empty()) {
    lang = folder / ".lang.txt";
    std::ofstream(lang, std::ios::binary) << spec.language_file;
    argv.insert(argv.end(), {"--lang", lang.string()});
  }
  if (!spec.bmp.empty()) argv.insert(argv.end(), {"--bmp", spec.bmp.string()});
  if (!spec.data_dir.empty()) argv.insert(argv.end(), {"--data", spec.data_dir.string()});
  for (const auto& [name, contents] : spec.web_media) argv.insert(argv.end(), {"--web", name + "=" + contents.string()});
  if (!spec.web_out.empty()) argv.insert(argv.end(), {"--web-out", spec.web_out.string()});
  RunResult r = Spawn(argv, folder);
  // The inputs are removed before the exit code is checked, so a failed run leaves neither of them
  // in the package folder.
  fs::remove(script);
  if (!lang.empty()) fs::remove(lang);
  if (r.exit_code != 0) throw std::runtime_error("orvpack assemble failed: " + r.output);
  return folder / (spec.base + ".exe");
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteAll(const fs::path& file, const std::string& data) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << data;
}

// Returns sorted paths relative to the folder with forward slashes, so lists compare equal
// whatever order the disk gives. A missing folder gives an empty list.
std::vector<std::string> FilesBelow(const fs::path& folder) {
  std::vector<std::string> files;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(folder, ec); !ec && it != fs::recursive_directory_iterator();
       it.increment(ec))
    if (it->is_regular_file()) files.push_back(fs::relative(it->path(), folder).generic_string());
  std::sort(files.begin(), files.end());
  return files;
}

Values ReadValues(const std::filesystem::path& file) {
  Values values;
  std::ifstream in(file, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Splits at the first "=", so "a=b=c" stores "b=c" under "a". Lines without one are skipped,
    // and a repeated name keeps its last value.
    const size_t eq = line.find('=');
    if (eq != std::string::npos) values[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return values;
}

// Blank lines are kept, but a final newline adds none: "a\r\n\r\nb\r\n" gives "a", "" and "b".
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// A change (add, delete) is tried a second time when reg.exe fails: under a busy wineserver
// its start can fail now and then, and a repeated add or delete changes nothing more.
bool Reg(const std::vector<std::string>& args) {
  if (RunWindowsProgram("reg", args).exit_code == 0) return true;
  // A failed query is not repeated, since failure is also the normal answer for a missing key.
  const bool change = !args.empty() && (args[0] == "add" || args[0] == "delete");
  return change && RunWindowsProgram("reg", args).exit_code == 0;
}

bool RegKeyExists(const std::string& key) { return Reg({"query", key}); }

// An empty name asks for the key's default value; the first value line is then taken whatever
// label reg prints for it. Otherwise the name must match the printed one exactly, including case.
std::optional<TypedValue> QueryValue(const std::string& key, const std::string& name) {
  std::vector<std::string> args = {"query", key};
  if (name.empty()) args.push_back("/ve");
  else args.insert(args.end(), {"/v", name});
  const RunResult r = RunWindowsProgram("reg", args);
  if (r.exit_code != 0) return std::nullopt;
  // "    NAME    REG_TYPE    DATA"
  const std::regex line_shape("^    (.*?)    (REG_[A-Z_]+)    ?(.*)$");
  for (const std::string& line : Lines(r.output)) {
    std::smatch m;
    if (std::regex_match(line, m, line_shape) && (name.empty() || m[1] == name))
      return TypedValue{m[2].str(), m[3].str()};
  }
  return std::nullopt;
}

std::optional<std::string> RegValue(const std::string& key, const std::string& name) {
  const std::optional<TypedValue> value = QueryValue(key, name);
  if (!value) return std::nullopt;
  return value->data;
}

// No value means delete, so a saved absence can be put back. The result of reg is ignored, and /f
// keeps it from asking for confirmation.
void SetValue(const std::string& key, const std::string& name, const std::optional<TypedValue>& value) {
  if (value) Reg({"add", key, "/v", name, "/t", value->type, "/d", value->data, "/f"});
  else Reg({"delete", key, "/v", name, "/f"});
}

SavedValues::SavedValues(const std::string& tag, const std::vector<ValueName>& values)
    : file_(PrefixFolder().string() + ".saved-" + tag) {
  // Must come before the values are read: if an earlier run left its file, the registry may still
  // hold test values, which would otherwise be recorded as the originals.
  Restore(file_);
  std::ofstream out(file_);
  for (const ValueName& v : values) {
    const std::optional<TypedValue> value = QueryValue(v.key, v.name);
    // Four lines per value: key, name, type and data. A type of "-" records that the value did not
    // exist.
    out << v.key << "\n" << v.name << "\n" << (value ? value->type : "-") << "\n" << (value ? value->data : "") << "\n";
  }
}

void SavedValues::Restore(const fs::path& file) {
  std::ifstream in(file);
  if (!in) return;
  std::string key, name, type, data;
  while (std::getline(in, key) && std::getline(in, name) && std::getline(in, type) && std::getline(in, data))
    SetValue(key, name, type == "-" ? std::nullopt : std::optional<TypedValue>(TypedValue{type, data}));
  in.close();
  // Removed only after the values are written back, so an interrupted restore can be repeated from
  // the same file.
  fs::remove(file);
}

namespace {
constexpr const char* kEnvironment = "HKCU\\Environment";
}  // namespace

// The saved member is initialised before the body runs, so the old TEMP and TMP are on disk before
// either is overwritten.
TempInEnvironment::TempInEnvironment(const std::string& folder)
    : saved_("temp", {{kEnvironment, "TEMP"}, {kEnvironment, "TMP"}}) {
  for (const char* name : {"TEMP", "TMP"}) SetValue(kEnvironment, name, TypedValue{"REG_SZ", folder});
}

}  // namespace setup::wine
