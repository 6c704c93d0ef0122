// A setup started from a downloads folder must not load libraries that someone planted beside
// it. The test plants copies of planted.dll under the names of the libraries the stub loads
// at run time (and those it will load for downloads and rich texts), tells Wine to prefer
// such native copies to its own, runs a whole setup with its windows, and expects none of the
// copies to have been loaded. version.dll is left out: Wine's own advapi32 imports it when
// the process starts, before any code of the stub runs, so under Wine a copy beside the
// program is loaded whatever the stub does.
#include <gtest/gtest.h>

#include <cstdlib>

#include "wine_harness.hpp"

namespace setup::wine {
namespace {

namespace fs = std::filesystem;

const std::vector<std::string> kPlanted = {"msi", "urlmon", "comctl32", "winhttp", "wininet", "riched20"};

// Prefers a native copy of each planted name for the programs run while it lives.
class PreferNativeCopies {
 public:
  PreferNativeCopies() {
    std::string names;
    for (const std::string& name : kPlanted) names += (names.empty() ? "" : ",") + name;
    setenv("WINEDLLOVERRIDES", ("mscoree,mshtml=;" + names + "=n,b").c_str(), 1);
  }
  ~PreferNativeCopies() { unsetenv("WINEDLLOVERRIDES"); }
};

std::vector<std::string> LoadedCopies(const fs::path& folder) {
  std::vector<std::string> loaded;
  for (const std::string& name : kPlanted)
    if (fs::exists(folder / (name + ".dll.loaded"))) loaded.push_back(name + ".dll");
  return loaded;
}

void Plant(const fs::path& folder) {
  for (const std::string& name : kPlanted)
    fs::copy_file(WindowsBin() / "planted.dll", folder / (name + ".dll"), fs::copy_options::overwrite_existing);
}

TEST(DllPlanting, TheStubLoadsNoLibraryPlantedBesideIt) {
  EnsureDisplay();
  WorkFolder work("planting");
  PreferNativeCopies prefer_native;

  // The fixture works: a program that loads these names the ordinary way takes the copies.
  const fs::path control = work / "control";
  fs::create_directories(control);
  Plant(control);
  fs::copy_file(WindowsBin() / "test_app.exe", control / "test_app.exe");
  std::vector<std::string> args = {"load"};
  for (const std::string& name : kPlanted) args.push_back(name + ".dll");
  EXPECT_EQ(RunWindowsProgram(control / "test_app.exe", args, 60).exit_code, 0);
  EXPECT_EQ(LoadedCopies(control).size(), kPlanted.size()) << "the planted copies are not loadable";

  // A setup with its windows (the common controls), the installer's product queries (msi)
  // and a script, started from the folder that holds the copies.
  PackageSpec spec;
  spec.script =
      "product-code: {5C1D2E3F-4A5B-4C6D-8E7F-90A1B2C3D4E5}\n"
      "title: Planting\n"
      "statement: Write to Text File\n"
      "  | $EXEDIR$results.txt\n"
      "  | RAN=yes\n"
      "  | FALSE\n";
  spec.wxs = fs::path(SOURCE_DIR) / "samples/demo/product.wxs";
  const fs::path exe = BuildPackage(work / "pkg", spec);
  Plant(work / "pkg");
  const RunResult r = RunWindowsProgram(exe, {}, 120);
  EXPECT_EQ(r.exit_code, 0) << r.output;
  EXPECT_EQ(ReadValues(work / "pkg" / "results.txt")["RAN"], "yes");
  EXPECT_EQ(LoadedCopies(work / "pkg"), std::vector<std::string>{});
}

}  // namespace
}  // namespace setup::wine
