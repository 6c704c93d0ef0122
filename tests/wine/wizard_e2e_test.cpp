// Setups with real wizard dialogs, run by the stub under Wine on a virtual display and worked
// through gui_driver.exe as a user would: with the mouse, then with the keyboard only, then
// silently. The script writes its variables into values.txt after the wizard, and the tests
// compare them with what was done on the screen.
#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <tuple>
#include <thread>

#include "gui_support.hpp"
#include "wine_harness.hpp"

namespace setup::wine {
namespace {

namespace fs = std::filesystem;

constexpr char kWelcome[] = "Wizard Test - Welcome";
constexpr char kOptions[] = "Wizard Test - Options";
constexpr char kFolder[] = "Wizard Test - Folder";
constexpr char kProgress[] = "Wizard Test - Installing";
constexpr char kMessageBox[] = "Wizard Test";    // the script's message box
constexpr char kCancelQuestion[] = "Corvane";    // the runtime's "Are you sure ..." box
constexpr char kTarget[] = "C:\\Program Files\\Wizard Test Vendor\\App";
const char* const kPages[] = {"e2e_welcome", "e2e_options", "e2e_folder", "e2e_progress"};
const char* const kValues[] = {"NAV",   "USERNAME2", "LOCKNAME",  "DOCS",   "FORALL",      "FORME",
                               "LEVEL", "SETUPTYPE", "TARGETDIR", "ANSWER", "PROGRESSNAV", "WINDOWHANDLE"};

// A three-page wizard in a Wizard Loop, then a progress page shown non-modally while a
// message box (owned by it) asks a question, then the values.
std::string Script() {
  auto statement = [](const std::string& command, std::initializer_list<std::string> params) {
    std::string s = "statement: " + command + "\n";
    for (const std::string& p : params) s += "  | " + p + "\n";
    return s;
  };
  std::string s =
      "product-code: {6A1B2C3D-4E5F-4061-8273-94A5B6C7D8E9}\nrevision-code: {7B2C3D4E-5F60-4172-8384-A5B6C7D8E9FA}\n"
      "title: Wizard Test\ncomponent: 100 QELN-PREDEF-COMPONENT\n";
  s += statement("Set Variable", {"TARGETDIR", kTarget});
  s += statement("Set Variable", {"LEVEL", "Standard"});
  s += statement("Wizard Loop", {});
  for (int page = 0; page < 3; ++page) s += statement("Display Dialog", {kPages[page], "NAV", "", "", "", ""});
  s += statement("End", {});
  s += statement("Display Dialog", {"e2e_progress", "PROGRESSNAV", "", "", "", ""});
  s += statement("Write to Text File", {"$EXEDIR$during.txt", "WINDOWHANDLE=$WINDOWHANDLE$", "FALSE"});
  s += statement("MessageBox", {kMessageBox, "Keep the settings?", "1", "4", "ANSWER"});
  s += statement("Hide Dialog", {});
  for (const char* name : kValues)
    s += statement("Write to Text File", {"$EXEDIR$values.txt", std::string(name) + "=$" + name + "$", "FALSE"});
  return s;
}

class Wizard : public ::testing::Test {
 protected:
  Wizard() : work_("wizard-e2e") {}

  fs::path Build(const std::string& name) {
    const fs::path res = work_ / (name + "-res");
    fs::create_directories(res);
    for (const char* page : kPages) {
      CompileForm(res, page);
      fs::remove(res / (std::string(page) + ".dfm.txt"));
    }
    // The options page's rule: a ticked box locks the name.
    WriteAll(res / "e2e_options.dfm.orvf",
             "IF (LockCheck.Checked = True)  THEN  NameEdit.Enabled := False;\r\n"
             "IF (LockCheck.Checked = False)  THEN  NameEdit.Enabled := True;\r\n");
    for (const char* page : {"e2e_welcome", "e2e_folder", "e2e_progress"})
      WriteAll(res / (std::string(page) + ".dfm.orvf"), "");
    PackageSpec spec;
    spec.script = Script();
    spec.res_dir = res;
    spec.wxs = fs::path(SOURCE_DIR) / "samples/demo/product.wxs";
    return BuildPackage(work_ / name, spec);
  }

