/*
 * Checks that the command table has unique names, that lookup is case-sensitive and gives null for
 * an unknown name, and that three sample commands have handlers.
 */
#include "script/commands/command_catalogue.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string_view>

namespace setup {
namespace {

TEST(CommandCatalogue, HoldsEveryNameOnceAndFindsItExactly) {
  std::set<std::string_view> names;
  for (const CommandRecord& record : Commands()) EXPECT_TRUE(names.insert(record.name).second) << record.name;
  // The count is fixed, so adding or removing a command means changing it here too.
  EXPECT_EQ(names.size(), 54u);
  ASSERT_NE(FindCommand("Set Variable"), nullptr);
  EXPECT_NE(FindCommand("Set Variable")->handler, nullptr);
  EXPECT_EQ(FindCommand("set variable"), nullptr);  // names are exact
  ASSERT_NE(FindCommand("Web Media Block"), nullptr);
  EXPECT_NE(FindCommand("Web Media Block")->handler, nullptr);
  ASSERT_NE(FindCommand("Apply Changes"), nullptr);
  EXPECT_NE(FindCommand("Apply Changes")->handler, nullptr);
  EXPECT_EQ(FindCommand("Invented"), nullptr);
}

}  // namespace
}  // namespace setup
