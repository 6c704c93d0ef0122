#include <gtest/gtest.h>

#include "script_fixture.hpp"

namespace setup {
namespace {

using testing::FakeMedia;
using testing::Harness;
using testing::Off;
using testing::SetVar;
using testing::Stmt;

// A plug-in command "Probe" that copies the run's statement states and parameter records,
// the way Apply Changes will see them.
class Probe : public PlugInRunner {
 public:
  void Run(ScriptRun& run) override {
    // Each call starts afresh, so the copy shows the latest moment at which the probe ran.
    states.clear();
    for (ChangeState state : run.change_states) states.push_back(ChangeStateText(state));
    records = run.parameter_records;
  }
  StringList states, records;
};

// The options point at members of the same object, so a ChangeRun must not be copied or moved once
// it is built.
struct ChangeRun : Harness {
  Probe probe;
  InstallerPropertyQueue queue;
  RunResult result;
  ChangeRun() {
    options.plugins = &probe;
    options.property_queue = &queue;
  }
  void Go(std::vector<Stmt> script) {
    // The probe goes last to see what the statements before it left behind. It adds one state of
    // its own, so the state list is one longer than the script passed in.
    script.push_back({"Probe", {}});
    project = testing::MakeProject(script);
    project.PlugInCommands.push_back("Probe");
    result = RunScript(project, options);
  }
  std::vector<std::string> QueuedNames() const {
    std::vector<std::string> names;
    for (const InstallerProperty& p : queue.Items()) names.push_back(p.name);
    return names;
  }
};

// Parameters "v1" to "v15", so that each queued value names the parameter it came from.
std::vector<std::string> NumberedParams() {
  std::vector<std::string> params;
  for (int k = 1; k <= 15; ++k) params.push_back("v" + std::to_string(k));
  return params;
}

TEST(SystemChange, EachCommandQueuesItsParametersInItsOwnOrder) {
  // What a run of each command queues as PARAMETER3_1, PARAMETER3_2, ... when its
  // parameters are "v1" to "v15".
  const std::pair<const char*, const char*> expected[] = {
      {"Write Registry", "v3 v4 v5"},
      {"Create File Type", "v1 v2 v3 v4 v5"},
      {"Create Folder", "v1"},
      {"Create Shortcut", "v3 v1 v5 v6"},
      {"Copy/Move Local Files", "v1 v3"},
      {"Delete Files", "v1"},
      {"Edit INI File", "v1 v4 v5 v6"},
      {"Set Environment", "v2"},
      {"Install Files", "v3"},
      {"Install Assembly", "v3"},
      {"Control Service", "v1 v2"},
      {"Create ODBC DSN", ""},
      {"Install ODBC Driver", "v4"},
      {"Install Service", "v2 v4 v5 v9 v10 v15 v14 v13 v6"},
  };
  // A new harness for each command keeps the queue and the numbering from running over into the
  // next case.
  for (const auto& [command, values] : expected) {
    ChangeRun h;
    std::vector<std::string> params = NumberedParams();
    if (std::string(command) == "Delete Files") params[3] = "TRUE";  // one of its delete modes
    h.Go({SetVar("X", "1"), SetVar("Y", "2"), {command, params}});
    ASSERT_EQ(h.result.end, RunEnd::Completed) << command << ": " << h.result.message;
    std::string queued;
    StringList records;
    // The records are a flat list in which each name is followed by its value, so two entries are
    // added for each queued item.
    for (size_t k = 0; k < h.queue.Items().size(); ++k) {
      const InstallerProperty& item = h.queue.Items()[k];
      EXPECT_EQ(item.name, "PARAMETER3_" + std::to_string(k + 1)) << command;
      queued += (k ? " " : "") + item.value;
      records.push_back(item.name);
      records.push_back(item.value);
    }
    EXPECT_EQ(queued, values) << command;
    EXPECT_EQ(h.probe.records, records) << command;
    // One state for each of the four statements. The command is TRUE even when it queued nothing,
    // as with "Create ODBC DSN".
    EXPECT_EQ(h.probe.states, (StringList{"SKIP", "SKIP", "TRUE", "SKIP"})) << command;
  }
}

TEST(SystemChange, StatesFollowWhatTheRunReached) {
  ChangeRun h;
  h.Go({
      SetVar("DIR", "C:\\Data\\"),
      {"GoTo Label", {"past"}},
      {"Write Registry", {"", "", "Software\\A", "Name", "Value"}},  // never reached
      {"Label", {"past"}},
      Off({"Install Files", {"", "", "$DIR$"}}),
      {"Delete Registry", {"1", "Software\\A", "Name", "FALSE"}},
      {"Create ODBC DSN", {"dsn"}},
      {"Create Folder", {"$DIR$\\sub\\\\"}},
      {"Create Folder", {"\\\\server\\\\share"}},
  });
  ASSERT_EQ(h.result.end, RunEnd::Completed) << h.result.message;
  // FALSE marks a change statement that the run jumped over. SKIP stands for the statements that
  // leave no change to apply: the plain ones, the one switched off, "Delete Registry" and the
  // probe.
  EXPECT_EQ(h.probe.states, (StringList{"SKIP", "SKIP", "FALSE", "SKIP", "SKIP", "SKIP", "TRUE", "TRUE", "TRUE", "SKIP"}));
  // Doubled backslashes collapse, except the leading pair of a network path.
  EXPECT_EQ(h.probe.records, (StringList{"PARAMETER8_1", "C:\\Data\\sub\\", "PARAMETER9_1", "\\\\server\\share"}));
  // Statements that were jumped over or switched off still count as lines, so the two folders
  // carry 8 and 9.
  EXPECT_EQ(h.QueuedNames(), (std::vector<std::string>{"PARAMETER8_1", "PARAMETER9_1"}));
}

// N becomes 1 in the first pass and the script jumps back. In the second it becomes 2, the negated
// test fails and the loop ends.
TEST(SystemChange, AStatementInALoopQueuesEveryPass) {
  ChangeRun h;
  h.Go({
      SetVar("N", "0"),
      {"Label", {"again"}},
      {"Mathematics", {"$N$", "1", "0", "N"}},
      {"Set Environment", {"PATHX", "pass $N$"}},
      {"If", {"N", "2", "1", "TRUE"}},  // N > 1 negated: go again while N <= 1
      {"GoTo Label", {"again"}},
      {"End", {}},
  });
  ASSERT_EQ(h.result.end, RunEnd::Completed) << h.result.message;
  // The name depends on the line and not on the pass, so both passes use PARAMETER4_1. The second
  // is added behind the first and does not replace it.
  EXPECT_EQ(h.probe.records, (StringList{"PARAMETER4_1", "pass 1", "PARAMETER4_1", "pass 2"}));
  ASSERT_EQ(h.queue.Items().size(), 2u);
  EXPECT_EQ(h.queue.Items().back().value, "pass 2");
}

TEST(SystemChange, InstallCommandsMakeTheirMediaAvailableFirstInDataLocationTwo) {
  for (bool available : {true, false}) {
    ChangeRun h;
    FakeMedia media;
    media.available = available;
    h.options.media = &media;
    // Silent mode is off so that the failure can show its message box.
    h.settings.silent = false;
    std::vector<Stmt> script = {{"Install Files", {"", "", "C:\\A\\"}},
                                {"Install Service", NumberedParams()},
                                {"Write Registry", {"", "", "K", "N", "V"}},
                                {"Probe", {}}};
    h.project = testing::MakeProject(script);
    h.project.PlugInCommands.push_back("Probe");
    h.project.DataLocationMode = 2;
    // One folder for each statement. "Write Registry" has Disk2 but is not asked about, because it
    // installs nothing from the media.
    h.project.StatementMedia = {"", "Disk1\\", "Disk2\\", ""};
    h.result = RunScript(h.project, h.options);

    EXPECT_EQ(media.asked, std::vector<std::string>{"Disk1\\"});  // no media folder, no question
    if (available) {
      EXPECT_EQ(h.result.end, RunEnd::Completed);
      // "Install Files" queues 1 value, "Install Service" 9 and "Write Registry" 3, which makes
      // 13.
      EXPECT_EQ(h.queue.Items().size(), 1u + 9u + 3u);
      EXPECT_TRUE(h.ui.boxes.empty());
    } else {
      EXPECT_EQ(h.result.end, RunEnd::MediaUnavailable);
      // The media question comes before the statement queues anything, so a refusal leaves just
      // what statement 1 had added.
      EXPECT_EQ(h.QueuedNames(), std::vector<std::string>{"PARAMETER1_1"});  // nothing for statement 2
      ASSERT_EQ(h.ui.boxes.size(), 1u);
      EXPECT_EQ(h.ui.boxes[0].title, "Corvane");
      EXPECT_EQ(h.ui.boxes[0].text, "Media unavailable: Disk1\\");
    }
  }
}

TEST(DeleteRegistry, WholeKeyOrOneValueAndEveryFailureIgnored) {
  ChangeRun h;
  const RegistryRoot user = RegistryRoot::CurrentUser;
  h.registry.WriteString(user, "Software\\Gone\\Sub", "a", "1");
  h.registry.WriteString(user, "Software\\Gone", "b", "2");
  h.registry.WriteString(user, "Software\\Gone2", "kept", "3");
  h.registry.WriteString(user, "Software\\Keep", "drop", "4");
  h.registry.WriteString(user, "Software\\Keep", "stay", "5");
  // The last parameter chooses between the whole key with its subkeys (TRUE) and a single value
  // (FALSE). The last two statements name an unusable root, "x" and "7". Where "Read Registry"
  // would fail on "x", this command carries on, so "stay" must survive both.
  h.Go({
      SetVar("K", "Software\\\\Gone"),
      {"Delete Registry", {"1", "$K$", "", "TRUE"}},
      {"Delete Registry", {"1", "Software\\Keep", "drop", "FALSE"}},
      {"Delete Registry", {"1", "Software\\Missing", "drop", "FALSE"}},
      {"Delete Registry", {"1", "Software\\Missing", "", "TRUE"}},
      {"Delete Registry", {"x", "Software\\Keep", "stay", "FALSE"}},
      {"Delete Registry", {"7", "Software\\Keep", "stay", "FALSE"}},
  });
  ASSERT_EQ(h.result.end, RunEnd::Completed) << h.result.message;
  EXPECT_FALSE(h.registry.HasKey(user, "Software\\Gone"));
  EXPECT_FALSE(h.registry.HasKey(user, "Software\\Gone\\Sub"));
  EXPECT_EQ(h.registry.Value(user, "Software\\Gone2", "kept"), "3");  // a longer name is no subkey
  // The value is gone while its key and the value beside it remain.
  EXPECT_EQ(h.registry.Value(user, "Software\\Keep", "drop"), "");
  EXPECT_EQ(h.registry.Value(user, "Software\\Keep", "stay"), "5");
  EXPECT_FALSE(h.registry.HasKey(user, "Software\\Missing"));  // never created
  // The deletions have already been carried out at this point, so nothing is left for the
  // installer to do.
  EXPECT_TRUE(h.queue.Items().empty());
}

}  // namespace
}  // namespace setup
