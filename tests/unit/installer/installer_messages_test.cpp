// The installer message handler: the progress arithmetic, the action texts, the
// answers with and without message boxes, and the cancel.
#include <gtest/gtest.h>

#include <vector>

#include "installer/installer_messages.hpp"
#include "support/message_table.hpp"

namespace setup {
namespace {

namespace m = installer_message;

// Stands in for the user's side of the handler. It keeps every box request and the latest report
// for later checks, and its replies come from two settings, button and cancelled, which a test
// sets before it sends a message.
class RecordingHost : public InstallerMessageHost {
 public:
  struct Box {
    std::string text, caption;
    uint32_t type;
    uintptr_t owner;
  };
  int ShowMessageBox(const std::string& text, const std::string& caption, uint32_t type, uintptr_t owner) override {
    boxes.push_back({text, caption, type, owner});
    // The reply ignores which buttons the type asked for, so a test can see that the handler
    // passes the box's answer on unchanged.
    return button;
  }
  bool ReportInstallerProgress(const std::string& text, int32_t position, int32_t maximum, int32_t minimum) override {
    ++reports;
    last = {text, position, maximum, minimum};
    // False is the cancel signal: the handler answers the message with kIdCancel when it gets it.
    return !cancelled;
  }
  std::vector<Box> boxes;
  // Neither 0 nor IDOK, the two silent answers in the table below, so this value as an answer can
  // only have come from a box.
  int button = 4;  // IDRETRY
  bool cancelled = false;
  int reports = 0;
  struct {
    std::string text;
    int32_t position, maximum, minimum;
  } last{};
};

struct Message {
  uint32_t type;
  const char* text;
};

// One script for a fresh handler. The messages are sent in order, and the five numbers are the
// state expected after the last one, not after each step.
struct ProgressCase {
  const char* name;
  std::vector<Message> messages;
  int32_t position, maximum, minimum, step, direction;
};

// The position moves by amount times direction and is not held at the minimum: after a reset with
// field 3 = 1, a report of 250 gives 0 - 250 = -250. With a step of 25, four action data messages
// give 4 x 25 = 100. A malformed text reads as four zeros, which is a forward reset with no new
// total, so direction -1 turns back to 1 while the maximum of 800 stays.
TEST(InstallerProgress, ExamplesOfThePart) {
  const std::vector<ProgressCase> cases = {
      {"reset 1500 forward, report 300",
       {{m::Progress, "1: 0 2: 1500 3: 0 4: 1 "}, {m::Progress, "1: 2 2: 300 "}},
       300, 1500, 0, 0, 1},
      {"reset backward counts down from 0",
       {{m::Progress, "1: 0 2: 1000 3: 1 4: 0 "}, {m::Progress, "1: 2 2: 250 "}},
       -250, 1000, 0, 0, -1},
      {"action information 25 and four action data advance by 100",
       {{m::Progress, "1: 0 2: 1000 3: 0 "},
        {m::Progress, "1: 1 2: 25 3: 1 "},
        {m::ActionData, "File: a"},
        {m::ActionData, "File: b"},
        {m::ActionData, "File: c"},
        {m::ActionData, "File: d"}},
       100, 1000, 0, 25, 1},
      {"action information with field 3 = 0 sets no step",
       {{m::Progress, "1: 0 2: 1000 3: 0 "}, {m::Progress, "1: 1 2: 25 3: 0 "}, {m::ActionData, "File: a"}},
       0, 1000, 0, 0, 1},
      {"progress addition raises the maximum by 500",
       {{m::Progress, "1: 0 2: 1000 3: 0 "}, {m::Progress, "1: 3 2: 500 "}},
       0, 1500, 0, 0, 1},
      {"a reset with field 2 = 0 keeps the maximum",
       {{m::Progress, "1: 0 2: 1000 3: 0 "}, {m::Progress, "1: 2 2: 40 "}, {m::Progress, "1: 0 2: 0 3: 0 "}},
       0, 1000, 0, 0, 1},
      {"a malformed text acts as a reset keeping the maximum",
       {{m::Progress, "1: 0 2: 800 3: 1 "}, {m::Progress, "1: 2 2: 10 "}, {m::Progress, "1: x 2: 5 "}},
       0, 800, 0, 0, 1},
      {"an empty progress text changes nothing",
       {{m::Progress, "1: 0 2: 800 3: 0 "}, {m::Progress, "1: 2 2: 10 "}, {m::Progress, ""}},
       10, 800, 0, 0, 1},
      {"other field-1 values do nothing",
       {{m::Progress, "1: 0 2: 800 3: 0 "}, {m::Progress, "1: 7 2: 10 "}},
       0, 800, 0, 0, 1},
  };
  for (const ProgressCase& c : cases) {
    // The state builds up over messages, so each case needs its own progress object.
    InstallerProgress progress;
    RecordingHost host;
    InstallerMessageHandler handler(progress, host);
    // Silent mode holds back boxes only; the reports counted below still reach the host.
    handler.silent = true;
    for (const Message& message : c.messages) handler.OnInstallerMessage(message.type, message.text);
    EXPECT_EQ(progress.position, c.position) << c.name;
    EXPECT_EQ(progress.maximum, c.maximum) << c.name;
    EXPECT_EQ(progress.minimum, c.minimum) << c.name;
    EXPECT_EQ(progress.step, c.step) << c.name;
    EXPECT_EQ(progress.direction, c.direction) << c.name;
    // Messages that change nothing, such as the empty text or field 1 = 7, are reported too, which
    // gives the host a chance to cancel at each of them.
    EXPECT_EQ(host.reports, static_cast<int>(c.messages.size())) << c.name;  // one report per message
    // The report must carry the state after the message was applied, so the handler has to update
    // before it reports.
    EXPECT_EQ(host.last.position, c.position) << c.name;
    EXPECT_EQ(host.last.maximum, c.maximum) << c.name;
  }
}

// Fields are numbered from 1 in the text and from 0 in the array. Fields absent from the text read
// as 0, and the trailing space is optional.
TEST(InstallerProgress, ReadsFields) {
  using F = std::array<int32_t, 4>;
  EXPECT_EQ(ReadProgressFields("1: 0 2: 1500 3: 0 4: 1 "), (F{0, 1500, 0, 1}));
  EXPECT_EQ(ReadProgressFields("1: 2 2: 300 "), (F{2, 300, 0, 0}));
  EXPECT_EQ(ReadProgressFields("1: 2 2: -30"), (F{2, -30, 0, 0}));
  // One bad value voids the whole text: the valid 2 in field 1 is lost as well, so the caller sees
  // a reset and not a report of 3.
  EXPECT_EQ(ReadProgressFields("1: 2 2: 3x "), (F{0, 0, 0, 0}));
  EXPECT_EQ(ReadProgressFields("1: $10 "), (F{0, 0, 0, 0}));  // only decimal
  EXPECT_EQ(ReadProgressFields("no fields"), (F{0, 0, 0, 0}));
}

TEST(InstallerProgress, ActionStartGivesTheDescription) {
  InstallerProgress progress;
  RecordingHost host;
  InstallerMessageHandler handler(progress, host);
  EXPECT_EQ(handler.OnInstallerMessage(m::ActionStart, "Action 12:34:56: InstallFiles. Copying new files"), kIdOk);
  EXPECT_EQ(progress.action_text, "Copying new files");
  EXPECT_EQ(host.last.text, "Copying new files");
  // Action data replaces the description and is shown whole, without the cut at the full stop that
  // action start texts get.
  EXPECT_EQ(handler.OnInstallerMessage(m::ActionData, "File: readme.txt"), kIdOk);
  EXPECT_EQ(progress.action_text, "File: readme.txt");
}

// The cut is at the first full stop and takes the space after it along, so "A. b. c" leaves "b.
// c". A text that ends at its first full stop leaves nothing.
TEST(InstallerProgress, ActionStartTexts) {
  struct Case {
    const char* message;
    const char* shown;
  } cases[] = {
      {"Action 12:34:56: InstallFiles. Copying new files", "Copying new files"},
      {"Removing the old version", "Removing the old version"},  // no full stop: shown whole
      {"", ""},
      {"Action 12:34:56: InstallFiles.", ""},
      {"Action 12:34:56: A. b. c", "b. c"},
  };
  for (const Case& c : cases) EXPECT_EQ(ActionStartText(c.message), c.shown) << c.message;
}

// What one message kind must do. silent_answer is also the answer outside silent mode for kinds
// without a box.
struct AnswerCase {
  uint32_t kind;
  int silent_answer;
  const char* prefix;  // the box's text before the message; nullptr: no box
  uint32_t icon;
  bool records_error;
};

// Each kind runs twice, once silent and once with boxes allowed, each time on fresh objects so
// that last_error and the recorded boxes belong to that run alone.
TEST(InstallerMessages, SilentAnswersAndBoxes) {
  // The prefixes are compared as literal English texts, so the message table is reset first.
  ResetMessages();
  const std::vector<AnswerCase> cases = {
      {m::FatalExit, 0, "Fatal Error\r\r", kMbIconError, true},
      {m::Error, kIdOk, "Error\r\r", kMbIconError, true},
      {m::Warning, kIdOk, "Warning\r\r", kMbIconExclamation, false},
      {m::User, kIdOk, "", kMbIconQuestion, false},
      {m::OutOfDiskSpace, kIdOk, "Out of Disk Space\r\r", kMbIconError, false},
      {m::Info, kIdOk, nullptr, 0, false},
      {m::ResolveSource, 0, nullptr, 0, false},
      {m::CommonData, kIdOk, nullptr, 0, false},
      {m::Initialize, kIdOk, nullptr, 0, false},
      {m::Terminate, kIdOk, nullptr, 0, false},
      {m::ShowDialog, kIdOk, nullptr, 0, false},
      {m::FilesInUse, 0, nullptr, 0, false},
      {0x0F000000, 0, nullptr, 0, false},
  };
  for (const AnswerCase& c : cases) {
    // The kind and the requested box style share one number. The handler has to separate them, or
    // no kind would be recognised once buttons are requested.
    const uint32_t type = c.kind | 0x5;  // MB_RETRYCANCEL requested
    {
      InstallerProgress progress;
      RecordingHost host;
      InstallerMessageHandler handler(progress, host);
      handler.silent = true;
      // The silent answer does not follow the requested buttons: an Error that offers only Retry
      // and Cancel is still answered with kIdOk.
      EXPECT_EQ(handler.OnInstallerMessage(type, "the text"), c.silent_answer) << std::hex << c.kind;
      EXPECT_TRUE(host.boxes.empty());
      EXPECT_EQ(handler.last_error, c.records_error ? "the text" : "") << std::hex << c.kind;
    }
    {
      InstallerProgress progress;
      RecordingHost host;
      InstallerMessageHandler handler(progress, host);
      handler.caption = "Product";
      handler.owner = 77;
      const int answer = handler.OnInstallerMessage(type, "the text");
      if (!c.prefix) {
        EXPECT_TRUE(host.boxes.empty()) << std::hex << c.kind;
        EXPECT_EQ(answer, c.silent_answer) << std::hex << c.kind;
        // There is no box to look at, and boxes[0] below would not exist.
        continue;
      }
      ASSERT_EQ(host.boxes.size(), 1u) << std::hex << c.kind;
      EXPECT_EQ(answer, host.button);
      EXPECT_EQ(host.boxes[0].text, std::string(c.prefix) + "the text");
      EXPECT_EQ(host.boxes[0].caption, "Product");
      // The requested buttons survive and the kind's icon is added to them.
      EXPECT_EQ(host.boxes[0].type, 0x5u | c.icon);
      EXPECT_EQ(host.boxes[0].owner, 77u);
    }
  }
}

// Without a dialog runtime the answers equal the silent ones although silent is not set. Errors
// are still recorded, and the later one replaces the earlier.
TEST(InstallerMessages, NoBoxesWithoutADialogRuntime) {
  InstallerProgress progress;
  RecordingHost host;
  InstallerMessageHandler handler(progress, host);
  handler.can_show_boxes = false;
  EXPECT_EQ(handler.OnInstallerMessage(m::Error, "x"), kIdOk);
  EXPECT_EQ(handler.OnInstallerMessage(m::FatalExit, "y"), 0);
  EXPECT_TRUE(host.boxes.empty());
  EXPECT_EQ(handler.last_error, "y");
}

// A cancel overrides the normal answer of every kind listed, including Info with kIdOk and
// ResolveSource with 0.
TEST(InstallerMessages, CancelAnswersEveryKindWithIdCancel) {
  for (uint32_t kind : {m::Progress, m::ActionData, m::ActionStart, m::Info, m::ResolveSource, m::Error}) {
    InstallerProgress progress;
    RecordingHost host;
    host.cancelled = true;
    InstallerMessageHandler handler(progress, host);
    handler.silent = true;
    EXPECT_EQ(handler.OnInstallerMessage(kind, "1: 2 2: 1 "), kIdCancel) << std::hex << kind;
  }
}

}  // namespace
}  // namespace setup
