// "Define Component", "Set Component State" and "Get Component State" run by the executor.
#include <gtest/gtest.h>

#include "script_fixture.hpp"

namespace setup {
namespace {

using testing::Harness;
using testing::Stmt;

TEST(ComponentCommands, Statements) {
  Harness h;
  // Defining core\docs again finds Core\Docs regardless of case: the description is replaced, but
  // the state stays FALSE although TRUE is given.
  RunResult result = h.Run({
      {"Define Component", {"Core\\Docs", "FALSE", "Manuals$NEWLINE$and more"}},
      {"Define Component", {"core\\docs", "TRUE", "New text"}},
      {"Define Component", {"Minus", "-1", ""}},
      {"Define Component", {"Yes", "yes", ""}},
      {"Define Component", {"$TITLE$", "TRUE", ""}},        // taken literally
      {"Set Component State", {"Ghost", "TRUE"}},
      {"Get Component State", {"Core\\Docs", "DOCS"}},
      {"Get Component State", {"QELN-PREDEF-COMPONENT", "PREDEF"}},
      {"Get Component State", {"Ghost", "GHOST"}},
      {"Get Component State", {"Minus", "MINUS"}},
      {"Get Component State", {"Yes", "YES"}},
      {"Set Component State", {"QELN-PREDEF-COMPONENT", "FALSE"}},
      {"Get Component State", {"QELN-PREDEF-COMPONENT", "PREDEF2"}},
      {"Get Component State", {"Minus", ""}},                // no variable: nothing touched
  });
  ASSERT_EQ(result.end, RunEnd::Completed) << result.message;
  EXPECT_EQ(h.Var("DOCS"), "FALSE");
  EXPECT_EQ(h.Var("PREDEF"), "TRUE");
  // Setting the state of an undefined component does not create it, and reading it gives FALSE
  // rather than an error.
  EXPECT_EQ(h.Var("GHOST"), "FALSE");
  // "-1" counts as true, whereas "yes" does not and gives FALSE.
  EXPECT_EQ(h.Var("MINUS"), "TRUE");
  EXPECT_EQ(h.Var("YES"), "FALSE");
  EXPECT_EQ(h.Var("PREDEF2"), "FALSE");
  EXPECT_EQ(h.components.Description("CORE\\DOCS"), "New text");
  EXPECT_NE(h.components.FindIndex("$TITLE$"), -1);
  // The name was not expanded to the title's value, Demo.
  EXPECT_EQ(h.components.FindIndex("Demo"), -1);
  EXPECT_EQ(h.components.FindIndex("Ghost"), -1);
  // The five are the predefined component, Core\Docs, Minus, Yes and $TITLE$; the repeated
  // definition and Ghost add nothing.
  EXPECT_EQ(h.components.Items().size(), 5u);
}

}  // namespace
}  // namespace setup
