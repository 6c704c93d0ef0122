// One script, run by the engine natively (host file system, fakes) and by the real stub under
// Wine: both must write the same lines.
#include <gtest/gtest.h>

#include <fstream>

#include "base/text.hpp"
#include "fake_machine.hpp"
#include "fake_platform.hpp"
#include "host_file_system.hpp"
#include "script_source.hpp"
#include "startup/script_startup.hpp"
#include "wine_harness.hpp"

namespace setup::wine {
namespace {

namespace fs = std::filesystem;

// Statements of every command family of the engine; each result goes to OUT, one per line.
std::string Script(const std::string& out) {
  // The trailing FALSE makes each write add a line to the file instead of replacing it, so the
  // order of the lines records the path the script took.
  auto write = [&](const std::string& text) {
    return "statement: Write to Text File\n  | " + out + "\n  | " + text + "\n  | FALSE\n";
  };
  std::string s = "product-code: {4F2C6B1A-5D3E-4A7F-8B9C-0D1E2F3A4B5C}\nrevision-code: {5A3D7C2B-6E4F-4B80-9CAD-1E2F3A4B5C6D}\n"
                  "title: Parity\ncomponent: 100 QELN-PREDEF-COMPONENT\ncomponent: 40 Docs\n";
  s += "statement: Set Variable\n  | NAME\n  | Alpha, Beta ,Gamma\n";
  // Mode 0 splits at the first comma, and the TRUE trims both halves: "Alpha" and "Beta ,Gamma".
  s += "statement: Parse String\n  | $NAME$\n  | ,\n  | FIRST\n  | REST\n  | 0\n  | TRUE\n  | FALSE\n";
  // Mode 1 splits at the last comma; untrimmed, the left half keeps its blank: "Alpha, Beta " and
  // "Gamma".
  s += "statement: Parse String\n  | $NAME$\n  | ,\n  | HEAD\n  | LAST\n  | 1\n  | FALSE\n  | FALSE\n";
  // In mode 3 the second parameter is a count from the right end: 3 leaves "mma" on the right.
  s += "statement: Parse String\n  | $NAME$\n  | 3\n  | LEFT\n  | RIGHT\n  | 3\n  | FALSE\n  | FALSE\n";
  s += write("parse=[$FIRST$][$REST$][$HEAD$][$LAST$][$LEFT$][$RIGHT$]");
  // Operation 0 adds: the largest 32-bit integer plus 1 wraps to -2147483648.
  s += "statement: Mathematics\n  | 0x7FFFFFFF\n  | 1\n  | 0\n  | WRAP\n";
  // Operation 3 divides and truncates toward zero, so -7 / 2 is -3, not -4.
  s += "statement: Mathematics\n  | -7\n  | 2\n  | 3\n  | DIV\n";
  // Division by zero does not stop the script; the result is an empty string.
  s += "statement: Mathematics\n  | 1\n  | 0\n  | 3\n  | BYZERO\n";
  s += write("math=$WRAP$ $DIV$ [$BYZERO$]");
  // A counting loop with labels and an If / Else If / Else chain.
  s += "statement: Set Variable\n  | I\n  | 0\n";
  s += "statement: Label\n  | top\n";
  s += "statement: Mathematics\n  | $I$\n  | 1\n  | 0\n  | I\n";
  // Comparison 0 is "equals" and 2 is "greater than", so I = 1 takes the first branch, 3 and 4 the
  // second, and 2 falls to Else.
  s += "statement: If\n  | I\n  | 0\n  | 1\n  | FALSE\n" + write("i=$I$ one") +
       "statement: Else If\n  | I\n  | 2\n  | 2\n  | FALSE\n" + write("i=$I$ big") +
       "statement: Else\n" + write("i=$I$ two") + "statement: End\n";
  s += "statement: If\n  | I\n  | 2\n  | 3\n  | TRUE\nstatement: GoTo Label\n  | TOP\nstatement: End\n";
  s += "statement: Define Component\n  | Docs\n  | FALSE\n  | The manual\n";
  // Docs starts as FALSE; setting it as "docs" and reading it as "DOCS" shows that component names
  // ignore case.
  s += "statement: Set Component State\n  | docs\n  | TRUE\n";
  s += "statement: Get Component State\n  | DOCS\n  | HASDOCS\n";
  s += write("component=$HASDOCS$");
  // Reads the script's own output while it is still being written: the first line comes back, EOF
  // is FALSE because more lines follow, and later writes still go to the end.
  s += "statement: Read from Text File\n  | " + out + "\n  | LINE\n  | EOF\n";
  s += write("first line again=$LINE$ eof=$EOF$");
  s += "statement: Ignore\n  disabled\n  | never\n";
  // Ends the run, so the line after it must be absent from both outputs.
  s += "statement: Terminate Install\n" + write("not reached");
  return s;
}

TEST(EngineParity, NativeAndStubUnderWineWriteTheSameLines) {
  // Native: the engine on the host file system.
  testing::HostFileSystem files;
  files.MakeFile("C:\\Temp\\orv1\\setup.msi", "package");
  testing::FakeSystemInfo system;
  testing::FakeInstaller installer;
  testing::FakeRegistry registry;
  testing::FakeShell shell;
  testing::FakeUi ui;
  SetupProject project;
  ParseSetupProject(tools::CompileScriptSource(Script("C:\\out.txt"), tools::NewGuid), project);
  const StartupState state = testing::SampleStartupState();
  EXPECT_EQ(RunSetupScript(project, state, {&files, &registry, &shell, &ui, &system, &installer}).end, RunEnd::Terminated);
  std::string native;
  ASSERT_TRUE(files.ReadFile("C:\\out.txt", native));

  // The real stub under Wine.
  WorkFolder work("parity");
  PackageSpec spec;
  // Only the output path differs between the two scripts, and no written line contains it, so the
  // files stay comparable.
  spec.script = Script("$EXEDIR$out.txt");
  spec.wxs = fs::path(SOURCE_DIR) / "samples/demo/product.wxs";
  fs::create_directories(work / "res");
  fs::copy_file(fs::path(SOURCE_DIR) / "samples/demo/resource/readme.txt", work / "res" / "readme.txt");
  spec.res_dir = work / "res";
  const RunResult r = RunWindowsProgram(BuildPackage(work / "pkg", spec), {"/s"}, 120, SOURCE_DIR);
  // A script that ends through Terminate Install still exits with 0.
  EXPECT_EQ(r.exit_code, 0) << r.output;
  const std::string wine = ReadAll(work / "pkg" / "out.txt");

  // Compares the raw bytes, line ends included; the literal list below catches a mistake both runs
  // share.
  EXPECT_EQ(wine, native);
  EXPECT_EQ(SplitLines(native),
            (StringList{"parse=[Alpha][Beta ,Gamma][Alpha, Beta ][Gamma][Alpha, Beta ,Ga][mma]",
                        "math=-2147483648 -3 []", "i=1 one", "i=2 two", "i=3 big", "i=4 big", "component=TRUE",
                        "first line again=parse=[Alpha][Beta ,Gamma][Alpha, Beta ][Gamma][Alpha, Beta ,Ga][mma] eof=FALSE"}));
}

}  // namespace
}  // namespace setup::wine
