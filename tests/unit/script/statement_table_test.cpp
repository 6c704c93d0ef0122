#include "script/statement_table.hpp"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

namespace setup {
namespace {

// Every parameter the table gives is the one the project lookup gives, down to the
// out-of-range failure, whichever statement is read first (the table finds a record when it
// is first read, looking just after the record it found before).
void ExpectSameParameters(const SetupProject& p, const std::vector<size_t>& order) {
  const StatementTable table(p);
  for (size_t n : order) {
    for (long long k = 0; k <= 5; ++k) {
      std::string expected;
      bool expected_throws = false;
      try {
        expected = GetStatementParam(p, p.IdOf(n), k);
      } catch (const RangeError&) {
        expected_throws = true;
      }
      if (expected_throws) {
        EXPECT_THROW(table.Param(n, k), RangeError) << n << " " << k;
      } else {
        EXPECT_EQ(table.Param(n, k), expected) << n << " " << k;
      }
    }
  }
}

// Records in two sections, one cut short, some missing, an ID that first occurs as a
// parameter value, and more commands than IDs.
TEST(StatementTable, ReadsTheParametersTheProjectLookupReads) {
  SetupProject p;
  p.Commands = {"Set Variable", "If", "End", "Comment", "MyPlugin", "Set Variable", "Label"};
  p.StatementIds = {"{1}", "{2}", "{3}", "{4}", "{5}", "{6}"};  // statement 7 has no ID
  p.Parameters.Add({"{1}", "X", "y", "", "{2}", "A", "{4}", "{3}", "FALSE", "{4}", "P", "{6}", "last"});
  p.Parameters.Add({"{1}", "Z", "$Z$", "{5}", "p"});  // {1} in both: this one is read; {5} cut short
  p.Parameters.Add({"", "after an empty line"});       // what a statement without an ID reads
  std::vector<size_t> forward, backward;
  for (size_t n = 0; n <= p.StatementCount() + 1; ++n) forward.push_back(n);
  backward.assign(forward.rbegin(), forward.rend());
  ExpectSameParameters(p, forward);
  ExpectSameParameters(p, backward);
  ExpectSameParameters(p, {6, 2, 4, 1, 7, 5, 3, 0});
  ExpectSameParameters(p, {3, 4, 0, 1, 2, 5, 6, 7});  // {4} is looked for right after the value "{3}"

  const StatementTable table(p);
  EXPECT_EQ(table.Param(1, 2), "$Z$");
  EXPECT_EQ(table.Param(4, 1), "{3}");  // the value "{4}" comes before the record "{4}"
  EXPECT_EQ(table.Param(7, 1), "after an empty line");
  EXPECT_THROW(table.Param(5, 2), RangeError);  // {5}: its section ends after one line
}

TEST(StatementTable, KnowsEachStatementsCommand) {
  SetupProject p;
  p.Commands = {"If", "Comment", "MYPLUGIN", "Label", "set variable", "Unknown"};
  p.StatementIds = {"{1}", "{2}", "{3}", "{4}", "{5}", "{6}"};
  p.StatementFlags = {"", "C", "", "c"};  // only "C" disables
  p.PlugInCommands = {"MyPlugin"};
  p.Parameters.Add({});
  const StatementTable table(p);
  EXPECT_EQ(table.Role(1), BlockRole::kOpens);
  EXPECT_EQ(table.Record(1), FindCommand("If"));
  EXPECT_TRUE(table.Disabled(2));
  EXPECT_NE(table.Record(2), nullptr);  // a disabled statement keeps its command
  EXPECT_TRUE(table.PlugIn(3));         // plug-in names ignore letter case
  EXPECT_EQ(table.Record(3), nullptr);
  EXPECT_FALSE(table.Disabled(4));
  EXPECT_EQ(table.Role(4), BlockRole::kLabel);
  EXPECT_EQ(table.Record(5), nullptr);  // built-in names are exact
  EXPECT_FALSE(table.PlugIn(6));
  for (size_t outside : {size_t{0}, size_t{7}}) {
    EXPECT_EQ(table.Record(outside), nullptr);
    EXPECT_FALSE(table.Disabled(outside));
    EXPECT_FALSE(table.PlugIn(outside));
  }
}

}  // namespace
}  // namespace setup
