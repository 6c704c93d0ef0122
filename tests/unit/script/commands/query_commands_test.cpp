/*
 * Checks the statements that read facts from the machine and store them in variables. The first
 * tests call the answer functions directly on a fake system, registry and file system, changing
 * the fakes between calls. Because those changes add up within a test, the order of the steps
 * matters. The later tests run whole scripts through QueryRun and read the variables afterwards,
 * which also covers how result names, paths and bad numbers are treated.
 */
#include "script/commands/query_commands.hpp"

#include <gtest/gtest.h>

#include "base/int_text.hpp"
#include "script/script_error.hpp"
#include "support/system_info_rules.hpp"
#include "script_fixture.hpp"

namespace setup {
namespace {

using testing::FakeRegistry;
using testing::FakeSystemInfo;
using testing::Harness;
using testing::HostFileSystem;
using testing::SetVar;
using testing::Stmt;

// Code 0 gives the file name, 1 the name up to its last dot, 2 the text after that dot, 3 the
// folder, 4 the folder above it and 5 the root. Folders come back with a closing backslash. For
// "setup.tar.gz" the last dot splits the name into "setup.tar" and "gz".
TEST(ExtractPathPart, Codes) {
  struct Case {
    const char* path;
    int32_t code;
    const char* expected;
  };
  const Case cases[] = {
      {"C:\\a.b\\setup.tar.gz", 0, "setup.tar.gz"},
      {"C:\\a.b\\setup.tar.gz", 1, "setup.tar"},
      {"C:\\a.b\\setup.tar.gz", 2, "gz"},
      {"C:\\a.b\\setup.tar.gz", 3, "C:\\a.b\\"},
      {"C:\\a.b\\setup.tar.gz", 4, "C:\\"},
      {"C:\\a.b\\setup.tar.gz", 5, "C:\\"},
      {"C:\\x\\my.execute.exe", 1, "my.execute"},
      {"C:\\a.b\\README", 1, "README"},  // no extension: the dot of the folder does not count
      {"C:\\a.b\\README", 2, ""},
      {"setup.exe", 3, ""},              // no folder stays empty
      {"C:setup.exe", 3, "C:\\"},
      {"C:\\one\\two\\", 0, ""},
      {"C:\\one\\two\\", 4, "C:\\one\\"},
      {"\\\\server\\share\\dir\\f.txt", 5, "\\\\server\\share\\"},
      {"\\\\server\\share", 5, "\\\\server\\share\\"},
      {"C:\\a\\b.c", 6, "C:\\a\\b.c"},   // codes outside the table keep the path
      {"C:\\a\\b.c", -1, "C:\\a\\b.c"},
  };
  for (const Case& c : cases) EXPECT_EQ(ExtractPathPart(c.path, c.code), c.expected) << c.path << " code " << c.code;
}

TEST(SystemSettingAnswer, MachineFigures) {
  FakeSystemInfo system;
  FakeRegistry registry;
  // The fakes are captured by reference, so each call sees the values set just before it.
  auto answer = [&](int32_t code) { return SystemSettingAnswer(code, system, registry); };

  system.memory.physical = uint64_t{2047} << 20;
  EXPECT_EQ(answer(7), "TRUE");  // 2046 MB asked for
  // One byte below 2046 MB is already too little for code 7, so the comparison is made on bytes
  // and not on rounded megabytes.
  system.memory.physical = (uint64_t{2046} << 20) - 1;
  EXPECT_EQ(answer(7), "FALSE");
  // The same amount is enough for code 6, whose limit is lower.
  EXPECT_EQ(answer(6), "TRUE");
  system.memory.physical = uint64_t{30} << 20;
  EXPECT_EQ(answer(1), "TRUE");

  system.screen = {1280, 800};
  EXPECT_EQ(answer(8), "TRUE");
  EXPECT_EQ(answer(9), "TRUE");
  EXPECT_EQ(answer(10), "FALSE");  // wide enough, not high enough
  // A depth of 24 bits meets code 15 but not code 16.
  system.depth.bits = 24;
  EXPECT_EQ(answer(15), "TRUE");
  EXPECT_EQ(answer(16), "FALSE");

  struct Os {
    bool nt_family;
    OsVersion os;
    const char* answers;  // codes 17 to 32 in order, "T" or "F"
  };
  // Code 17 is true outside the NT family and code 18 inside it. Codes 27 to 32 follow the service
  // pack number: 6 turns on all six, 3 the first three and 0 none. Version 4.11 fails code 22
  // although 5.1 passes it.
  const Os systems[] = {
      {false, {4, 0, 0}, "TFTFFFTFFFFFFFFF"},   // Windows 95
      {true, {4, 0, 6}, "FTTFFFTFFFTTTTTT"},    // NT 4.0 SP6
      {false, {4, 11, 0}, "TFTTTFTFFFFFFFFF"},  // 98 SE
      {true, {5, 1, 3}, "FTTTTTTTTFTTTFFF"},    // XP SP3
      {true, {10, 0, 0}, "FTTTTTTTTTFFFFFF"},
  };
  for (const Os& s : systems) {
    system.nt_family = s.nt_family;
    system.os = s.os;
    // The answer for a code sits at index code - 17, so code 17 reads the first letter and code 32
    // the last of the sixteen.
    for (int32_t code = 17; code <= 32; ++code)
      EXPECT_EQ(answer(code), s.answers[code - 17] == 'T' ? "TRUE" : "FALSE")
          << "code " << code << " on " << s.os.major << "." << s.os.minor;
  }

  // Two 16-bit halves are printed as one decimal number: 0x04E4 * 65536 + 0x0409 = 1252 * 65536 +
  // 1033 = 82052105.
  EXPECT_EQ(answer(33), "82052105");  // 0x04E40409
  EXPECT_EQ(answer(34), "English (United States)");
  EXPECT_EQ(answer(35), "Ann Owner");
  EXPECT_EQ(answer(36), "Ann Corp");
  system.admin = false;
  EXPECT_EQ(answer(0), "FALSE");
  // A code past the table or below zero gives an empty text and not an error.
  EXPECT_EQ(answer(58), "");
  EXPECT_EQ(answer(-1), "");
}

TEST(SystemSettingAnswer, BrowserAndWebServerVersions) {
  FakeSystemInfo system;
  FakeRegistry registry;
  auto answer = [&](int32_t code) { return SystemSettingAnswer(code, system, registry); };
  const std::string shdocvw = system.system_folder + "shdocvw.dll";

  // A version arrives as two 32-bit numbers with two parts in each, the high half first.
  // 0x00060000 is 6.0, and 2800 shifted up by 16 bits joined with 1106 is 2800.1106.
  system.versions[shdocvw] = SplitFileVersion(0x00060000, (2800u << 16) | 1106);  // 6.0.2800.1106
  EXPECT_EQ(answer(37), "TRUE");
  EXPECT_EQ(answer(52), "TRUE");
  // One less in the last part fails code 37, so all four parts count. Code 38 has a lower limit
  // and still passes.
  system.versions[shdocvw] = SplitFileVersion(0x00060000, (2800u << 16) | 1105);
  EXPECT_EQ(answer(37), "FALSE");
  EXPECT_EQ(answer(38), "TRUE");
  // The minor part is hexadecimal here: 0x46 is 70. Version 4.70.1215.0 reaches the limit of code
  // 51 but not that of code 50.
  system.versions[shdocvw] = SplitFileVersion(0x00040046, (1215u << 16));  // 4.70.1215.0
  EXPECT_EQ(answer(50), "FALSE");
  EXPECT_EQ(answer(51), "TRUE");

  EXPECT_EQ(answer(53), "FALSE");  // no web server key
  const char* key = "SOFTWARE\\Microsoft\\INetStp";
  // Major version 5 is too low for code 53 and enough for codes 54 and 57.
  registry.PutDword(RegistryRoot::LocalMachine, key, "MajorVersion", 5);
  EXPECT_EQ(answer(53), "FALSE");
  EXPECT_EQ(answer(54), "TRUE");
  EXPECT_EQ(answer(57), "TRUE");
  // Overwrites the number with a string. An absent key means no web server and answers FALSE, but
  // a key without a usable number is an error.
  registry.Put(RegistryRoot::LocalMachine, key, "MajorVersion", {RegistryValue::Kind::String, "7", 0});
  EXPECT_THROW(answer(53), ScriptError);  // the key exists without a DWORD value
}

TEST(FolderLocation, CodesAndComputedFolders) {
  FakeSystemInfo system;
  HostFileSystem files;
  FakeRegistry registry;
  auto folder = [&](int32_t code, bool all_users) { return FolderLocation(code, all_users, system, files, registry); };

  EXPECT_EQ(folder(20, false), "C:\\Program Files\\");
  // For code 20 the all-users flag switches to a different folder, the one for common files.
  EXPECT_EQ(folder(20, true), "C:\\Program Files\\Common Files\\");  // a trailing backslash is added
  EXPECT_EQ(folder(17, false), "C:\\Users\\ann\\Desktop\\");
  EXPECT_EQ(folder(17, true), "C:\\Users\\Public\\Desktop\\");
  EXPECT_EQ(folder(2, true), "C:\\Users\\ann\\Documents\\");  // no all-users variant
  EXPECT_EQ(folder(10, false), "");                           // no CD-ROM drive
  system.cdrom = "D:\\";
  EXPECT_EQ(folder(10, false), "D:\\");
  // A bare drive also gets its closing backslash.
  system.boot_dir = "C:";
  EXPECT_EQ(folder(9, false), "C:\\");
  EXPECT_EQ(folder(23, false), "C:\\WINDOWS\\system32\\");
  // The Windows folder comes from the file system object and not from the system information.
  files.windows_folder = "D:\\WINNT";
  EXPECT_EQ(folder(25, true), "D:\\WINNT\\");
  EXPECT_EQ(folder(28, false), "");
  EXPECT_EQ(folder(-1, false), "");

  // Without the AppData value the answer is empty. The fixed tail of the path is not returned
  // alone.
  EXPECT_EQ(folder(26, false), "");
  registry.Put(RegistryRoot::CurrentUser, "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders\\",
               "AppData", {RegistryValue::Kind::String, "C:\\Users\\ann\\AppData\\Roaming", 0});
  EXPECT_EQ(folder(26, false), "C:\\Users\\ann\\AppData\\Roaming\\Microsoft\\Internet Explorer\\Quick Launch\\");

  // Code 27 has three sources, added here from the weakest to the strongest: the "/," entry, then
  // "/", then PathWWWRoot. Each later one takes over while the earlier ones are still present.
  EXPECT_EQ(folder(27, false), "");
  const char* roots = "SYSTEM\\CurrentControlSet\\Services\\W3SVC\\Parameters\\Virtual Roots\\";
  registry.Put(RegistryRoot::LocalMachine, roots, "/,", {RegistryValue::Kind::String, "D:\\old,,1", 0});
  // The text is cut at its first comma, so "D:\old,,1" becomes "D:\old" and then gets its
  // backslash.
  EXPECT_EQ(folder(27, false), "D:\\old\\");
  registry.Put(RegistryRoot::LocalMachine, roots, "/", {RegistryValue::Kind::String, "C:\\wwwroot,,201", 0});
  EXPECT_EQ(folder(27, false), "C:\\wwwroot\\");
  registry.Put(RegistryRoot::LocalMachine, "SOFTWARE\\Microsoft\\InetStp", "PathWWWRoot",
               {RegistryValue::Kind::ExpandString, "C:\\inetpub\\wwwroot", 0});
  EXPECT_EQ(folder(27, false), "C:\\inetpub\\wwwroot\\");
}

// Runs a script and returns the harness for its variables.
struct QueryRun : Harness {
  RunResult result;
  void Go(const std::vector<Stmt>& script) { result = Run(script); }
};

TEST(QueryCommands, ResultVariablesAndMachineAnswers) {
  QueryRun h;
  h.session.environment = {{"WINDIR", "C:\\WINDOWS"}};
  // The parts are unsigned 16-bit numbers: 0xFFFF reads as 65535 and 0x9C40 as 40000, giving
  // 2.65535.3.40000.
  h.system.versions["C:\\lib\\v.dll"] = SplitFileVersion(0x0002FFFF, 0x00039C40);
  h.files.MakeFile("C:\\data\\file.txt", "x");
  h.files.MakeFile("C:\\data\\app.ini", "[Main]\r\nName = Demo \r\n");
  // All bits set is stored as a signed number, so R1 becomes "-1".
  h.registry.PutDword(RegistryRoot::CurrentUser, "Software\\T", "All", 0xFFFFFFFF);
  h.registry.Put(RegistryRoot::CurrentUser, "Software\\T", "Exp", {RegistryValue::Kind::ExpandString, "%X%", 0});
  h.registry.Put(RegistryRoot::CurrentUser, "Software\\T", "Text", {RegistryValue::Kind::String, "hello", 0});
  h.installer.state = kInstallStateDefault;
  // In "Does File/Folder Exist" the third parameter asks for a file when TRUE and for a folder
  // when FALSE. In "Check File Version" the third parameter chooses what to compare with: TRUE
  // takes the file named next, FALSE the version text at the end. "Extract Path" and "Convert
  // Path" read a variable and write the answer back into it.
  h.Go({
      {"Get Environment", {"WINDIR", "$ENV1$"}},  // a placeholder names the variable
      {"Get Environment", {"NO_SUCH_NAME", "env2"}},
      {"Get File Version", {"C:\\lib\\\\v.dll", "VER"}},
      {"Get File Version", {"C:\\lib\\none.dll", "NOVER"}},
      {"Does File/Folder Exist", {"F1", "C:\\data\\file.txt", "TRUE"}},
      {"Does File/Folder Exist", {"F2", "C:\\data", "TRUE"}},
      {"Does File/Folder Exist", {"F3", "C:\\data", "FALSE"}},
      {"Does File/Folder Exist", {"$F4$", "C:\\data\\file.txt", "FALSE"}},  // plain form keeps the dollars
      {"Get INI File Settings", {"INI", "C:\\data\\app.ini", "main", "NAME"}},
      {"Read Registry", {"R1", "1", "Software\\T", "All"}},
      {"Read Registry", {"R2", "1", "Software\\T", "Exp"}},
      {"Read Registry", {"R3", "1", "Software\\T", "Text"}},
      {"Read Registry", {"R4", "1", "Software\\Missing", "Text"}},
      {"Read Registry", {"R5", "9", "Software\\T", "Text"}},
      {"Check File Version", {"NEWER1", "C:\\lib\\v.dll", "FALSE", "", "2.65535.3.40000"}},
      {"Check File Version", {"NEWER2", "C:\\lib\\v.dll", "FALSE", "", "2"}},
      {"Check File Version", {"NEWER3", "C:\\lib\\v.dll", "TRUE", "C:\\lib\\none.dll", ""}},
      {"Is MSI Setup Installed", {"{P}", "INST"}},
      SetVar("P1", "C:\\data\\\\file.txt"),
      {"Extract Path", {"P1", "1"}},
      SetVar("P2", "C:\\nowhere\\x"),
      {"Convert Path", {"P2", "TRUE"}},
  });
  ASSERT_EQ(h.result.end, RunEnd::Completed) << h.result.message;
  // An unknown environment name stays in percent signs, and a missing file has version 0.0.0.0.
  // NEWER1 is FALSE because equal versions are not newer, while NEWER2 compares with a bare "2"
  // and NEWER3 with a missing file. INI names match without regard to case, and the space after
  // Demo is trimmed. R2 is empty because an expandable string is not read. P2 is empty because its
  // path does not exist.
  const std::pair<const char*, const char*> expected[] = {
      {"ENV1", "C:\\WINDOWS"}, {"ENV2", "%NO_SUCH_NAME%"}, {"VER", "2.65535.3.40000"}, {"NOVER", "0.0.0.0"},
      {"F1", "TRUE"},          {"F2", "FALSE"},             {"F3", "TRUE"},            {"$F4$", "FALSE"},
      {"INI", "Demo"},         {"R1", "-1"},                {"R2", ""},                {"R3", "hello"},
      {"R4", ""},              {"R5", ""},                  {"NEWER1", "FALSE"},       {"NEWER2", "TRUE"},
      {"NEWER3", "TRUE"},      {"INST", "TRUE"},            {"P1", "file"},            {"P2", ""},
  };
  for (const auto& [name, value] : expected) EXPECT_EQ(h.Var(name), value) << name;
  EXPECT_FALSE(h.variables.IsDefined("F4"));
  // P2 was the last variable created, and writing the answer back did not add another entry.
  EXPECT_EQ(h.variables.Items().back().first, "P2");
}

TEST(QueryCommands, TemporaryFilesAreFreshEmptyFilesInTheStartupTempFolder) {
  QueryRun h;
  h.files.CreateFolder("C:\\Temp");
  // TEMPDIR is pointed elsewhere first, to show that the statement does not follow the variable.
  h.Go({SetVar("TEMPDIR", "C:\\Elsewhere\\"), {"Get Temporary File", {"T1"}}, {"Get Temporary File", {"T2"}}});
  ASSERT_EQ(h.result.end, RunEnd::Completed) << h.result.message;
  const std::string t1 = h.Var("T1"), t2 = h.Var("T2");
  EXPECT_NE(t1, t2);
  for (const std::string& t : {t1, t2}) {
    // A search from the end limited to position 0 is a test for how the text starts.
    EXPECT_EQ(t.rfind("C:\\Temp\\orv", 0), 0u) << t;
    EXPECT_EQ(t.substr(t.size() - 4), ".tmp");
    // Starts with a mark, so that the empty text must come from reading the file and not from the
    // initial value.
    std::string contents = "?";
    EXPECT_TRUE(h.files.ReadFile(t, contents));
    EXPECT_EQ(contents, "");
  }
}

TEST(QueryCommands, ConvertPathGivesTheShortOrLongFormOfAnExistingPath) {
  QueryRun h;
  h.files.MakeFile("C:\\Program Files\\Long Name\\f.txt");
  h.files.SetShortPath("C:\\Program Files\\Long Name", "C:\\PROGRA~1\\LONGNA~1");
  // The two directions have separate sources: short forms come from the file system, long forms
  // from the system information.
  h.system.long_paths["C:\\PROGRA~1\\LONGNA~1"] = "C:\\Program Files\\Long Name";
  // The short spelling is put on the disk too, because "Convert Path" gives an empty text for a
  // path that does not exist.
  h.files.MakeFile("C:\\PROGRA~1\\LONGNA~1\\f.txt");
  h.Go({SetVar("S", "C:\\Program Files\\Long Name"), {"Convert Path", {"S", "TRUE"}},
        SetVar("L", "C:\\PROGRA~1\\LONGNA~1"), {"Convert Path", {"L", "FALSE"}}});
  ASSERT_EQ(h.result.end, RunEnd::Completed) << h.result.message;
  EXPECT_EQ(h.Var("S"), "C:\\PROGRA~1\\LONGNA~1");
  EXPECT_EQ(h.Var("L"), "C:\\Program Files\\Long Name");
}

TEST(QueryCommands, FailuresThatEndTheRun) {
  struct Case {
    Stmt statement;
    const char* message_part;
  };
  // An empty text does not count as zero. In a version text each part is checked separately, so
  // "5.x.1" is reported by its bad part 'x' alone.
  const Case cases[] = {
      {{"Get System Settings", {"S", "ten"}}, "'ten' is not an integer"},
      {{"Read Registry", {"R", "x", "Software", "v"}}, "'x' is not an integer"},
      {{"Get Folder Location", {"F", "", "FALSE"}}, "'' is not an integer"},
      {{"Check File Version", {"C", "C:\\f.dll", "FALSE", "", "5.x.1"}}, "'x' is not an integer"},
  };
  for (const Case& c : cases) {
    // A new harness for each case, since the one before has ended in an error.
    QueryRun h;
    h.Go({c.statement, SetVar("AFTER", "ran")});
    EXPECT_EQ(h.result.end, RunEnd::RuntimeError) << c.statement.command;
    EXPECT_EQ(h.result.line, 1u);
    EXPECT_NE(h.result.message.find(c.message_part), std::string::npos) << h.result.message;
    // The failing statement ends the run, so the one after it must not have taken effect.
    EXPECT_FALSE(h.variables.IsDefined("AFTER"));
  }
  QueryRun missing;
  // With the installer unavailable the question cannot be answered, and this ends the run too
  // instead of storing FALSE.
  missing.installer.missing = true;
  missing.Go({{"Is MSI Setup Installed", {"{P}", "I"}}});
  EXPECT_EQ(missing.result.end, RunEnd::RuntimeError);
}

}  // namespace
}  // namespace setup
