/*
 * Checks how an install target given as text is split against the folders that exist, and how the
 * split is used when another folder is chosen. TargetAnchor yields the existing part,
 * TakeTargetSnapshot keeps the target along with its missing remainder, and BrowsedTargetFolder
 * puts that remainder behind the new choice. The fixture makes two folders before each test, and
 * the expected splits depend on them.
 */
#include "dialogs/target_folder.hpp"

#include <gtest/gtest.h>

#include "host_file_system.hpp"
#include "support/file_utils.hpp"

namespace setup::dialogs {
namespace {

struct TargetFolders : ::testing::Test {
  void SetUp() override {
    // A failed assertion here keeps the test body from running, so no case is judged against a
    // missing folder.
    ASSERT_TRUE(ForceFolders(fs, "C:\\Program Files\\"));
    ASSERT_TRUE(ForceFolders(fs, "D:\\Tools\\"));
  }
  testing::HostFileSystem fs;
  VariableStore vars;
};

TEST_F(TargetFolders, AnchorIsTheDeepestExistingFolder) {
  struct Case {
    const char* targetdir;  // nullptr: undefined
    const char* anchor;
  };
  const Case cases[] = {
      {"C:\\Program Files\\Vendor\\App", "C:\\Program Files\\"},
      {"C:\\Program Files\\Vendor\\App\\", "C:\\Program Files\\"},
      {"C:\\Program Files", "C:\\Program Files"},  // an existing folder stays as written
      {"C:\\\\Program Files\\\\Vendor", "C:\\Program Files\\"},  // doubled backslashes collapse
      {"$BASE$\\App", "D:\\Tools\\"},                             // placeholders expand
      {"Q:\\Nowhere\\App", "Q:\\"},                               // stops at the root
      {"relative\\App", ""},
      {"", ""},
      {nullptr, ""},
  };
  vars.Define("BASE", "D:\\Tools");
  for (const Case& c : cases) {
    // Each case defines TARGETDIR in its own copy. Otherwise the nullptr case would still see the
    // value of the case before it, while BASE has to be there for all of them.
    VariableStore v = vars;
    if (c.targetdir) v.Define("TARGETDIR", c.targetdir);
    EXPECT_EQ(TargetAnchor(fs, v), c.anchor) << (c.targetdir ? c.targetdir : "(undefined)");
  }
}

TEST_F(TargetFolders, SnapshotKeepsThePartThatDoesNotExistYet) {
  struct Case {
    const char* targetdir;
    const char* target;
    const char* remainder;
  };
  const Case cases[] = {
      {"C:\\Program Files\\Vendor\\App", "C:\\Program Files\\Vendor\\App", "Vendor\\App"},
      {"C:\\Program Files\\Vendor\\App\\", "C:\\Program Files\\Vendor\\App\\", "Vendor\\App\\"},
      {"C:\\Program Files\\", "C:\\Program Files\\", ""},  // it all exists
      {"C:\\Program Files", "C:\\Program Files", ""},
      {"Q:\\Nowhere", "Q:\\Nowhere", "Nowhere"},  // only the root is left
      {"relative\\App", "relative\\App", ""},      // nothing of it exists
  };
  for (const Case& c : cases) {
    VariableStore v;
    v.Define("TARGETDIR", c.targetdir);
    // The remainder is what follows the anchor: without "C:\Program Files\" the first target
    // leaves "Vendor\App". A closing backslash of the target stays in the remainder.
    const TargetSnapshot s = TakeTargetSnapshot(fs, v);
    EXPECT_EQ(s.target, c.target) << c.targetdir;
    EXPECT_EQ(s.remainder, c.remainder) << c.targetdir;
  }
  EXPECT_EQ(TakeTargetSnapshot(fs, VariableStore()).target, "");
}

TEST_F(TargetFolders, BrowsedFolderCarriesTheRemainderOver) {
  vars.Define("TARGETDIR", "C:\\Program Files\\Vendor\\App");
  const TargetSnapshot snapshot = TakeTargetSnapshot(fs, vars);
  struct Case {
    const char* chosen;
    const char* edits;
  };
  // A choice that the snapshot's target begins with brings back the whole target in its own
  // spelling, so "C:\" does not give "C:\Vendor\App". Any other choice gets the remainder appended
  // with a single backslash between, whether or not it ended with one. An empty choice stays
  // empty.
  const Case cases[] = {
      {"D:\\Tools", "D:\\Tools\\Vendor\\App"},
      {"D:\\Tools\\", "D:\\Tools\\Vendor\\App"},
      {"C:\\Program Files", "C:\\Program Files\\Vendor\\App"},  // the snapshot begins with it: kept
      {"c:\\PROGRAM files\\", "C:\\Program Files\\Vendor\\App"},  // ignoring letter case
      {"C:\\", "C:\\Program Files\\Vendor\\App"},
      {"E:\\", "E:\\Vendor\\App"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(BrowsedTargetFolder(snapshot, c.chosen), c.edits) << c.chosen;
  // Without a snapshot the choice stands as it is.
  EXPECT_EQ(BrowsedTargetFolder(TargetSnapshot{}, "D:\\Tools"), "D:\\Tools");
}

}  // namespace
}  // namespace setup::dialogs
