// Dialog contents in real setups under Wine: the licence page's rich edit filled from the
// support folder (formatted license.rtf, plain license.txt, or the hint), a component page
// whose tree the GUI driver works through the feature-state menu on a node's icon, after
// which the script reads the component states, and a page of folder controls and radio
// buttons whose choices reach the script.
#include <gtest/gtest.h>

#include <initializer_list>
#include <regex>
#include <thread>

#include "gui_support.hpp"
#include "wine_harness.hpp"

namespace setup::wine {
namespace {

namespace fs = std::filesystem;

constexpr char kLicence[] = "Content Test - Licence";
constexpr char kComponents[] = "Content Test - Components";
constexpr char kChoices[] = "Content Test - Choices";

std::string Statement(const std::string& command, std::initializer_list<std::string> params) {
  std::string s = "statement: " + command + "\n";
  for (const std::string& p : params) s += "  | " + p + "\n";
  return s;
}

// Runs of blanks (line ends become blanks in the driver's list) as one, none at the ends.
std::string Squeezed(const std::string& text) {
  std::string out;
  for (char c : text) {
    if (c == ' ' || c == '\r' || c == '\n' || c == '\t') {
      if (!out.empty() && out.back() != ' ') out += ' ';
    } else {
      out += c;
    }
  }
  if (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::string Header(const std::string& sizes) {
  return "product-code: {6A1B2C3D-4E5F-4061-8273-94A5B6C7D8EA}\nrevision-code: {7B2C3D4E-5F60-4172-8384-A5B6C7D8E9FB}\n"
         "title: Content Test\n" +
         sizes;
}

class DialogContent : public ::testing::Test {
 protected:
  DialogContent() : work_("dialog-content") {}

  // A package with one page and these support files; its script runs `before`, the page,
  // `after`, then writes `values`.
  fs::path Build(const std::string& name, const std::string& page, const std::string& before, const std::string& after,
                 const std::vector<std::pair<std::string, std::string>>& files, std::initializer_list<const char*> values) {
    const fs::path res = work_ / (name + "-res");
    fs::create_directories(res);
    CompileForm(res, page);
    fs::remove(res / (page + ".dfm.txt"));
    WriteAll(res / (page + ".dfm.orvf"), "");
    for (const auto& [file, contents] : files) WriteAll(res / file, contents);
    std::string script = before + Statement("Display Dialog", {page, "NAV", "TRUE", "", "", ""}) + after;
    for (const char* v : values) script += Statement("Write to Text File", {"$EXEDIR$values.txt", std::string(v) + "=$" + v + "$", "FALSE"});
    PackageSpec spec;
    spec.script = script;
    spec.res_dir = res;
    spec.wxs = fs::path(SOURCE_DIR) / "samples/demo/product.wxs";
    return BuildPackage(work_ / name, spec);
  }

  // Next ends the page and the setup of package `name`; the values its script wrote.
  Values Next(RunningProgram& setup, const char* title, const std::string& name) {
    EXPECT_EQ(Driver({"click", title, "NextButton"}).exit_code, 0);
    const RunResult result = setup.Wait();
    EXPECT_EQ(result.exit_code, 0) << result.output;
    return ReadValues(work_ / name / "values.txt");
  }

  WorkFolder work_;
};

TEST_F(DialogContent, LicencePageShowsTheFormattedFileThePlainOneOrTheHint) {
  EnsureDisplay();
  const std::string rtf =
      "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fswiss Tahoma;}}{\\colortbl;\\red0\\green0\\blue128;}\\f0\\fs16 "
      "{\\b\\fs20 END-USER LICENCE AGREEMENT}\\par\\par "
      "By installing {\\i Content Test} you agree to these {\\b terms}.\\par "
      "{\\cf1 1. Use.} You may use the software on any number of computers.\\par}";
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    const char* text;  // what the control holds as plain text
  };
  const Case cases[] = {
      {"rtf",
       {{"license.rtf", rtf}, {"license.txt", "the plain file"}},
       "END-USER LICENCE AGREEMENT By installing Content Test you agree to these terms. 1. Use. You may use the "
       "software on any number of computers."},
      {"txt", {{"license.txt", "Plain licence\r\nsecond line"}}, "Plain licence second line"},
      {"none", {{"readme.txt", "not the licence"}}, "Add a license.rtf or license.txt file to your project to display it here."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path exe = Build(std::string("licence-") + c.name, "content_licence", Header(""), "", c.files, {"NAV"});
    RunningProgram setup(exe, {}, 120);
    ASSERT_TRUE(Driver({"wait", kLicence, "30"}).exit_code == 0) << kLicence << " did not appear";
    std::string shown;
    EXPECT_TRUE(WaitUntil([&] { return (shown = Squeezed(ListControls(kLicence)["LicenceText"].text)) == c.text; }, 30))
        << shown;
    if (std::string(c.name) == "rtf") Screenshot(kLicence, work_.Path(), "content-licence-rtf");
    if (std::string(c.name) == "none") Screenshot(kLicence, work_.Path(), "content-licence-hint");
    EXPECT_EQ(Next(setup, kLicence, std::string("licence-") + c.name)["NAV"], "NEXT");
  }
}

TEST_F(DialogContent, FeatureMenuOnATreeIconChangesTheComponentsTheScriptReads) {
  EnsureDisplay();
  std::string start = Header(
      "component: 1048576 QELN-PREDEF-COMPONENT\ncomponent: 2097152 Program\ncomponent: 1048576 Program\\Help\n"
      "component: 524288 Tools\n");
  start += Statement("Define Component", {"Program", "TRUE", "The program files.$NEWLINE$Needed to run it."});
  start += Statement("Define Component", {"Program\\Help", "TRUE", "Help files"});
  start += Statement("Define Component", {"Tools", "FALSE", "Extra tools"});
  // A share the system cannot tell about: the free space is the fixed guess of 1 MB.
  start += Statement("Set Variable", {"TARGETDIR", "\\\\nosuchserver\\share\\Content Test"});
  // The component states as the script reads them after the page.
  const std::string after = Statement("Get Component State", {"Program", "PROG"}) +
                            Statement("Get Component State", {"Program\\Help", "HELP"}) +
                            Statement("Get Component State", {"Tools", "TOOLS"});
  const fs::path exe =
      Build("components", "content_components", start, after, {}, {"NAV", "NODE", "PROG", "HELP", "TOOLS"});
  RunningProgram setup(exe, {}, 180);
  ASSERT_TRUE(Driver({"wait", kComponents, "30"}).exit_code == 0) << kComponents << " did not appear";
  // The page's texts are filled in once the tree is built; the last one is awaited.
  std::map<std::string, ControlInfo> controls;
  WaitUntil([&] { return Trimmed((controls = ListControls(kComponents))["LeftText"].text) == "-3,072 KB"; }, 30);
  EXPECT_EQ(Trimmed(controls["SizeText"].text), "0 bytes") << "nothing chosen yet";
  EXPECT_EQ(Trimmed(controls["RequiredText"].text), "4,096 KB");
  EXPECT_EQ(Trimmed(controls["FreeText"].text), "1,024 KB");
  EXPECT_EQ(Trimmed(controls["LeftText"].text), "-3,072 KB");

  // Tools' icon: the node is selected and the menu opens; "Will be installed".
  EXPECT_EQ(Driver({"click-icon", kComponents, "FeatureTree", "Tools"}).exit_code, 0);
  EXPECT_EQ(Driver({"menu", kComponents, "i"}).exit_code, 0) << "no feature-state menu on Tools";
  controls = ListControls(kComponents);
  EXPECT_EQ(Trimmed(controls["DescriptionText"].text), "Extra tools");
  EXPECT_EQ(Trimmed(controls["SizeText"].text), "524,288 bytes");
  EXPECT_EQ(Trimmed(controls["RequiredText"].text), "4,608 KB");

  // Program's icon: "Entire feature will be unavailable", with a picture of the open menu.
  EXPECT_EQ(Driver({"click-icon", kComponents, "FeatureTree", "Program"}).exit_code, 0);
  const fs::path shot = work_ / "menu.bmp";
  EXPECT_EQ(Driver({"menu", kComponents, "u", shot.string()}).exit_code, 0) << "no feature-state menu on Program";
  KeepAsArtifact(shot, "content-feature-menu");
  controls = ListControls(kComponents);
  EXPECT_EQ(Squeezed(controls["DescriptionText"].text), "The program files. Needed to run it.");
  EXPECT_EQ(Trimmed(controls["SizeText"].text), "2,048 KB");
  EXPECT_EQ(Trimmed(controls["RequiredText"].text), "1,536 KB");
  EXPECT_EQ(Trimmed(controls["FreeText"].text), "1,024 KB");
  EXPECT_EQ(Trimmed(controls["LeftText"].text), "-524,288 bytes");
  Screenshot(kComponents, work_.Path(), "content-components");

  Values v = Next(setup, kComponents, "components");
  EXPECT_EQ(v["NAV"], "NEXT");
  EXPECT_EQ(v["NODE"], "Program");
  EXPECT_EQ(v["PROG"], "FALSE");
  EXPECT_EQ(v["HELP"], "FALSE");
  EXPECT_EQ(v["TOOLS"], "TRUE");
}

// The page's folder, file and drive lists open in the support folder (the working folder
// while it is displayed); a radio button checked by its variable unchecks the designed one
// beside it; a drive chosen in the drive list moves its directory list, whose choice (Tag 1)
// carries the target folder's missing part over to the new drive; and a click in the other
// group of radio buttons writes every group as it shows.
TEST_F(DialogContent, ChoicesOnAFolderPageReachTheScript) {
  EnsureDisplay();
  std::string start = Header("");
  start += Statement("Set Variable", {"TARGETDIR", "C:\\Program Files\\Content Test"});
  start += Statement("Set Variable", {"CUSTOM", "TRUE"});
  const fs::path exe = Build("choices", "content_choices", start, "", {},
                             {"NAV", "TARGETDIR", "CHOSENDIR", "PICKED", "TYPICAL", "CUSTOM", "EVERYONE", "JUSTME"});
  RunningProgram setup(exe, {}, 180);
  ASSERT_TRUE(Driver({"wait", kChoices, "30"}).exit_code == 0) << kChoices << " did not appear";
  std::map<std::string, ControlInfo> controls = ListControls(kChoices);
  EXPECT_EQ(controls["TypicalRadio"].state, "unchecked");
  EXPECT_EQ(controls["CustomRadio"].state, "checked");
  EXPECT_EQ(controls["EveryoneRadio"].state, "checked");
  EXPECT_EQ(Trimmed(controls["TargetEdit"].text), "C:\\Program Files\\Content Test");

  EXPECT_EQ(Driver({"choose", kChoices, "FileList", "content_choices.dfm"}).exit_code, 0)
      << "the file list does not show the support folder";
  EXPECT_EQ(Driver({"choose", kChoices, "DriveList", "z:"}).exit_code, 0);
  std::string target;
  EXPECT_TRUE(WaitUntil(
      [&] { return (target = Trimmed(ListControls(kChoices)["TargetEdit"].text)) == "Z:\\Content Test"; }, 30))
      << "the target folder did not follow the drive: " << target;
  EXPECT_EQ(Driver({"click", kChoices, "JustMeRadio"}).exit_code, 0);

  Values v = Next(setup, kChoices, "choices");
  const std::pair<const char*, const char*> expected[] = {
      {"NAV", "NEXT"},      {"TARGETDIR", "Z:\\Content Test"}, {"CHOSENDIR", "Z:\\"}, {"TYPICAL", "FALSE"},
      {"CUSTOM", "TRUE"},   {"EVERYONE", "FALSE"},             {"JUSTME", "TRUE"},
  };
  for (const auto& [name, value] : expected) EXPECT_EQ(v[name], value) << name;
  const std::regex in_support_folder(R"(C:\\.*\\orv[0-9]+\\content_choices\.dfm)", std::regex::icase);
  EXPECT_TRUE(std::regex_match(v["PICKED"], in_support_folder)) << v["PICKED"];
}

}  // namespace
}  // namespace setup::wine
