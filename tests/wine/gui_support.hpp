// What GUI tests share: gui_driver.exe run from the host, the controls it lists, dialog
// forms compiled from the text fixtures in tests/wine/forms, screenshots kept under
// build/test-artifacts, and Wine's screen DPI.
#pragma once
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "wine_harness.hpp"

namespace setup::wine {

extern const std::filesystem::path kForms;      // tests/wine/forms
extern const std::filesystem::path kArtifacts;  // build/test-artifacts

// Runs gui_driver.exe with these arguments (see its header for the commands).
RunResult Driver(const std::vector<std::string>& args, int timeout_seconds = 40);

struct ControlInfo {
  std::string cls;
  int left = 0, top = 0, width = 0, height = 0;
  bool enabled = false;
  std::string state, text;
};

// The named controls of a window, from the driver's list.
std::map<std::string, ControlInfo> ListControls(const std::string& title);

// Line ends taken off the end.
std::string Trimmed(std::string s);

// Compiles a fixture with its {PLACEHOLDER}s replaced into FOLDER/NAME.dfm.
std::filesystem::path CompileForm(const std::filesystem::path& folder, const std::string& fixture,
                                  const std::map<std::string, std::string>& replacements = {});

// A screenshot of the window as PNG under build/test-artifacts; returns its path.
std::filesystem::path Screenshot(const std::string& title, const std::filesystem::path& folder,
                                 const std::string& name);

// A BMP the driver took, kept as NAME.png under build/test-artifacts; returns its path.
std::filesystem::path KeepAsArtifact(const std::filesystem::path& bmp, const std::string& name);

// The colour of one pixel of a picture file, as ImageMagick names it ("srgb(200,0,0)").
std::string PixelAt(const std::filesystem::path& picture, int x, int y);

// Wine's screen DPI for programs started after this, restored when the object goes.
class ScreenDpi {
 public:
  explicit ScreenDpi(int dpi) { Set(dpi); }
  ~ScreenDpi() { Set(96); }

 private:
  static void Set(int dpi);
};

}  // namespace setup::wine
