/*
 * Checks the table of components and the lookup of their sizes in the project. Reset leaves one
 * predefined, selected entry; later calls find entries by name whatever the letter case, so
 * defining a known name again updates its entry instead of adding one.
 */
#include "script/component_table.hpp"

#include <gtest/gtest.h>

#include "project/setup_project.hpp"

namespace setup {
namespace {

TEST(ComponentTable, DefineSetAndFind) {
  ComponentTable table;
  table.Reset();
  ASSERT_EQ(table.Items().size(), 1u);
  EXPECT_TRUE(table.IsSelected("qeln-predef-component"));

  table.Define("Docs", "Manuals", false);
  table.Define("DOCS", "Handbooks", true);   // same component: new description, state kept
  ASSERT_EQ(table.Items().size(), 2u);
  // The spelling of the first definition stays, although the second call wrote "DOCS".
  EXPECT_EQ(table.Items()[1].name, "Docs");
  EXPECT_EQ(table.Description("docs"), "Handbooks");
  EXPECT_FALSE(table.IsSelected("Docs"));

  table.SetSelected("docs", true);
  EXPECT_TRUE(table.IsSelected("DOCS"));
  table.SetSelected("Ghost", true);          // unknown: nothing created
  EXPECT_EQ(table.FindIndex("Ghost"), -1);
  EXPECT_EQ(table.Items().size(), 2u);
  EXPECT_FALSE(table.IsSelected("Ghost"));
  EXPECT_EQ(table.Description("Ghost"), "");

  table.Append({"Maint", "-1", ""});         // state texts are read with the truth rule
  EXPECT_TRUE(table.IsSelected("maint"));
  table.Append({"Maint2", "yes", ""});
  EXPECT_FALSE(table.IsSelected("Maint2"));
}

TEST(ComponentTable, SizesComeFromTheProject) {
  SetupProject project;
  // Names and sizes alternate in one flat list. A size that is no number reads as 0, while a
  // negative one is returned unchanged.
  project.ComponentSizes = {"QELN-PREDEF-COMPONENT", "1000", "Docs", "2147483647", "docs", "5",
                            "Bad",                   "many", "Neg",  "-3",         "Odd"};
  EXPECT_EQ(ComponentSize(project, "qeln-predef-component"), 1000);
  EXPECT_EQ(ComponentSize(project, "DOCS"), 2147483647);  // the first pair wins
  EXPECT_EQ(ComponentSize(project, "Bad"), 0);
  EXPECT_EQ(ComponentSize(project, "Neg"), -3);
  EXPECT_EQ(ComponentSize(project, "Odd"), 0);            // a name without its size line
  EXPECT_EQ(ComponentSize(project, "None"), 0);
}

}  // namespace
}  // namespace setup
