// The stub under Wine: what it does with and without its appended project.
#include <gtest/gtest.h>

#include "wine_harness.hpp"

namespace setup::wine {
namespace {

TEST(Stub, BareStubRefusesToRunAndSetupWithProjectReadsIt) {
  WorkFolder work("stub");
  // The bare stub, as built: no project appended.
  std::filesystem::copy_file(Win32Bin() / "setup.exe", work / "bare.exe");
  EXPECT_EQ(RunWindowsProgram(work / "bare.exe", {"/s"}).exit_code, 1603 & 0xFF);

  PackageSpec spec;
  spec.script = "title: Demo\nstatement: Set Variable\n  | X\n  | 1\n";
  const auto exe = BuildPackage(work / "pkg", spec);
  EXPECT_EQ(RunWindowsProgram(exe, {"/s"}).exit_code, 0);
  EXPECT_EQ(FilesBelow(work / "pkg"), (std::vector<std::string>{"orv.dll", "setup.exe", "setup.res"}));
}

}  // namespace
}  // namespace setup::wine
