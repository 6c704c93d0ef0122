/*
 * Runs a one-statement script through the harness and inspects the variables left behind: their
 * names in order, then selected values, then the component list. Start-up options go in before the
 * run because the predefined values are derived from them. The expected order is exact, so a
 * variable added, dropped or moved at start-up fails the test.
 */
#include "script/startup_values.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script_fixture.hpp"

namespace setup {
namespace {

using testing::Harness;
using testing::Mark;

TEST(EstablishStartup, DefinesThePredefinedVariablesInOrderThenTheCommandLinePairs) {
  Harness h;
  h.options.startup.install_info_folder = "C:\\Users\\u\\Application Data\\Brenmoor\\II\\";
  h.options.startup.all_users = true;
  h.options.startup.sfx_package = "c:\\dl\\outer.exe";
  // "targetdir" matches the predefined TARGETDIR whatever its letter case, so it replaces that
  // value and the name keeps its 33rd place. "new" matches nothing and is appended as NEW; TRACE
  // follows it, although its value is empty.
  h.options.startup.overrides = {{"targetdir", "D:\\Apps\\"}, {"new", "v"}, {"TRACE", ""}};
  ASSERT_EQ(h.Run({Mark("a")}).end, RunEnd::Completed);
  std::vector<std::string> names;
  for (const auto& item : h.variables.Items()) names.push_back(item.first);
  const std::vector<std::string> expected = {
      "UNINSTALLLINK", "WINDOWHANDLE", "EXEFILE",   "EXEDIR",       "PROGRESSTEXT", "ABORT",       "PROGRESS",
      "LASTERROR",     "LICENSE",      "USERNAME",  "USERCOMPANY",  "REBOOTCOMPUTER", "RUNAPP",    "WIZARD",
      "ALLUSERS",      "SILENT",       "LOGGED",    "CMDLINE",      "SFXPATH",      "SFXFILE",     "COMPLETE",
      "MINIMUM",       "PERSONALIZED", "MODIFY",    "REPAIR",       "REMOVE",       "DATADIR",     "PRODUCTCODE",
      "REVISIONCODE",  "ROOTDIR",      "TITLE",     "COMPANY",      "TARGETDIR",    "STARTMENU",   "NEEDSUPGRADE",
      "MAINTENANCE",   "TEMPDIR",      "SUPPORTDIR", "MSIFILE",     "NEW",          "TRACE"};
  EXPECT_EQ(names, expected);
  EXPECT_EQ(h.Var("UNINSTALLLINK"), "C:\\Users\\u\\Application Data\\Brenmoor\\II\\setup.exe");
  EXPECT_EQ(h.Var("EXEDIR"), "C:\\Source\\");
  EXPECT_EQ(h.Var("ROOTDIR"), "C:\\Source\\");
  EXPECT_EQ(h.Var("DATADIR"), "C:\\Source\\data\\");
  EXPECT_EQ(h.Var("ALLUSERS"), "TRUE");
  // The package path is cut after its last backslash, so the folder part keeps it.
  EXPECT_EQ(h.Var("SFXPATH"), "c:\\dl\\");
  EXPECT_EQ(h.Var("SFXFILE"), "outer.exe");
  EXPECT_EQ(h.Var("TARGETDIR"), "D:\\Apps\\");
  EXPECT_EQ(h.Var("STARTMENU"), "Demo");
  EXPECT_EQ(h.Var("COMPANY"), "Demo Corp");
  EXPECT_EQ(h.Var("MSIFILE"), "C:\\Temp\\orv1\\setup.msi");
  EXPECT_EQ(h.Var("ABORT"), "FALSE");
  ASSERT_EQ(h.components.Items().size(), 1u);
  EXPECT_EQ(h.components.Items()[0].name, "QELN-PREDEF-COMPONENT");
}

}  // namespace
}  // namespace setup
