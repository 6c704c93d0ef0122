// Runs Windows programs and setups under Wine for end-to-end tests.
#pragma once
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace setup::wine {

struct RunResult {
  int exit_code = -1;   // the program's exit code; 124 when it ran past its time limit
  std::string output;   // what it wrote to standard output and standard error
};

// Runs `program` (a host path to a Windows executable) with `args` under Wine in the test
// prefix, in folder `cwd` (the program's folder when empty), killing it after `timeout_s`.
RunResult RunWindowsProgram(const std::filesystem::path& program, const std::vector<std::string>& args,
                            int timeout_s = 60, const std::filesystem::path& cwd = {});

// A program started under Wine without waiting for it.
class RunningProgram {
 public:
  RunningProgram(const std::filesystem::path& program, const std::vector<std::string>& args, int timeout_s = 60);
  ~RunningProgram();
  // Waits for the program's end and returns its result.
  RunResult Wait();

 private:
  int pid_ = -1;
  std::string output_file_;
  bool waited_ = false;
};

// The X display the prefix's programs use: $DISPLAY when set, otherwise the Xvfb server
// that tests/wine/wine-run keeps for the prefix. Sets $DISPLAY and returns its name.
std::string EnsureDisplay();

// The Windows path ("Z:\...") under which Wine sees a host path.
std::string WindowsPath(const std::filesystem::path& host);

// The Windows build under test, from WINE_TEST_ARCH: "x64" (the default) or "x86".
std::string WineArch();

// The folder with the programs of the Windows build under test (build/win64/bin for x64,
// build/win32/bin for x86), the other architecture's folder, and the host tools.
std::filesystem::path WindowsBin();
std::filesystem::path OtherWindowsBin();
std::filesystem::path HostBin();

// The test prefix of the build under test (build/wine-prefix-x64 or -x86), as a host path.
std::filesystem::path PrefixFolder();

// The temporary folder (TEMP) of programs run in the test prefix, as a host path.
std::filesystem::path WineTempFolder();

// The support folders (TEMP "orvN") present in the prefix, sorted.
std::vector<std::string> SupportFolders();

// A fresh folder below build/wine-work for one test, removed again when the object goes.
class WorkFolder {
 public:
  explicit WorkFolder(const std::string& name);
  ~WorkFolder();
  const std::filesystem::path& Path() const { return path_; }
  std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

 private:
  std::filesystem::path path_;
};

struct PackageSpec {
  std::string script;                 // script source text (compiled by orvpack)
  std::string base = "setup";         // BASE of BASE.exe, BASE.res, BASE.msi
  std::filesystem::path res_dir;      // folder archived into BASE.res ("" = empty archive)
  bool with_res = true;
  std::filesystem::path wxs;          // installer source built with wixl, or
  std::filesystem::path msi;          // a ready package, or neither (no BASE.msi)
  std::string language_file;          // text appended to orv.dll ("" = none)
  std::filesystem::path bmp;          // setup.bmp
  std::filesystem::path data_dir;     // data\ folder
  // Web media archives built by orvpack (block name, folder of its contents) into web_out,
  // their digests written into the script's Web Media Blocks.
  std::vector<std::pair<std::string, std::filesystem::path>> web_media;
  std::filesystem::path web_out;
};

// Lays out a package in `folder` with orvpack assemble from the built stub and library.
// Returns the path of BASE.exe. Throws std::runtime_error when orvpack fails.
std::filesystem::path BuildPackage(const std::filesystem::path& folder, const PackageSpec& spec);

// A whole file's bytes ("" when it cannot be read), and a file written whole (its folder
// created first).
std::string ReadAll(const std::filesystem::path& file);
void WriteAll(const std::filesystem::path& file, const std::string& data);

// The NAME=VALUE lines of a file written by a test script (CR LF or LF line ends); lines
// without "=" are passed over, and a later line for a name wins.
using Values = std::map<std::string, std::string>;
Values ReadValues(const std::filesystem::path& file);

// The lines of a text (CR LF or LF line ends), without their ends.
std::vector<std::string> Lines(const std::string& text);

// The prefix's registry through its own reg.exe: a command's success, whether a key exists,
// and the data of one value as reg.exe prints it (nullopt when the key or value is missing;
// an empty name asks for the key's default value).
bool Reg(const std::vector<std::string>& args);
bool RegKeyExists(const std::string& key);
std::optional<std::string> RegValue(const std::string& key, const std::string& name);

// A registry value with its type as reg.exe names it ("REG_SZ"), read and written through
// reg.exe; nullopt for a missing value, and setting nullopt deletes the value.
struct TypedValue {
  std::string type, data;
};
std::optional<TypedValue> QueryValue(const std::string& key, const std::string& name);
void SetValue(const std::string& key, const std::string& name, const std::optional<TypedValue>& value);

struct ValueName {
  std::string key, name;
};

// Registry values of the prefix changed for a test and put back however it ends. What they
// were is also kept in a file beside the prefix (named by `tag`) until they are back, so a
// run killed in the middle is mended by the next one.
class SavedValues {
 public:
  SavedValues(const std::string& tag, const std::vector<ValueName>& values);
  ~SavedValues() { Restore(file_); }

 private:
  static void Restore(const std::filesystem::path& file);
  std::filesystem::path file_;
};

// The prefix's TEMP and TMP point at `folder` while the object lives.
class TempInEnvironment {
 public:
  explicit TempInEnvironment(const std::string& folder);

 private:
  SavedValues saved_;
};

// Waits until `ready` holds, looking again every 100 ms, at most `seconds` (a bound that only
// a broken run reaches); answers whether it holds.
bool WaitUntil(const std::function<bool()>& ready, int seconds);

// Where the prefix puts a package for 32-bit Windows, asked of the prefix itself: a 64-bit
// prefix has a separate program-files folder and registry view for 32-bit programs
// ("C:\Program Files (x86)", HKLM\SOFTWARE\Wow6432Node), a 32-bit prefix has one of each.
// The folder is a host path; the key is the SOFTWARE key of that view, without a trailing "\".
std::filesystem::path ProgramFiles32();
std::string SoftwareKey32();

// The host path of a Windows path on the prefix's drive C: ("C:\a\b" -> .../drive_c/a/b).
std::filesystem::path HostPathOnDriveC(const std::string& windows_path);

// Every file below `folder`, as paths relative to it with "/" separators, sorted.
std::vector<std::string> FilesBelow(const std::filesystem::path& folder);

}  // namespace setup::wine
