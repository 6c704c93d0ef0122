#include "startup/maintenance.hpp"

#include <gtest/gtest.h>

#include "fake_machine.hpp"
#include "support/install_info.hpp"


namespace setup {
namespace {

using testing::FakeInstaller;
using testing::FakeSystemInfo;

TEST(Maintenance, InstalledStateOfTheProduct) {
  struct Case { const char* name; int state; const char* package; bool info_fails, missing, upgrade, maintenance; };
  // For state 5 the package code decides: equal to {REV} in any letter case means maintenance,
  // while a different or unreadable code means upgrade. In the other states, or with no installer,
  // neither flag is set, even when the code matches.
  const Case cases[] = {
      {"not installed", 2, "", false, false, false, false},
      {"advertised", 1, "{REV}", false, false, false, false},
      {"same package", 5, "{rev}", false, false, false, true},
      {"other package", 5, "{OTHER}", false, false, true, false},
      {"package code unknown", 5, "", true, false, true, false},
      {"no installer", 5, "{REV}", false, true, false, false},
  };
  for (const auto& c : cases) {
    FakeInstaller installer;
    installer.state = c.state;
    installer.package_code = c.package;
    installer.info_fails = c.info_fails;
    installer.missing = c.missing;
    const InstalledState s = DetectInstalledState(installer, "{PRODUCT}", "{REV}");
    EXPECT_EQ(s.needs_upgrade, c.upgrade) << c.name;
    EXPECT_EQ(s.maintenance, c.maintenance) << c.name;
  }
}

TEST(Maintenance, FolderRules) {
  FakeSystemInfo sys;
  EXPECT_EQ(InstallInfoRoot(sys, false), "C:\\Users\\ann\\Application Data\\");
  EXPECT_EQ(InstallInfoRoot(sys, true), "C:\\Users\\Public\\Application Data\\");
  EXPECT_EQ(InstallInfoFolder("C:\\Root\\", "{P}", "{R}"), "C:\\Root\\Brenmoor\\Installation Information\\{P}\\{R}\\");
  EXPECT_EQ(DefaultTargetBase(sys, true), "C:\\Program Files\\");
  EXPECT_EQ(DefaultTargetBase(sys, false), "C:\\Users\\ann\\");
  sys.nt_family = false;  // the 9x family
  EXPECT_EQ(InstallInfoRoot(sys, false), "C:\\Program Files\\Common Files\\");
  EXPECT_EQ(DefaultTargetBase(sys, false), "C:\\Program Files\\");
}

}  // namespace
}  // namespace setup
