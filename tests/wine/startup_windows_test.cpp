// The start-up windows on a virtual display: where they stand, what they say, and that an
// error box owned by them keeps them up until it is answered.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "wine_harness.hpp"

namespace setup::wine {
namespace {

namespace fs = std::filesystem;

struct WindowRect {
  int left = 0, top = 0, width = 0, height = 0, client_width = 0, client_height = 0;
};

WindowRect Probe(const char* window_class) {
  const auto probe = [&] {
    return RunWindowsProgram(WindowsBin() / "window_probe.exe", {"wait", window_class, "30"}, 40);
  };
  RunResult r = probe();
  // A probe that failed without a word never looked (its wait prints what it saw instead):
  // on a loaded machine Wine has once ended it at start with exit code 1. Looking again is
  // harmless, since a probe changes nothing.
  int first_code = r.exit_code;
  if (r.exit_code != 0 && r.output.empty()) r = probe();
  EXPECT_EQ(r.exit_code, 0) << window_class << " did not appear (first probe's exit code " << first_code
                            << "): " << r.output;
  WindowRect w;
  std::istringstream(r.output) >> w.left >> w.top >> w.width >> w.height >> w.client_width >> w.client_height;
  return w;
}

void Screenshot(const std::string& name) {
  const fs::path artifacts = fs::path(SOURCE_DIR) / "build/test-artifacts";
  fs::create_directories(artifacts);
  const std::string command = "import -display " + EnsureDisplay() + " -window root " + (artifacts / name).string();
  EXPECT_EQ(std::system(command.c_str()), 0);
}

TEST(StartupWindows, SplashCentredAndProgressWindowBelowIt) {
  EnsureDisplay();
  WorkFolder work("windows");
  ASSERT_EQ(std::system(("convert -size 320x160 xc:navy BMP3:" + (work / "splash.bmp").string()).c_str()), 0);
  PackageSpec spec;
  spec.script = "title: Windows\nstatement: End\n";
  spec.with_res = false;  // the error box about the missing resource keeps the windows up
  spec.bmp = work / "splash.bmp";
  const fs::path exe = BuildPackage(work / "pkg", spec);

  RunningProgram setup(exe, {}, 90);
  const WindowRect splash = Probe("TSetupSplash");
  const WindowRect init = Probe("TSetupInit");
  Screenshot("startup-windows.png");
  EXPECT_EQ(splash.width, 320);
  EXPECT_EQ(splash.height, 160);
  EXPECT_EQ(splash.left, (1024 - 320) / 2);
  EXPECT_EQ(splash.top, (768 - 160) / 2);
  EXPECT_EQ(init.client_width, 385);
  EXPECT_EQ(init.client_height, 89);
  EXPECT_EQ(init.left, splash.left + 320 / 2 + 50);
  EXPECT_EQ(init.top, splash.top + 160 + 25);

  const RunResult box = RunWindowsProgram(WindowsBin() / "window_probe.exe", {"press-ok", "30"}, 40);
  EXPECT_EQ(box.exit_code, 0);
  EXPECT_NE(box.output.find("Setup resource not found"), std::string::npos) << box.output;
  EXPECT_EQ(setup.Wait().exit_code, 1603 & 0xFF);
}

// The companion library's reason for a failed extraction follows the message, after CR CR.
TEST(StartupWindows, AFailedExtractionShowsItsReason) {
  EnsureDisplay();
  WorkFolder work("reason");
  fs::create_directories(work / "res");
  std::ofstream(work / "res" / "readme.txt") << "from the resource\r\n";
  PackageSpec spec;
  spec.script = "title: Windows\nstatement: End\n";
  spec.res_dir = work / "res";
  const fs::path exe = BuildPackage(work / "pkg", spec);
  std::string archive = ReadAll(work / "pkg" / "setup.res");
  archive.resize(archive.size() / 2);  // the archive's header, at its end, is cut off
  WriteAll(work / "pkg" / "setup.res", archive);

  RunningProgram setup(exe, {}, 90);
  const RunResult box = RunWindowsProgram(WindowsBin() / "window_probe.exe", {"press-ok", "30"}, 40);
  EXPECT_EQ(box.exit_code, 0);
  EXPECT_NE(box.output.find("Setup resource decompression failure\r\rarchive is truncated"), std::string::npos)
      << box.output;
  EXPECT_EQ(setup.Wait().exit_code, 1603 & 0xFF);
}

TEST(StartupWindows, WithoutSplashTheProgressWindowIsCentred) {
  EnsureDisplay();
  WorkFolder work("centred");
  PackageSpec spec;
  spec.script = "title: Windows\nstatement: End\n";
  spec.with_res = false;
  const fs::path exe = BuildPackage(work / "pkg", spec);
  RunningProgram setup(exe, {}, 90);
  const WindowRect init = Probe("TSetupInit");
  EXPECT_EQ(init.left, (1024 - init.width) / 2);
  EXPECT_EQ(init.top, (768 - init.height) / 2);
  RunWindowsProgram(WindowsBin() / "window_probe.exe", {"press-ok", "30"}, 40);
  EXPECT_EQ(setup.Wait().exit_code, 1603 & 0xFF);
}

}  // namespace
}  // namespace setup::wine
