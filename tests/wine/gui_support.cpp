/*
 * Drives the Windows side of GUI tests from the host by starting programs and turning their output
 * and exit codes into values a test can check. Window work goes through Driver, whose printed
 * lines become a map of controls or whose BMP becomes a kept PNG; forms and pictures are handled
 * by host commands run through the shell. Failures are recorded with EXPECT, so a helper still
 * returns after one and the calling test goes on.
 */
#include "gui_support.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace setup::wine {

namespace fs = std::filesystem;

// The header's extern declaration gives these const objects external linkage; without it each
// would be private to this file.
const fs::path kForms = fs::path(SOURCE_DIR) / "tests/wine/forms";
const fs::path kArtifacts = fs::path(SOURCE_DIR) / "build/test-artifacts";

RunResult Driver(const std::vector<std::string>& args, int timeout_seconds) {
  return RunWindowsProgram(WindowsBin() / "gui_driver.exe", args, timeout_seconds);
}


// The named controls of a window, from the driver's list.
std::map<std::string, ControlInfo> ListControls(const std::string& title) {
  const RunResult r = Driver({"list", title});
  EXPECT_EQ(r.exit_code, 0) << r.output;
  std::map<std::string, ControlInfo> controls;
  std::istringstream lines(r.output);
  std::string line;
  while (std::getline(lines, line)) {
    // getline splits at \n only, so a Windows line end would leave \r on the last field.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::vector<std::string> f;
    size_t start = 0;
    // Empty fields keep their place: "a\t\tb" gives "a", "" and "b", the last from the push after
    // the loop.
    for (size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1)
      f.push_back(line.substr(start, tab - start));
    f.push_back(line.substr(start));
    // Skips lines with fewer than six fields and controls without a name; of two controls with one
    // name, the later wins.
    if (f.size() < 6 || f[0].empty()) continue;
    ControlInfo c;
    c.cls = f[1];
    std::istringstream(f[2]) >> c.left >> c.top >> c.width >> c.height;
    c.enabled = f[3] == "enabled";
    c.state = f[4];
    c.text = f[5];
    controls[f[0]] = c;
  }
  return controls;
}

std::string Trimmed(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

// Compiles a fixture with its {PLACEHOLDER}s replaced into FOLDER/NAME.dfm.
fs::path CompileForm(const fs::path& folder, const std::string& fixture,
                     const std::map<std::string, std::string>& replacements) {
  std::string text = ReadAll(kForms / (fixture + ".dfm.txt"));
  for (const auto& [key, value] : replacements) {
    // Only the first occurrence is replaced. The two added to the key's size cover the braces, so
    // key "W" replaces the three characters of "{W}".
    const size_t at = text.find("{" + key + "}");
    EXPECT_NE(at, std::string::npos) << key;
    if (at != std::string::npos) text.replace(at, key.size() + 2, value);
  }
  // The filled-in text stays in the folder beside the compiled form.
  WriteAll(folder / (fixture + ".dfm.txt"), text);
  const fs::path dfm = folder / (fixture + ".dfm");
  const std::string command = (HostBin() / "orvpack").string() + " form " + (folder / (fixture + ".dfm.txt")).string() +
                              " " + dfm.string() + " >/dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return dfm;
}

// A screenshot of the window as PNG under build/test-artifacts; returns its path.
fs::path Screenshot(const std::string& title, const fs::path& folder, const std::string& name) {
  const fs::path bmp = folder / (name + ".bmp");
  EXPECT_EQ(Driver({"screenshot", title, WindowsPath(bmp)}).exit_code, 0);
  return KeepAsArtifact(bmp, name);
}

fs::path KeepAsArtifact(const fs::path& bmp, const std::string& name) {
  // Does nothing when the folder is already there.
  fs::create_directories(kArtifacts);
  const fs::path png = kArtifacts / (name + ".png");
  EXPECT_EQ(std::system(("convert " + bmp.string() + " " + png.string()).c_str()), 0);
  return png;
}

// The colour of one pixel of a picture file, as ImageMagick names it ("srgb(200,0,0)").
std::string PixelAt(const fs::path& picture, int x, int y) {
  // The single quotes keep the shell off the braces and parentheses. With 2>&1 an error message
  // lands in the result, where a failed comparison shows it.
  const std::string command = "convert " + picture.string() + " -format '%[pixel:p{" + std::to_string(x) + "," +
                              std::to_string(y) + "}]' info: 2>&1";
  std::string out;
  if (FILE* p = popen(command.c_str(), "r")) {
    char buffer[256];
    while (fgets(buffer, sizeof buffer, p)) out += buffer;
    pclose(p);
  }
  return Trimmed(out);
}

// Wine's screen DPI for programs started after this, restored when the object goes.
void ScreenDpi::Set(int dpi) {
  const RunResult r = RunWindowsProgram("reg", {"add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t",
                                                "REG_DWORD", "/d", std::to_string(dpi), "/f"});
  EXPECT_EQ(r.exit_code, 0) << r.output;
}

}  // namespace setup::wine