  // Whether the window came; a test stops when it does not (everything after would wait too).
  static bool Wait(const char* title) { return Driver({"wait", title, "30"}).exit_code == 0; }
  static void Gone(const char* title) { EXPECT_EQ(Driver({"gone", title, "30"}).exit_code, 0) << title << " stayed"; }
  static void Click(const char* title, const char* control) {
    EXPECT_EQ(Driver({"click", title, control}).exit_code, 0) << title << ": " << control;
  }
  static void Keys(const char* title, std::initializer_list<std::string> keys) {
    std::vector<std::string> args = {"keys", title};
    args.insert(args.end(), keys);
    EXPECT_EQ(Driver(args).exit_code, 0) << title;
  }

  WorkFolder work_;
};

TEST_F(Wizard, MouseNavigationBindsEveryControlAndFollowsTheRules) {
  EnsureDisplay();
  const fs::path exe = Build("mouse");
  RunningProgram setup(exe, {}, 240);

  ASSERT_TRUE(Wait(kWelcome)) << kWelcome << " did not appear";
  Screenshot(kWelcome, work_.Path(), "wizard-welcome");
  EXPECT_EQ(ListControls(kWelcome)["WelcomeLabel"].text, "Welcome to Wizard Test.");
  Click(kWelcome, "NextButton");

  ASSERT_TRUE(Wait(kOptions)) << kOptions << " did not appear";
  Gone(kWelcome);  // the new page comes first, then the old one goes
  auto controls = ListControls(kOptions);
  EXPECT_EQ(controls["NameEdit"].text, "Designed name");
  EXPECT_EQ(controls["LevelList"].state, "selected=1") << "LEVEL=Standard selects its item";
  EXPECT_TRUE(controls["NameEdit"].enabled);
  EXPECT_EQ(Driver({"type", kOptions, "NameEdit", "Ada Lovelace"}).exit_code, 0);
  Click(kOptions, "LockCheck");
  EXPECT_FALSE(ListControls(kOptions)["NameEdit"].enabled) << "the rule disables the edit";
  Click(kOptions, "LockCheck");
  EXPECT_TRUE(ListControls(kOptions)["NameEdit"].enabled) << "and enables it again";
  Click(kOptions, "LockCheck");
  Click(kOptions, "DocsCheck");
  Click(kOptions, "MeRadio");
  EXPECT_EQ(Driver({"choose", kOptions, "LevelList", "Everything"}).exit_code, 0);
  EXPECT_EQ(Driver({"choose", kOptions, "TypeCombo", "Complete"}).exit_code, 0);
  Screenshot(kOptions, work_.Path(), "wizard-options");

  // Back and forth: the page keeps what the user did.
  Click(kOptions, "BackButton");
  ASSERT_TRUE(Wait(kWelcome)) << kWelcome << " did not appear";
  Click(kWelcome, "NextButton");
  ASSERT_TRUE(Wait(kOptions)) << kOptions << " did not appear";
  controls = ListControls(kOptions);
  EXPECT_EQ(controls["NameEdit"].text, "Ada Lovelace");
  EXPECT_FALSE(controls["NameEdit"].enabled);
  EXPECT_EQ(controls["MeRadio"].state, "checked");
  EXPECT_EQ(controls["AllRadio"].state, "unchecked");
  Click(kOptions, "NextButton");

  ASSERT_TRUE(Wait(kFolder)) << kFolder << " did not appear";
  EXPECT_EQ(ListControls(kFolder)["FolderEdit"].text, kTarget);
  // Browse: the shell's folder picker opens over the page; its selection replaces the part of
  // TARGETDIR that exists ("C:\Program Files") and keeps the rest.
  std::thread browse([] { Driver({"click", kFolder, "BrowseButton"}); });
  const RunResult picker = Driver({"wait", "Browse for Folder", "30"});
  EXPECT_EQ(picker.exit_code, 0) << "no folder picker";
  Keys("Browse for Folder", {"Enter"});
  Gone("Browse for Folder");
  browse.join();  // the click returns as the picker closes
  const std::string picked = ListControls(kFolder)["FolderEdit"].text;
  EXPECT_NE(picked, kTarget);
  EXPECT_TRUE(picked.size() > 23 && picked.substr(picked.size() - 23) == "\\Wizard Test Vendor\\App") << picked;
  Screenshot(kFolder, work_.Path(), "wizard-folder");

  // Cancel asks first: No stays on the page.
  std::thread cancel([] { Driver({"click", kFolder, "CancelButton"}); });
  ASSERT_TRUE(Wait(kCancelQuestion)) << kCancelQuestion << " did not appear";
  Screenshot(kCancelQuestion, work_.Path(), "wizard-cancel-question");
  Click(kCancelQuestion, "&No");
  Gone(kCancelQuestion);
  cancel.join();
  EXPECT_EQ(Driver({"wait", kFolder, "5"}).exit_code, 0);
  Click(kFolder, "NextButton");

  // The progress page stays up while the later statements run; the message box is its own.
  ASSERT_TRUE(Wait(kMessageBox)) << kMessageBox << " did not appear";
  ASSERT_TRUE(Wait(kProgress)) << kProgress << " did not appear";
  Screenshot(kProgress, work_.Path(), "wizard-progress");
  Click(kMessageBox, "&No");
  const RunResult result = setup.Wait();
  EXPECT_EQ(result.exit_code, 0) << result.output;

  const Values during = ReadValues(work_ / "mouse" / "during.txt");
  EXPECT_NE(during.count("WINDOWHANDLE") ? during.at("WINDOWHANDLE") : "0", "0") << "the non-modal page's handle";
  Values v = ReadValues(work_ / "mouse" / "values.txt");
  EXPECT_EQ(v["NAV"], "NEXT");
  EXPECT_EQ(v["USERNAME2"], "Ada Lovelace");
  EXPECT_EQ(v["LOCKNAME"], "TRUE");
  EXPECT_EQ(v["DOCS"], "FALSE");
  EXPECT_EQ(v["FORALL"], "FALSE");
  EXPECT_EQ(v["FORME"], "TRUE");
  EXPECT_EQ(v["LEVEL"], "Everything");
  EXPECT_EQ(v["SETUPTYPE"], "Complete");
  EXPECT_EQ(v["TARGETDIR"], picked);
  EXPECT_EQ(v["ANSWER"], "NO");
  EXPECT_EQ(v["PROGRESSNAV"], "NOTMODAL");
  EXPECT_EQ(v["WINDOWHANDLE"], "0") << "Hide Dialog clears the handle";
}

TEST_F(Wizard, KeyboardAloneDrivesTheWizardAndCancelAsksFirst) {
  EnsureDisplay();
  const fs::path exe = Build("keys");
  RunningProgram setup(exe, {}, 240);

  ASSERT_TRUE(Wait(kWelcome)) << kWelcome << " did not appear";
  Keys(kWelcome, {"Enter"});  // the Default button
  ASSERT_TRUE(Wait(kOptions)) << kOptions << " did not appear";
  // Wine passes the activation of a page on from the X server a moment after the page is
  // shown, and activation puts the focus back where it was: no key before that.
  std::this_thread::sleep_for(std::chrono::seconds(1));
  EXPECT_EQ(Trimmed(Driver({"focus", kOptions}).output), "NameEdit") << "the first control in tab order";
  Keys(kOptions, {"Tab"});
  EXPECT_EQ(Trimmed(Driver({"focus", kOptions}).output), "LockCheck");
  Keys(kOptions, {"Space"});
  EXPECT_FALSE(ListControls(kOptions)["NameEdit"].enabled) << "the rule follows a key press too";
  Keys(kOptions, {"Alt+D"});  // the mnemonic toggles the documentation box
  Keys(kOptions, {"Enter"});

  ASSERT_TRUE(Wait(kFolder)) << kFolder << " did not appear";
  Keys(kFolder, {"Esc"});  // the Cancel button
  ASSERT_TRUE(Wait(kCancelQuestion)) << kCancelQuestion << " did not appear";
  Keys(kCancelQuestion, {"Enter"});  // No is the default answer
  Gone(kCancelQuestion);
  EXPECT_EQ(Driver({"wait", kFolder, "5"}).exit_code, 0) << "No keeps the wizard";
  Keys(kFolder, {"Esc"});
  ASSERT_TRUE(Wait(kCancelQuestion)) << kCancelQuestion << " did not appear";
  Keys(kCancelQuestion, {"Alt+Y"});

  ASSERT_TRUE(Wait(kMessageBox)) << kMessageBox << " did not appear";
  Keys(kMessageBox, {"Enter"});  // Yes, the first button
  const RunResult result = setup.Wait();
  EXPECT_EQ(result.exit_code, 0) << result.output;
  Values v = ReadValues(work_ / "keys" / "values.txt");
  EXPECT_EQ(v["NAV"], "CANCEL");
  EXPECT_EQ(v["LOCKNAME"], "TRUE");
  EXPECT_EQ(v["DOCS"], "FALSE");
  EXPECT_EQ(v["ANSWER"], "YES");
}

TEST_F(Wizard, SilentRunShowsNothingAndKeepsTheScriptsValues) {
  const fs::path exe = Build("silent");
  const RunResult result = RunWindowsProgram(exe, {"/s"}, 60);
  EXPECT_EQ(result.exit_code, 0) << result.output;
  Values v = ReadValues(work_ / "silent" / "values.txt");
  EXPECT_EQ(v["NAV"], "NEXT") << "every modal display answers Next";
  EXPECT_EQ(v["TARGETDIR"], kTarget);
  EXPECT_EQ(v["LEVEL"], "Standard");
  EXPECT_EQ(v["USERNAME2"], "$USERNAME2$") << "no dialog defined it";
  EXPECT_EQ(v["ANSWER"], "$ANSWER$") << "no message box answered";
  EXPECT_EQ(v["PROGRESSNAV"], "NOTMODAL");
}

TEST_F(Wizard, PagesDesignedAtNinetySixDpiGrowAtOneHundredFortyFour) {
  EnsureDisplay();
  const fs::path exe = Build("dpi");
  auto window_size = [](const char* title) {
    int left = 0, top = 0, width = 0, height = 0, client_w = 0, client_h = 0;
    std::istringstream(Driver({"window", title}).output) >> left >> top >> width >> height >> client_w >> client_h;
    return std::pair{client_w, client_h};
  };
  // The options page's controls and client size at the current DPI, through one cancelled run.
  auto options_page = [&](const std::string& screenshot) {
    RunningProgram setup(exe, {}, 120);
    std::pair<std::map<std::string, ControlInfo>, std::pair<int, int>> seen;
    EXPECT_TRUE(Wait(kWelcome));
    Keys(kWelcome, {"Enter"});
    EXPECT_TRUE(Wait(kOptions));
    seen.first = ListControls(kOptions);
    seen.second = window_size(kOptions);
    if (!screenshot.empty()) Screenshot(kOptions, work_.Path(), screenshot);
    Keys(kOptions, {"Esc"});
    EXPECT_TRUE(Wait(kCancelQuestion));
    Keys(kCancelQuestion, {"Alt+Y"});
    EXPECT_TRUE(Wait(kMessageBox));
    Keys(kMessageBox, {"Enter"});
    EXPECT_EQ(setup.Wait().exit_code, 0);
    return seen;
  };
  const auto [at96, client96] = options_page("");
  std::map<std::string, ControlInfo> at144;
  std::pair<int, int> client144;
  {
    ScreenDpi dpi(144);
    std::tie(at144, client144) = options_page("wizard-options-144dpi");
  }
  EXPECT_EQ(client96, std::pair(420, 240));
  EXPECT_NEAR(client144.first, 630, 1);
  EXPECT_NEAR(client144.second, 360, 1);
  for (const char* name : {"NameEdit", "LockCheck", "LevelList", "TypeCombo", "NextButton", "CancelButton"}) {
    SCOPED_TRACE(name);
    ASSERT_TRUE(at96.count(name) && at144.count(name));
    const ControlInfo &a = at96.at(name), &b = at144.at(name);
    EXPECT_NEAR(b.left, a.left * 1.5, 1);
    EXPECT_NEAR(b.top, a.top * 1.5, 1);
    EXPECT_NEAR(b.width, a.width * 1.5, 1);
    if (name != std::string("TypeCombo") && name != std::string("LevelList")) {
      EXPECT_NEAR(b.height, a.height * 1.5, 1);
    }
  }
}

}  // namespace
}  // namespace setup::wine
