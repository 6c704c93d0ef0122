// The progress page during a real installation: a package of 6,000 files (192 MB) installed by the
// real msi.dll of the Wine prefix while the stub shows a non-modal progress page, watched and
// worked through gui_driver.exe on a virtual display. One run lets the installer copy its
// files and keeps a screenshot of the page as it does; the other cancels from the page's
// Cancel button and confirms, and the installer stops and leaves nothing behind.
// The package holds its installation at a gate before its file copy (a custom action that
// waits until the test lets it go), so the cancel lands there however slow the machine is.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <sstream>
#include <thread>

#include "gui_support.hpp"
#include "wine_harness.hpp"

namespace setup::wine {
namespace {

namespace fs = std::filesystem;

constexpr char kProduct[] = "{3C4D5E6F-7A8B-4C9D-8EAF-B0C1D2E3F405}";
constexpr char kRevision[] = "{4D5E6F70-8B9C-4DAE-9FB0-C1D2E3F40516}";
constexpr char kTitle[] = "Progress Test";
constexpr char kPage[] = "Progress Test - Installing";
constexpr char kCancelQuestion[] = "Corvane";
// The page shows the progress state at its one-second timer, so the copy must last a few
// ticks to be seen. Wine's installer gives the first file's "File:" text, then unpacks the
// whole cabinet (192 MB here, seconds under Wine) before it gives the others at once: the
// page shows that first text for as long as the unpacking lasts.
constexpr int kFiles = 6000;
constexpr int kFileBytes = 32768;
constexpr char kUninstallKey[] = "HKLM\\SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\";
constexpr char kIdentKey[] = "HKLM\\SOFTWARE\\Brenmoor\\Corvane\\Ident.Cache\\";

// The progress page stays up (non-modal) while "Apply Changes" runs the installer; the
// result and LASTERROR go into results.txt beside the setup.
std::string Script() {
  return std::string("product-code: ") + kProduct + "\nrevision-code: " + kRevision + "\ntitle: " + kTitle +
         "\npublisher: Test Makers\n"
         "statement: Display Dialog\n  | e2e_install_progress\n  | \n  | \n  | \n  | \n  | \n"
         "statement: Apply Changes\n  | e2e_install_progress\n  | RESULT\n  | TRUE\n"
         "statement: Hide Dialog\n"
         "statement: Write to Text File\n  | $EXEDIR$results.txt\n"
         "  | RESULT=$RESULT$$NEWLINE$LASTERROR=$LASTERROR$\n  | FALSE\n";
}

bool KeyExists(const std::string& key) { return RunWindowsProgram("reg", {"query", key}).exit_code == 0; }

// Where the installer registers a package for 32-bit Windows: the 32-bit registry view of a
// 64-bit prefix, the only view of a 32-bit one.
std::string UninstallKey32() { return SoftwareKey32() + "\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\"; }

// Whether the driver's history (lines of milliseconds, bar position and text) holds a file
// copy's text with the bar past `start`.
bool ShowsTheCopy(const std::string& history, int start) {
  std::istringstream lines(history);
  for (std::string line; std::getline(lines, line);) {
    const size_t bar = line.find('\t'), text = line.find('\t', bar == std::string::npos ? bar : bar + 1);
    if (text == std::string::npos) continue;
    if (line.compare(text + 1, 5, "File:") == 0 && std::atoi(line.c_str() + bar + 1) > start) return true;
  }
  return false;
}

class InstallerProgressE2E : public ::testing::Test {
 protected:
  void SetUp() override {
    RunWindowsProgram(WindowsBin() / "win32_tests.exe", {"--gtest_filter=NONE"});  // the prefix exists
    Clean();
    const std::string gate = "\"" + WindowsPath(WindowsBin() / "test_app.exe") + "\" gate \"" + WindowsPath(gate_) + "\"";
    const std::string make = "bash '" + std::string(SOURCE_DIR) + "/tests/wine/many-files-msi.sh' '" +
                             (work_ / "msi").string() + "' " + std::to_string(kFiles) + " " + std::to_string(kFileBytes) + " '" + kProduct +
                             "' '" + kRevision + "' '" + kTitle + "' '" + gate + "' >/dev/null";
    ASSERT_EQ(std::system(make.c_str()), 0) << make;
    const fs::path res = work_ / "res";
    fs::create_directories(res);
    CompileForm(res, "e2e_install_progress");
    fs::remove(res / "e2e_install_progress.dfm.txt");
    WriteAll(res / "e2e_install_progress.dfm.orvf", "");
    PackageSpec spec;
    spec.script = Script();
    spec.res_dir = res;
    spec.msi = work_ / "msi" / "product.msi";
    setup_ = BuildPackage(work_ / "pkg", spec);
  }
  void TearDown() override {
    OpenTheGate();  // a failed test leaves no installer waiting
    Clean();
  }

  void Clean() {
    RunWindowsProgram("msiexec", {"/x", kProduct, "/qn"}, 180);
    fs::remove_all(ProductFolder());
    fs::remove_all(PrefixFolder() / "drive_c/users/Public/Application Data/Brenmoor/Installation Information" /
                   kProduct);
    RunWindowsProgram("reg", {"delete", std::string(kUninstallKey) + kTitle, "/f"});
    RunWindowsProgram("reg", {"delete", std::string(kIdentKey) + kProduct, "/f"});
  }

  // The package is for 32-bit Windows: a 64-bit prefix puts it below Program Files (x86), a
  // 32-bit one below Program Files.
  static fs::path ProductFolder() { return ProgramFiles32() / kTitle; }
  Values Results() { return ReadValues(work_ / "pkg" / "results.txt"); }

  // The installation is held at the gate, and is let go.
  bool AtTheGate() const { return fs::exists(gate_.string() + ".waiting"); }
  void OpenTheGate() const { WriteAll(gate_, "open\n"); }

  // Polls the page's status text and bar until `ready` holds for them; false after 120 s.
  // `text` and `position` get the last values seen.
  static bool WatchPage(const std::function<bool(const std::string&, int)>& ready, std::string* text = nullptr,
                        int* position = nullptr) {
    return WaitUntil([&] {
      auto controls = ListControls(kPage);
      const std::string status = controls["StatusText"].text;
      const std::string bar = controls["ProgressBar"].state;
      const int at = bar.rfind("position=", 0) == 0 ? std::atoi(bar.c_str() + 9) : -1;
      if (text) *text = status;
      if (position) *position = at;
      return ready(status, at);
    }, 120);
  }

  WorkFolder work_{"installer-progress"};
  const fs::path gate_ = work_ / "gate";
  fs::path setup_;
};

TEST_F(InstallerProgressE2E, TheProgressPageFollowsTheFileCopy) {
  EnsureDisplay();
  RunningProgram setup(setup_, {}, 300);
  ASSERT_EQ(Driver({"wait", kPage, "60"}).exit_code, 0) << kPage << " did not appear";
  ASSERT_TRUE(WaitUntil([&] { return AtTheGate(); }, 120)) << "the installation did not reach its gate";

  // Where the bar stands while the gate holds, whichever text the page shows by then.
  std::string text;
  int start = 0;
  ASSERT_TRUE(WatchPage([](const std::string&, int at) { return at >= 0; }, &text, &start))
      << "the page has no progress bar; last text: " << text;
  // Then every state the page shows, from before the gate opens until it goes, recorded by
  // the driver from inside Wine: among them its file copy ("File: NAME, Directory: ...,
  // Size: ...") with the bar moved on from where it stood. The driver keeps a picture of the
  // first such state.
  const fs::path bmp = work_.Path() / "installer-progress-copying.bmp";
  const fs::path watching = work_.Path() / "driver-watching";
  RunningProgram driver(WindowsBin() / "gui_driver.exe",
                        {"history", kPage, "StatusText", "ProgressBar", WindowsPath(watching), "240", "File:",
                         std::to_string(start), WindowsPath(bmp)},
                        270);
  ASSERT_TRUE(WaitUntil([&] { return fs::exists(watching); }, 60)) << "the driver did not start watching";
  OpenTheGate();
  const RunResult history = driver.Wait();
  ASSERT_EQ(history.exit_code, 0) << "the page stayed up:\n" << history.output;
  EXPECT_TRUE(ShowsTheCopy(history.output, start))
      << "no file copy was shown; the page's states (ms, bar, text) from " << start << ":\n" << history.output;
  if (fs::exists(bmp)) KeepAsArtifact(bmp, "installer-progress-copying");

  const RunResult result = setup.Wait();
  EXPECT_EQ(result.exit_code, 0) << result.output;
  Values v = Results();
  EXPECT_EQ(v["RESULT"], "COMPLETE") << v["LASTERROR"];
  EXPECT_EQ(FilesBelow(ProductFolder()).size(), static_cast<size_t>(kFiles));
  EXPECT_TRUE(KeyExists(std::string(kUninstallKey) + kTitle));
  EXPECT_TRUE(KeyExists(UninstallKey32() + kProduct)) << "the installer's key of a 32-bit package";
}

TEST_F(InstallerProgressE2E, CancelOnTheProgressPageStopsTheInstallerAndInstallsNothing) {
  EnsureDisplay();
  RunningProgram setup(setup_, {}, 300);
  ASSERT_EQ(Driver({"wait", kPage, "60"}).exit_code, 0) << kPage << " did not appear";
  // Cancel while the installer is at work and held at its gate.
  ASSERT_TRUE(WaitUntil([&] { return AtTheGate(); }, 120)) << "the installation did not reach its gate";
  EXPECT_TRUE(ListControls(kPage)["CancelButton"].enabled);

  // The click returns when the question closes.
  std::thread cancel([] { Driver({"click", kPage, "CancelButton"}); });
  const bool asked = Driver({"wait", kCancelQuestion, "30"}).exit_code == 0;
  if (asked) EXPECT_EQ(Driver({"click", kCancelQuestion, "&Yes"}).exit_code, 0);
  cancel.join();
  ASSERT_TRUE(asked) << "no cancel question";
  // The page takes the cancel when it greys its Cancel button; only then may the installer
  // go on, to the action where it stops.
  EXPECT_TRUE(WaitUntil([] { return !ListControls(kPage)["CancelButton"].enabled; }, 60))
      << "the Cancel button stayed enabled after the cancel was confirmed";
  OpenTheGate();

  const RunResult result = setup.Wait();
  EXPECT_EQ(result.exit_code, 1602 & 0xFF) << result.output;  // the host sees the low 8 bits
  Values v = Results();
  EXPECT_EQ(v["RESULT"], "CANCEL") << v["LASTERROR"];
  // Nothing installed: no files, the product unknown to the installer, no entry in
  // Add/Remove Programs and no kept setup.
  EXPECT_EQ(FilesBelow(ProductFolder()), std::vector<std::string>{});
  EXPECT_FALSE(KeyExists(std::string(kUninstallKey) + kProduct));
  EXPECT_FALSE(KeyExists(UninstallKey32() + kProduct)) << "the installer's key of a 32-bit package";
  EXPECT_FALSE(KeyExists(std::string(kUninstallKey) + kTitle));
  EXPECT_FALSE(KeyExists(std::string(kIdentKey) + kProduct));
  EXPECT_FALSE(fs::exists(PrefixFolder() / "drive_c/users/Public/Application Data/Brenmoor/Installation Information" /
                          kProduct));
}

}  // namespace
}  // namespace setup::wine
