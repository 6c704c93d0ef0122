#include "startup/startup_sequence.hpp"

#include <gtest/gtest.h>

#include "fake_path_code_page.hpp"
#include "fake_startup.hpp"
#include "host_file_system.hpp"
#include "pe_image.hpp"
#include "support/message_table.hpp"

namespace setup {
namespace {

using testing::Events;

// The setup text that SetUp appends to the image, with "$" lines between its sections. The first
// section holds four statements, hence the event "run 4". Dialog names are keyed from {1} here but
// from 0 in the load events: welcome under {2} loads as key 1 and finish under {4} as key 3, while
// hidden is not loaded.
const char* kScript =
    "End\r\nDisplay Dialog\r\nDisplay Dialog\r\nDisplay Dialog\r\n$\r\n"
    "{1}\r\n{2}\r\n{3}\r\n{4}\r\n$\r\n"
    "{2}\r\nwelcome\r\n{3}\r\nhidden\r\n{4}\r\nfinish\r\n$\r\n"
    "\r\n\r\nC\r\n\r\n$\r\n{P}\r\nTitle\r\n$\r\n\r\n\r\n\r\n\r\n\r\n$\r\n0\r\n$\r\n{R}\r\n$\r\n";

class Startup : public ::testing::Test {
 public:
  void SetUp() override {
    library.archive = {{"welcome.dfm", "dialog"}};
    library.failures = 0;
    library.reason.clear();
    fs.copy_failure.clear();
    script_end = RunEnd::Completed;
    fs.MakeFile("C:\\pkg\\setup.exe", testing::SmallImage() + kScript);
    fs.MakeFile("C:\\pkg\\orv.dll", testing::SmallImage());
    fs.MakeFile("C:\\pkg\\setup.res", "archive");
    fs.MakeFile("C:\\pkg\\setup.msi", "package");
    fs.MakeReadOnly("C:\\pkg\\setup.msi");
    fs.CreateFolder("C:\\Temp");
    env.exe_path = u"C:\\pkg\\setup.exe";
    env.temp = u"C:\\Temp\\";
    env.raw_command_line = "\"C:\\pkg\\setup.exe\"";
    env.wide_command_line.clear();
    code_page.short_forms.clear();
    code_page.short_names_off = false;
    env.common_controls = {5, 82, 0, 0, 0, 0};
    env.init_dialog_pool = [&](const std::string& folder, bool silent) {
      events.push_back("pool " + folder + (silent ? " silent" : ""));
    };
    env.load_dialog = [&](const std::string& key, const std::string& path) {
      events.push_back("load " + key + " " + path);
    };
    env.run_script = [&](const SetupProject& project, const StartupState& state) {
      events.push_back("run " + std::to_string(project.StatementCount()));
      seen = state;
      package_there = fs.Exists(state.msi_file);
      return script_end;
    };
  }
  void TearDown() override { ResetMessages(); }

