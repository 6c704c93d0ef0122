// The stub under Wine: start-up failures and their exit codes.
#include <gtest/gtest.h>

#include <fstream>

#include "wine_harness.hpp"

namespace setup::wine {
namespace {

namespace fs = std::filesystem;

constexpr int kFailure = 1603 & 0xFF;  // the host sees the low byte of the exit code

class StubStartup : public ::testing::Test {
 protected:
  void SetUp() override {
    // Make sure the prefix exists before the first look at its TEMP.
    RunWindowsProgram(WindowsBin() / "win32_tests.exe", {"--gtest_filter=NONE"});
    before_ = SupportFolders();
  }
  void TearDown() override { EXPECT_EQ(SupportFolders(), before_) << "a support folder was left behind"; }
  std::vector<std::string> before_;
};

TEST_F(StubStartup, BareStubIsForInternalUseOnly) {
  WorkFolder work("bare");
  fs::copy_file(WindowsBin() / "setup.exe", work / "setup.exe");
  EXPECT_EQ(RunWindowsProgram(work / "setup.exe", {"/s"}).exit_code, kFailure);
}

TEST_F(StubStartup, MissingOrDamagedPiecesFailWithoutLeavingAnything) {
  WorkFolder work("pieces");
  PackageSpec spec;
  spec.script = "title: Demo\nstatement: Set Variable\n  | X\n  | 1\n";

  spec.with_res = false;
  const fs::path no_res = BuildPackage(work / "no-res", spec);
  EXPECT_EQ(RunWindowsProgram(no_res, {"/s"}).exit_code, kFailure);

  spec.with_res = true;
  const fs::path damaged = BuildPackage(work / "damaged", spec);
  std::ofstream(work / "damaged" / "setup.res", std::ios::binary | std::ios::trunc) << "7z\xBC\xAF\x27\x1C garbage";
  EXPECT_EQ(RunWindowsProgram(damaged, {"/s"}).exit_code, kFailure);
  // The package beside the stub is left as it was.
  EXPECT_EQ(FilesBelow(work / "damaged"), (std::vector<std::string>{"orv.dll", "setup.exe", "setup.res"}));
}

}  // namespace
}  // namespace setup::wine
