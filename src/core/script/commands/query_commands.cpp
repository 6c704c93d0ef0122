// The query commands: each looks something up on the machine and stores the answer in a
// script variable. None of them changes the machine, except that "Get Temporary File" has
// the system create an empty file.
#include "script/commands/query_commands.hpp"

#include "base/int_text.hpp"
#include "base/path_text.hpp"
#include "base/text.hpp"
#include "script/commands/command_families.hpp"
#include "support/version_text.hpp"
#include "script/script_error.hpp"
#include "script/script_run.hpp"
#include "support/file_utils.hpp"

namespace setup {

namespace {

// The extension of a file name, from its last "." on; "" when it has none.
std::string ExtensionOf(const std::string& name) {
  // The last dot decides, so "a.tar.gz" gives ".gz", and a name that starts with its one dot, such
  // as ".profile", is extension from end to end.
  size_t dot = name.rfind('.');
  return dot == std::string::npos ? "" : name.substr(dot);
}

// Used for parameters that are input text. Parameters that name a result variable are read with
// Param instead, so that the name itself is not expanded.
std::string PathParam(ScriptRun& run, long long k) { return run.variables.ExpandPath(run.Param(k)); }

// A string value of a registry key read-only; "" when the key or value is missing or holds
// no text.
std::string RegistryText(Registry& registry, RegistryRoot root, const std::string& key, const std::string& name) {
  RegistryValue value;
  if (!registry.ReadValue(root, key, name, value)) return "";
  const bool text = value.kind == RegistryValue::Kind::String || value.kind == RegistryValue::Kind::ExpandString;
  return text ? value.text : "";
}

// Without a comma find gives npos, and substr then returns the whole text.
std::string CutAtComma(const std::string& text) { return text.substr(0, text.find(',')); }

// Tries three registry values in turn and returns the first that is not empty. The virtual root
// entries can carry more fields after the folder, separated by commas, so they are cut at the
// first comma; PathWWWRoot is used as it stands.
std::string WebServerRoot(Registry& registry) {
  std::string root = RegistryText(registry, RegistryRoot::LocalMachine, "SOFTWARE\\Microsoft\\InetStp", "PathWWWRoot");
  if (!root.empty()) return root;
  const std::string roots = "SYSTEM\\CurrentControlSet\\Services\\W3SVC\\Parameters\\Virtual Roots\\";
  root = CutAtComma(RegistryText(registry, RegistryRoot::LocalMachine, roots, "/"));
  if (root.empty()) root = CutAtComma(RegistryText(registry, RegistryRoot::LocalMachine, roots, "/,"));
  return root;
}

std::string QuickLaunchFolder(Registry& registry) {
  const std::string app_data = RegistryText(registry, RegistryRoot::CurrentUser,
                                            "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\",
                                            "AppData");
  // Without this test a missing value would still produce a path, built from the fixed tail alone,
  // and the caller could not tell that the lookup failed.
  if (app_data.empty()) return "";
  return IncludeTrailingBackslash(app_data) + "Microsoft\\Internet Explorer\\Quick Launch\\";
}

// Turns the comparison round: the limit must not be newer than the version, so an equal version
// passes.
bool AtLeast(const VersionParts& version, const VersionParts& limit) {
  return !IsNewerVersion(limit, version);
}

}  // namespace

// "Get Environment": %NAME% expanded by the process environment.
void GetEnvironment(ScriptRun& run) {
  // The lookup is a text expansion, not a direct read: for the name PATH the session is given
  // "%PATH%". No check for an undefined variable is made here, so the answer is whatever the
  // expansion returns.
  const std::string name = run.variables.ExpandText(run.Param(1));
  run.variables.SetResult(RefOrName(run.Param(2)), run.Platform().session->ExpandEnvironment("%" + name + "%"));
}

void GetFileVersion(ScriptRun& run) {
  const std::string file = PathParam(run, 1);
  run.variables.SetResult(RefOrName(run.Param(2)), VersionText(VersionOf(run.Platform().system->GetFileVersionNumbers(file))));
}

// The temporary folder is the one start-up found, whatever TEMPDIR holds now.
void GetTemporaryFile(ScriptRun& run) {
  run.variables.SetResult(RefOrName(run.Param(1)), run.Platform().files->CreateTempFile(run.options.startup.temp_dir, "orv"));
}

// Parameter 3 picks the test: true asks for a file, anything else for a folder.
void DoesFileOrFolderExist(ScriptRun& run) {
  const std::string result = run.Param(1);
  const std::string path = PathParam(run, 2);
  FileSystem& files = *run.Platform().files;
  run.variables.SetResult(result, BoolText(IsTrueText(run.Param(3)) ? FileExists(files, path) : FolderExists(files, path)));
}

// Works in place: the variable named by parameter 1 supplies the path and receives the converted
// one.
void ConvertPath(ScriptRun& run) {
  const std::string name = run.Param(1);
  const std::string path = run.variables.ExpandPath(run.variables.Get(name));
  FileSystem& files = *run.Platform().files;
  uint32_t attributes = 0;
  // The attributes themselves are not used; the call serves as an existence test for files and
  // folders alike. A path that fails it empties the variable.
  if (!files.Attributes(path, attributes)) {
    run.variables.Set(name, "");
    return;
  }
  run.variables.Set(name, IsTrueText(run.Param(2)) ? files.ShortPath(path) : run.Platform().system->GetLongPath(path));
}

// Works in place like ConvertPath. The part is computed before Set is called, so a code that is no
// integer fails the statement with the variable unchanged.
void ExtractPath(ScriptRun& run) {
  const std::string name = run.Param(1);
  const std::string path = run.variables.ExpandPath(run.variables.Get(name));
  run.variables.Set(name, ExtractPathPart(path, TextToInt(run.Param(2))));
}

void GetIniFileSettings(ScriptRun& run) {
  const std::string result = run.Param(1);
  run.variables.SetResult(result, run.Platform().files->ReadIniString(PathParam(run, 2), PathParam(run, 3), PathParam(run, 4)));
}

// Stores "" for an unknown root code, a missing value and a value that is neither a plain string
// nor a DWORD. Expandable strings are among those, although RegistryText accepts them.
void ReadRegistry(ScriptRun& run) {
  const std::string result = run.Param(1);
  const int32_t code = TextToInt(run.Param(2));
  const std::string key = PathParam(run, 3);
  const std::string name = PathParam(run, 4);
  std::string answer;
  RegistryRoot root;
  RegistryValue value;
  // The order matters: root has no value until RegistryRootOfCode accepts the code, and the short
  // circuit keeps ReadValue from using it before that.
  if (RegistryRootOfCode(code, root) && run.Platform().registry->ReadValue(root, key, name, value)) {
    if (value.kind == RegistryValue::Kind::String) answer = value.text;
    // DWORDs are stored as signed text, so 0xFFFFFFFF becomes "-1".
    if (value.kind == RegistryValue::Kind::Dword) answer = std::to_string(static_cast<int32_t>(value.dword));
  }
  run.variables.SetResult(result, answer);
}

void GetSystemSettings(ScriptRun& run) {
  const std::string result = run.Param(1);
  const int32_t code = TextToInt(run.Param(2));
  run.variables.SetResult(result, SystemSettingAnswer(code, *run.Platform().system, *run.Platform().registry));
}

// Answers whether the file is newer than the reference; equal versions give FALSE. Parameter 3
// chooses the reference, either the file in parameter 4 or the version text in parameter 5, and
// the parameter not chosen is not read.
void CheckFileVersion(ScriptRun& run) {
  const std::string result = run.Param(1);
  SystemInfo& system = *run.Platform().system;
  const VersionParts file = VersionOf(system.GetFileVersionNumbers(PathParam(run, 2)));
  const VersionParts reference = IsTrueText(run.Param(3))
                                     ? VersionOf(system.GetFileVersionNumbers(PathParam(run, 4)))
                                     : ParseVersionText(run.variables.ExpandText(run.Param(5)));
  run.variables.SetResult(result, BoolText(IsNewerVersion(file, reference)));
}

void GetFolderLocation(ScriptRun& run) {
  const std::string result = run.Param(1);
  const int32_t code = TextToInt(run.Param(2));
  const bool all_users = IsTrueText(run.Param(3));
  ScriptPlatform& platform = run.Platform();
  run.variables.SetResult(result, FolderLocation(code, all_users, *platform.system, *platform.files, *platform.registry));
}

// Here the result name is parameter 2 and the input parameter 1. Just the default install state
// counts as installed; a product that is merely advertised gives FALSE.
void IsMsiSetupInstalled(ScriptRun& run) {
  const std::string result = run.Param(2);
  const std::string product = PathParam(run, 1);
  run.variables.SetResult(result, BoolText(run.Platform().installer->QueryProductState(product) == kInstallStateDefault));
}

// For "C:\Apps\Tool\run.tar.gz" the codes 0 to 5 give "run.tar.gz", "run.tar", "gz",
// "C:\Apps\Tool\", "C:\Apps\" and "C:\".
std::string ExtractPathPart(const std::string& path, int32_t code) {
  const std::string name = ExtractFileName(path);
  switch (code) {
    case 0: return name;
    case 1: return name.substr(0, name.size() - ExtensionOf(name).size());
    case 2: {
      const std::string extension = ExtensionOf(name);
      // The test is needed because substr(1) throws on an empty string; a lone "." passes it and
      // gives "".
      return extension.empty() ? "" : extension.substr(1);
    }
    case 3: return IncludeTrailingBackslash(ExtractFilePath(path));
    case 4: {
      const std::string folder = IncludeTrailingBackslash(ExtractFilePath(path));
      // The trailing backslash has to go first, or ExtractFilePath would return the same folder
      // instead of its parent.
      return IncludeTrailingBackslash(ExtractFilePath(ExcludeTrailingBackslash(folder)));
    }
    case 5: return ExtractFileDrive(path) + "\\";
    default: return path;
  }
}

// The code ranges follow one another without overlap, and inside a range the code's offset selects
// the limit. A new code needs its range and its table row changed together.
std::string SystemSettingAnswer(int32_t code, SystemInfo& system, Registry& registry) {
  if (code == 0) return BoolText(system.IsUserAdmin());
  if (code >= 1 && code <= 7) {
    // Code 1 asks for 32 - 2 = 30 MB and code 7 for 2048 - 2 = 2046 MB. The 2 MB margin lets a
    // machine pass that reports slightly less than its nominal memory.
    const uint64_t megabytes = (uint64_t{32} << (code - 1)) - 2;
    return BoolText(system.GetMemoryStatus(true).physical >= megabytes * 1048576);
  }
  if (code >= 8 && code <= 12) {
    static constexpr int sizes[][2] = {{800, 600}, {1024, 768}, {1280, 1024}, {1600, 1200}, {1920, 1440}};
    const ScreenSize screen = system.GetScreenSize();
    // Width and height must both reach the limit: 1366 x 768 passes code 9 but fails code 10, and
    // a screen turned to 768 x 1024 fails code 9.
    return BoolText(screen.width >= sizes[code - 8][0] && screen.height >= sizes[code - 8][1]);
  }
  // Codes 13 to 16 ask for at least 8, 16, 24 and 32 bits.
  if (code >= 13 && code <= 16) return BoolText(system.GetColorDepth().bits >= 8 * (code - 12));
  if (code == 17) return BoolText(!system.IsNtFamily());
  if (code == 18) return BoolText(system.IsNtFamily());
  if (code >= 19 && code <= 26) {
    // These are minimum versions and the Windows family is not looked at, so codes 19 and 23
    // answer alike. Version 5.1 passes codes 19 to 25 and fails 26.
    static constexpr int32_t limits[][2] = {{4, 0}, {4, 10}, {4, 11}, {4, 90}, {4, 0}, {5, 0}, {5, 1}, {5, 2}};
    const OsVersion os = system.GetOsVersion();
    const int32_t major = static_cast<int32_t>(os.major), minor = static_cast<int32_t>(os.minor);
    const int32_t* limit = limits[code - 19];
    // The minor number counts when the major numbers tie: 5.0 passes the limit 4.90 although 0 is
    // below 90.
    return BoolText(major > limit[0] || (major == limit[0] && minor >= limit[1]));
  }
  // Code 27 asks for service pack 1 or later, code 32 for 6 or later.
  if (code >= 27 && code <= 32) return BoolText(system.GetOsVersion().service_pack >= code - 26);
  if (code == 33) return std::to_string(system.GetSystemLanguage().value);
  if (code == 34) return system.GetSystemLanguage().name;
  if (code == 35) return system.GetRegisteredUser().owner;
  if (code == 36) return system.GetRegisteredUser().organization;
  if (code >= 37 && code <= 52) {
    // Runs from newest to oldest, so a higher code is easier to meet: 5.5.4522.1800 passes codes
    // 40 to 52 and fails 37 to 39.
    static constexpr VersionParts browsers[] = {
        {6, 0, 2800, 1106}, {6, 0, 2600, 0},    {5, 5, 4807, 2300}, {5, 5, 4522, 1800},
        {5, 5, 4134, 100},  {5, 0, 3502, 5400}, {5, 0, 3314, 2100}, {5, 0, 2919, 6307},
        {5, 0, 2014, 213},  {4, 72, 3612, 1707}, {4, 72, 3110, 3},   {4, 72, 2106, 7},
        {4, 71, 1712, 5},   {4, 70, 1300, 0},   {4, 70, 1215, 0},   {4, 70, 1155, 0}};
    // The version of shdocvw.dll stands for that of Internet Explorer. Folder and name are joined
    // without a separator, so GetSystemFolder has to end in a backslash.
    const VersionParts installed = VersionOf(system.GetFileVersionNumbers(system.GetSystemFolder() + "shdocvw.dll"));
    return BoolText(AtLeast(installed, browsers[code - 37]));
  }
  if (code >= 53 && code <= 57) {
    RegistryValue value;
    if (!registry.ReadValue(RegistryRoot::LocalMachine, "SOFTWARE\\Microsoft\\INetStp", "MajorVersion", value))
      return BoolText(false);
    if (value.kind != RegistryValue::Kind::Dword) throw ScriptError("Invalid data type for 'MajorVersion'");
    // Code 53 asks for major version 6 or later, and the limit falls by one per code down to 2 for
    // code 57.
    return BoolText(static_cast<int32_t>(value.dword) >= 6 - (code - 53));
  }
  return "";
}

// The row is the folder code and the column the user scope. Rows with equal numbers ignore
// all_users; code 14 gives 2 for the current user and 23 for all users.
int FolderCsidl(int32_t code, bool all_users) {
  // Current user, all users; -1 where the folder is computed otherwise.
  static constexpr int table[28][2] = {
      {32, 32}, {33, 33}, {5, 5},   {6, 31},  {13, 53}, {39, 54}, {14, 55}, {19, 19}, {27, 27}, {-1, -1},
      {-1, -1}, {48, 47}, {11, 22}, {7, 24},  {2, 23},  {26, 35}, {59, 59}, {0, 25},  {20, 20}, {40, 62},
      {38, 43}, {8, 8},   {9, 9},   {-1, -1}, {21, 21}, {-1, -1}, {-1, -1}, {-1, -1}};
  if (code < 0 || code > 27) return -1;
  return table[code][all_users ? 1 : 0];
}

std::string FolderLocation(int32_t code, bool all_users, SystemInfo& system, FileSystem& files, Registry& registry) {
  std::string folder;
  const int csidl = FolderCsidl(code, all_users);
  // Zero is a valid shell folder number (code 17, current user), so the test must not be "greater
  // than 0".
  if (csidl >= 0) {
    folder = system.GetSpecialFolder(csidl);
  } else {
    // These cases must match the -1 rows of the FolderCsidl table. They ignore all_users, and a
    // code outside the table falls to the default and leaves the folder empty.
    switch (code) {
      case 9: folder = system.GetBootDir(); break;
      case 10: folder = system.GetFirstCdromDrive(); break;
      case 23: folder = system.GetSystemFolder(); break;
      case 25: folder = files.WindowsFolder(); break;
      case 26: folder = QuickLaunchFolder(registry); break;
      case 27: folder = WebServerRoot(registry); break;
      default: break;
    }
  }
  // The sources differ in whether they end in a backslash, as QuickLaunchFolder does, so the
  // ending is made uniform here.
  return IncludeTrailingBackslash(folder);
}

}  // namespace setup