  // Declared before the fakes that write to it, and env after the objects it works with, so that
  // nothing is used before it is built or after it is destroyed.
  Events events;
  testing::HostFileSystem fs;
  testing::FakeStartupUi ui{events};
  testing::FakeSetupLibrary library{fs, events};
  testing::FakePathCodePage code_page;
  StartupEnvironment env{fs, library, ui, code_page, u"", u"", "", u"", {}, {}, {}, {}};
  RunEnd script_end = RunEnd::Completed;
  StartupState seen;
  // Taken inside run_script; checking after RunStartup would be too late, since the copied package
  // goes with the support folder.
  bool package_there = false;
};

TEST_F(Startup, RunsEveryStepInOrderAndRemovesTheSupportFolder) {
  fs.MakeFile("C:\\pkg\\setup.bmp", "picture");
  EXPECT_EQ(RunStartup(env), kExitSuccess);
  // The first "close" comes before "run 4", so the start-up windows are down while the script
  // runs; the second belongs to the end of the run. One "step" follows each dialog load.
  EXPECT_EQ(events, (Events{"show C:\\pkg\\setup.bmp", "extract C:\\pkg\\setup.res -> C:\\Temp\\orv1\\",
                            "progress 2 1", "pool C:\\Temp\\orv1\\", "load 1 C:\\Temp\\orv1\\welcome.dfm", "step",
                            "load 3 C:\\Temp\\orv1\\finish.dfm", "step", "close", "run 4", "close"}));
  EXPECT_EQ(seen.exe_dir, "C:\\pkg\\");
  EXPECT_EQ(seen.base, "setup");
  EXPECT_EQ(seen.support_dir, "C:\\Temp\\orv1\\");
  EXPECT_EQ(seen.msi_file, "C:\\Temp\\orv1\\setup.msi");
  EXPECT_EQ(seen.data_dir, "C:\\pkg\\data\\");
  EXPECT_EQ(seen.resource_path, "C:\\pkg\\setup.res");
  EXPECT_TRUE(package_there);
  EXPECT_FALSE(fs.Exists("C:\\Temp\\orv1"));
  EXPECT_FALSE(fs.Exists("C:\\Temp\\orv.tmp"));
}

TEST_F(Startup, SilentRunShowsNothingAndTakesTheCommandLine) {
  env.raw_command_line = "\"C:\\pkg\\setup.exe\" /S TARGETDIR=D:\\x /l=C:\\LOG.txt";
  EXPECT_EQ(RunStartup(env), kExitSuccess);
  // Same work as the normal run, but without show, progress, step, box or close events.
  EXPECT_EQ(events, (Events{"extract C:\\pkg\\setup.res -> C:\\Temp\\orv1\\", "pool C:\\Temp\\orv1\\ silent",
                            "load 1 C:\\Temp\\orv1\\welcome.dfm", "load 3 C:\\Temp\\orv1\\finish.dfm", "run 4"}));
  EXPECT_TRUE(seen.command_line.silent);
  // The log path comes back in lower case, while the tail below keeps the arguments exactly as
  // typed.
  EXPECT_EQ(seen.command_line.log_path, "c:\\log.txt");
  // Only TARGETDIR=D:\x counts as a pair; /l= has an equals sign too but is taken as a switch.
  ASSERT_EQ(seen.command_line.pairs.size(), 1u);
  EXPECT_EQ(seen.command_line.tail, "/S TARGETDIR=D:\\x /l=C:\\LOG.txt");
}

TEST_F(Startup, FailuresShowTheirMessageAndLeaveNothingBehind) {
  struct Case {
    const char* name;
    std::function<void(Startup&)> arrange;
    const char* message;
  };
  const Case cases[] = {
      {"bare stub", [](Startup& t) { t.fs.MakeFile("C:\\pkg\\setup.exe", testing::SmallImage()); },
       "owned box For internal use only"},
      {"not an image", [](Startup& t) { t.fs.MakeFile("C:\\pkg\\setup.exe", "MZ garbage"); },
       "owned box For internal use only"},
      {"no resource", [](Startup& t) { t.fs.RemoveFile("C:\\pkg\\setup.res"); }, "owned box Setup resource not found"},
      {"damaged resource", [](Startup& t) { t.library.failures = 1; },
       "owned box Setup resource decompression failure"},
      {"damaged resource with its reason",
       [](Startup& t) {
         t.library.failures = 1;
         t.library.reason = "CRC mismatch in welcome.dfm";
       },
       "owned box Setup resource decompression failure\r\rCRC mismatch in welcome.dfm"},
      {"package not copied", [](Startup& t) { t.fs.copy_failure = "Access is denied"; },
       "box Runtime error in install: Cannot copy \"C:\\pkg\\setup.msi\" to \"C:\\Temp\\orv1\\setup.msi\"\r\r"
       "Access is denied"},
      {"no package", [](Startup& t) { t.fs.SetAttributesNormal("C:\\pkg\\setup.msi"); t.fs.RemoveFile("C:\\pkg\\setup.msi"); },
       "owned box Setup database not found"},
      {"script error", [](Startup& t) { t.script_end = RunEnd::RuntimeError; }, nullptr},
      {"validation fault", [](Startup& t) { t.script_end = RunEnd::ValidationFault; }, nullptr},
      {"script throws",
       [](Startup& t) { t.env.run_script = [](const SetupProject&, const StartupState&) -> RunEnd {
                          throw std::runtime_error("disk full"); }; },
       "box Runtime error in install: disk full"},
  };
  for (const auto& c : cases) {
    Startup::SetUp();
    events.clear();
    c.arrange(*this);
    EXPECT_EQ(RunStartup(env), kExitFailure) << c.name;
    if (c.message) EXPECT_NE(std::find(events.begin(), events.end(), c.message), events.end()) << c.name;
    EXPECT_FALSE(fs.Exists("C:\\Temp\\orv1")) << c.name;
    EXPECT_EQ(events.back(), "close") << c.name;  // the start-up windows never stay up

    // Silent, the same failure shows nothing at all.
    Startup::SetUp();
    events.clear();
    c.arrange(*this);
    env.raw_command_line += " /s";
    EXPECT_EQ(RunStartup(env), kExitFailure) << c.name << " (silent)";
    for (const std::string& e : events) EXPECT_EQ(e.find("box"), std::string::npos) << c.name << ": " << e;
    EXPECT_FALSE(fs.Exists("C:\\Temp\\orv1")) << c.name << " (silent)";
  }
}

TEST_F(Startup, TerminatedScriptIsASuccess) {
  // Terminated counts as success, unlike RuntimeError and ValidationFault in the failure cases.
  script_end = RunEnd::Terminated;
  EXPECT_EQ(RunStartup(env), kExitSuccess);
}

TEST_F(Startup, OldCommonControlsStopBeforeAnything) {
  // The limit lies between 4.71 and 4.72. A version of all zeros passes although it is below the
  // limit.
  const std::pair<FileVersionNumbers, int> cases[] = {
      {{4, 70, 0, 0, 0, 0}, kExitFailure}, {{4, 71, 0, 0, 0, 0}, kExitFailure},
      {{4, 72, 0, 0, 0, 0}, kExitSuccess}, {{0, 0, 0, 0, 0, 0}, kExitSuccess}};
  // No SetUp between the rounds: a successful run removes its own support folder, so the next one
  // finds the same disk.
  for (const auto& [version, code] : cases) {
    events.clear();
    env.common_controls = version;
    EXPECT_EQ(RunStartup(env), code) << version.minor;
    if (code == kExitFailure)
      EXPECT_EQ(events, Events{"box " + Msg(msg::CommonControlsUpdate)});
  }
}

TEST_F(Startup, SupportFolderTakesTheFirstFreeNumber) {
  fs.CreateFolder("C:\\Temp\\orv1");
  fs.CreateFolder("C:\\Temp\\orv2");
  fs.MakeFile("C:\\Temp\\orv3", "a file, not a folder");
  EXPECT_EQ(RunStartup(env), kExitSuccess);
  EXPECT_EQ(seen.support_dir, "C:\\Temp\\orv4\\");
  EXPECT_TRUE(fs.Exists("C:\\Temp\\orv1"));
  EXPECT_FALSE(fs.Exists("C:\\Temp\\orv4"));
  EXPECT_THROW(CreateSupportFolder(fs, "C:\\NoSuchTemp\\"), Error);
}

TEST_F(Startup, LanguageFileAfterTheLibraryTranslatesMessages) {
  fs.MakeFile("C:\\pkg\\orv.dll", testing::SmallImage() + "L1\r\nRessource fehlt\r\n");
  fs.RemoveFile("C:\\pkg\\setup.res");
  EXPECT_EQ(RunStartup(env), kExitFailure);
  EXPECT_EQ(events[1], "owned box Ressource fehlt");
  EXPECT_FALSE(fs.Exists("C:\\Temp\\lang.loc"));
  EXPECT_EQ(Msg(msg::DatabaseNotFound), "");  // the short file empties later texts
}

// The user's TEMP and the folder the setup was started from hold characters the code page
// lacks ("Ł", "中"): start-up works with their short forms, and the command line's paths too.
TEST_F(Startup, SystemPathsOutsideTheCodePageTakeTheirShortForms) {
  // Only the folder of the log has a short form here, not the log itself, so its name has to be
  // joined to the shortened folder.
  code_page.short_forms = {{u"C:\\pkg\u0141\u4E2D\\", u"C:\\pkg\\"},
                           {u"C:\\tmp\u0141\u4E2D\\", u"C:\\Temp\\"},
                           {u"C:\\logs\u0141", u"C:\\LOGS~1"},
                           {u"C:\\outer\u4E2D\\Outer.exe", u"C:\\OUTER~1\\OUTER.EXE"}};
  env.exe_path = u"C:\\pkg\u0141\u4E2D\\setup.exe";
  env.temp = u"C:\\tmp\u0141\u4E2D\\";
  const std::u16string arguments = u" /s /m=C:\\outer\u4E2D\\Outer.exe /l=C:\\logs\u0141\\Run.log";
  // The wide form carries the real characters, and the paths are taken from it. The raw form below
  // has "?" in their place and could not name these files.
  env.wide_command_line = u"\"C:\\pkg\u0141\u4E2D\\setup.exe\"" + arguments;
  env.raw_command_line = "\"C:\\pkg??\\setup.exe\" /s /m=C:\\outer?\\Outer.exe /l=C:\\logs?\\Run.log";
  EXPECT_EQ(RunStartup(env), kExitSuccess);
  EXPECT_EQ(seen.exe_path, "C:\\pkg\\setup.exe");
  EXPECT_EQ(seen.exe_dir, "C:\\pkg\\");
  EXPECT_EQ(seen.base, "setup");
  EXPECT_EQ(seen.temp, "C:\\Temp\\");
  EXPECT_EQ(seen.support_dir, "C:\\Temp\\orv1\\");
  EXPECT_EQ(seen.resource_path, "C:\\pkg\\setup.res");
  // Shortened first and then put in lower case: C:\OUTER~1\OUTER.EXE becomes c:\outer~1\outer.exe.
  EXPECT_EQ(seen.command_line.sfx_path, "c:\\outer~1\\outer.exe");
  EXPECT_EQ(seen.command_line.log_path, "c:\\logs~1\\run.log");  // the log does not exist yet
  // The tail comes from the raw command line, so it keeps its question marks and its case.
  EXPECT_EQ(seen.command_line.tail, "/s /m=C:\\outer?\\Outer.exe /l=C:\\logs?\\Run.log");
  EXPECT_FALSE(fs.Exists("C:\\Temp\\orv1"));
}

TEST_F(Startup, SystemPathWithoutAnAnsiFormEndsStartUpWithItsName) {
  struct Case {
    const char* name;
    std::function<void(Startup&)> arrange;
    const char* message;
  };
  const Case cases[] = {
      {"temporary folder on a volume without short names",
       [](Startup& t) {
         t.env.temp = u"C:\\acc\u0141\u4E2Dtemp\\";
         // The short form exists in the table but is withheld by the switch below, which leads to
         // the message about short names being off.
         t.code_page.short_forms = {{t.env.temp, u"C:\\ACCTEM~1\\"}};
         t.code_page.short_names_off = true;
       },
       "box Cannot use the temporary folder \"C:\\acc<U+0141><U+4E2D>temp\\\": its name holds characters outside "
       "the system's code page (28591), and the system gives it no short name (short names are switched off on "
       "its volume)."},
      {"setup's folder gone",
       [](Startup& t) { t.env.exe_path = u"C:\\pkg\u0141\\setup.exe"; },
       "box Cannot use the setup's folder \"C:\\pkg<U+0141>\\\": its name holds characters outside the system's "
       "code page (28591), and the system gives no short name for it: The system cannot find the file "
       "specified."},
      {"setup's own file name",
       [](Startup& t) {
         t.env.exe_path = u"C:\\pkg\\setup\u4E2D.exe";
         // A short form is on offer and still refused: under SETUP~1 the base name would change,
         // and setup.res or setup.msi would no longer be found by it.
         t.code_page.short_forms = {{t.env.exe_path, u"C:\\pkg\\SETUP~1.EXE"}};
       },
       "box Cannot use the setup's file name \"setup<U+4E2D>.exe\": its name holds characters outside the "
       "system's code page (28591), and files beside it are found by that name, so it must be renamed."},
      {"log file in a folder that is not there",
       [](Startup& t) {
         // Both forms of the command line are set so that they describe the same arguments, one
         // with the character and one with "?".
         t.env.wide_command_line = u"\"C:\\pkg\\setup.exe\" /l=C:\\no\u0141\\x.log";
         t.env.raw_command_line = "\"C:\\pkg\\setup.exe\" /l=C:\\no?\\x.log";
       },
       "box Cannot use the log file \"C:\\no<U+0141>\\x.log\": its name holds characters outside the system's "
       "code page (28591), and the system gives no short name for it: The system cannot find the file "
       "specified."},
  };
  for (const auto& c : cases) {
    for (const bool silent : {false, true}) {
      Startup::SetUp();
      events.clear();
      c.arrange(*this);
      // Only the raw form gets the switch. The log file case also has a wide form without /s and
      // must still be silent, so the switch has to be read from the raw one.
      if (silent) env.raw_command_line += " /s";
      EXPECT_EQ(RunStartup(env), kExitFailure) << c.name;
      // Nothing else happened: no window, no support folder, no run with a "?" in a path.
      EXPECT_EQ(events, silent ? Events{} : Events{c.message}) << c.name;
      EXPECT_FALSE(fs.Exists("C:\\Temp\\orv1")) << c.name;
    }
  }
}

}  // namespace
}  // namespace setup
