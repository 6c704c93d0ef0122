// Binding controls to variables: what PrepareDialog gives each class, what RestoreDialog puts
// back, the value handlers and the target-folder edits.
#include <gtest/gtest.h>

#include <functional>

#include "dialog_pool_harness.hpp"
#include "base/int_text.hpp"
#include "support/file_utils.hpp"

namespace setup::testing {
namespace {

using forms::ControlState;

// One preparation to check: the controls in the body, the variables defined before the dialog is
// prepared, and a check that runs afterwards on the harness.
struct BindCase {
  const char* what;
  std::string body;
  std::vector<std::pair<std::string, std::string>> vars;
  std::function<void(PoolHarness&)> check;
};

TEST(DialogBinding, PrepareGivesEachClassItsTextsAndValue) {
  // Returns a check for the common case of one property of one control. The captures are copies,
  // because the returned function runs long after this call has ended.
  auto prop = [](const char* component, const char* property, std::string expected) {
    return [=](PoolHarness& h) { EXPECT_EQ(h.Prop("0", component, property), expected) << component << "." << property; };
  };
  // The same for the folder of a directory, drive or shell control, which is read from the
  // control's state and not as a property text.
  auto folder = [](const char* component, std::string expected) {
    return [=](PoolHarness& h) { EXPECT_EQ(h.State("0", component).folder, expected) << component; };
  };
  const BindCase cases[] = {
      {"the form's caption is expanded", "", {}, prop("D", "Caption", "D")},
      {"label captions are expanded", "object L: TLabel\n Caption = 'Install $TITLE$'\n Hint = 'TITLE'\nend\n",
       {{"TITLE", "Demo"}}, prop("L", "Caption", "Install Demo")},
      {"a placeholder of an undefined variable stays", "object L: TLabel\n Caption = '$NOPE$ here'\nend\n", {},
       prop("L", "Caption", "$NOPE$ here")},
      {"static text", "object S: TStaticText\n Caption = '$TITLE$'\nend\n", {{"TITLE", "Demo"}},
       prop("S", "Caption", "Demo")},
      {"buttons", "object B: TButton\n Caption = '$A$'\nend\nobject S: TSpeedButton\n Caption = '$A$'\nend\n",
       {{"A", "x"}}, [](PoolHarness& h) {
         EXPECT_EQ(h.Prop("0", "B", "Caption"), "x");
         EXPECT_EQ(h.Prop("0", "S", "Caption"), "x");
       }},
      {"a bit button goes through the button row too", "object B: TBitBtn\n Caption = '$A$'\nend\n", {{"A", "x"}},
       prop("B", "Caption", "x")},
      {"check box: true text", "object C: TRzCheckBox\n Hint = 'DOCS'\n Caption = 'Docs $A$'\nend\n",
       {{"DOCS", "true"}, {"A", "x"}}, [](PoolHarness& h) {
         EXPECT_EQ(h.Prop("0", "C", "Checked"), "True");
         EXPECT_EQ(h.Prop("0", "C", "Caption"), "Docs x");
       }},
      {"check box: any other text unticks", "object C: TRzCheckBox\n Hint = '$DOCS$'\n Checked = True\nend\n",
       {{"DOCS", "yes"}}, prop("C", "Checked", "False")},
      {"radio button: -1 is true", "object R: TRzRadioButton\n Hint = 'PICK'\nend\n", {{"PICK", "-1"}},
       prop("R", "Checked", "True")},
      {"list box: items expanded, the value's item selected",
       "object L: TListBox\n Hint = 'KIND'\n Items.Strings = ('Typical' '$TITLE$' 'Custom')\nend\n",
       {{"KIND", "demo"}, {"TITLE", "Demo"}}, [](PoolHarness& h) {
         // The items are expanded first and the value is then looked up among the results,
         // ignoring letter case: demo finds Demo at index 1. Looked up before expansion, it would
         // have met $TITLE$ and found nothing.
         EXPECT_EQ(h.Prop("0", "L", "Items"), "Typical\r\nDemo\r\nCustom\r\n");
         EXPECT_EQ(h.State("0", "L").item_index, 1);
       }},
      {"list box: a value that is no item selects nothing",
       "object L: TListBox\n Hint = 'KIND'\n Items.Strings = ('Typical')\nend\n", {{"KIND", "Other"}},
       [](PoolHarness& h) { EXPECT_EQ(h.State("0", "L").item_index, -1); }},
      {"check list box", "object L: TCheckListBox\n Hint = 'KIND'\n Items.Strings = ('A' '$B$')\nend\n",
       {{"KIND", "b2"}, {"B", "B2"}}, [](PoolHarness& h) {
         EXPECT_EQ(h.Prop("0", "L", "Items"), "A\r\nB2\r\n");
         // b2 matches the expanded B2, so a check list box follows the same order and the same
         // letter-case rule as a list box.
         EXPECT_EQ(h.State("0", "L").item_index, 1);
       }},
      {"combo box: items expanded, text from the value",
       "object C: TComboBox\n Hint = 'KIND'\n Items.Strings = ('$B$')\n Text = 'x'\nend\n",
       {{"KIND", "Typed"}, {"B", "b"}}, [](PoolHarness& h) {
         EXPECT_EQ(h.Prop("0", "C", "Items"), "b\r\n");
         // Unlike a list box, a combo box takes a value that is none of its items; it also
         // replaces the designed text.
         EXPECT_EQ(h.Prop("0", "C", "Text"), "Typed");
       }},
      {"edit: doubled backslashes collapse, a leading pair stays",
       "object E: TEdit\n Hint = 'TARGETDIR'\nend\nobject N: TEdit\n Hint = 'NET'\nend\n",
       {{"TARGETDIR", "C:\\\\Program Files\\\\App"}, {"NET", "\\\\server\\\\share"}}, [](PoolHarness& h) {
         // The stored value holds two backslashes at each separator and the edit shows one. At the
         // very start the pair is kept, since it marks a network path.
         EXPECT_EQ(h.Prop("0", "E", "Text"), "C:\\Program Files\\App");
         EXPECT_EQ(h.Prop("0", "N", "Text"), "\\\\server\\share");
       }},
      {"edit: a designed text is not expanded", "object E: TEdit\n Text = '$TITLE$'\nend\n", {{"TITLE", "Demo"}},
       prop("E", "Text", "$TITLE$")},
      {"mask edit: the value as it is", "object M: TMaskEdit\n Hint = 'V'\nend\n", {{"V", "a\\\\b $X$"}, {"X", "x"}},
       prop("M", "Text", "a\\\\b x")},
      {"track bar: the value is the position", "object T: TTrackBar\n Hint = 'LEVEL'\nend\n", {{"LEVEL", "7"}},
       prop("T", "Position", "7")},
      {"memo and rich edit are read-only", "object M: TMemo\nend\nobject R: TRichEdit\nend\n", {},
       [](PoolHarness& h) {
         EXPECT_EQ(h.Prop("0", "M", "ReadOnly"), "True");
         EXPECT_EQ(h.Prop("0", "R", "ReadOnly"), "True");
         // The rich edit also gets both scroll bars, although the body sets none.
         EXPECT_EQ(h.Prop("0", "R", "ScrollBars"), "ssBoth");
       }},
      {"tree view: read-only, selection shown", "object T: TTreeView\nend\n", {}, [](PoolHarness& h) {
         EXPECT_EQ(h.Prop("0", "T", "ReadOnly"), "True");
         EXPECT_EQ(h.Prop("0", "T", "HideSelection"), "False");
       }},
      {"directory list: an existing folder", "object L: TDirectoryListBox\n Hint = 'DIR'\nend\n",
       {{"DIR", "D:\\Tools"}}, folder("L", "D:\\Tools")},
      {"directory list: a folder that does not exist is not shown", "object L: TDirectoryListBox\n Hint = 'DIR'\nend\n",
       {{"DIR", "D:\\Tools\\New"}}, folder("L", "")},
      {"directory list, Tag 1: the target anchor wins", "object L: TDirectoryListBox\n Hint = 'DIR'\n Tag = 1\nend\n",
       {{"DIR", "D:\\Tools"}, {"TARGETDIR", "C:\\Program Files\\Vendor\\App"}}, folder("L", "C:\\Program Files\\")},
      {"shell tree, Tag 1", "object T: TPTShellTree\n Tag = 1\nend\n", {{"TARGETDIR", "D:\\Tools\\X"}},
       folder("T", "D:\\Tools\\")},
      {"file list: the value's folder", "object F: TFileListBox\n Hint = 'FILE'\nend\n",
       {{"FILE", "D:\\Tools\\tool.exe"}}, folder("F", "D:\\Tools\\")},
      {"shell list, Tag 1", "object F: TPTShellList\n Tag = 1\nend\n", {{"TARGETDIR", "D:\\Tools\\X"}},
       folder("F", "D:\\Tools\\")},
      {"drive list: the value's drive when its root exists", "object C: TDriveComboBox\n Hint = 'DRIVE'\nend\n",
       {{"DRIVE", "D:\\Somewhere\\Else"}}, folder("C", "D:\\")},
      {"drive list: no drive of that letter", "object C: TDriveComboBox\n Hint = 'DRIVE'\nend\n",
       {{"DRIVE", "Q:\\"}}, folder("C", "")},
      {"drive list, Tag 1: the anchor's drive", "object C: TDriveComboBox\n Tag = 1\nend\n",
       {{"TARGETDIR", "D:\\Tools\\New"}}, folder("C", "D:\\")},
      {"shell combo, Tag 1: the whole anchor", "object C: TPTShellCombo\n Tag = 1\nend\n",
       {{"TARGETDIR", "C:\\Program Files\\Vendor"}}, folder("C", "C:\\Program Files\\")},
      {"shell combo: an existing folder", "object C: TPTShellCombo\n Hint = 'DIR'\nend\n", {{"DIR", "D:\\Tools\\"}},
       folder("C", "D:\\Tools\\")},
      // A control keeps its designed state without a Hint, without the variable, or with an
      // empty value.
      {"no Hint", "object C: TRzCheckBox\n Checked = True\nend\n", {}, prop("C", "Checked", "True")},
      {"an undefined variable", "object C: TRzCheckBox\n Hint = 'NOPE'\n Checked = True\nend\n", {},
       prop("C", "Checked", "True")},
      {"an empty value", "object E: TEdit\n Hint = 'V'\n Text = 'designed'\nend\n", {{"V", ""}},
       prop("E", "Text", "designed")},
  };
  for (const BindCase& c : cases) {
    SCOPED_TRACE(c.what);
    PoolHarness h;
    // These are the folders the folder cases count on. A target of C:\Program Files\Vendor\App has
    // no existing Vendor, so its anchor, the deepest folder that exists, is C:\Program Files\.
    // D:\Tools\New is missing on purpose.
    ASSERT_TRUE(ForceFolders(h.files, "C:\\Program Files\\"));
    ASSERT_TRUE(ForceFolders(h.files, "D:\\Tools\\"));
    // The variables must exist before PrepareDialog, which reads them to expand the texts and set
    // the values. An undefined one leaves the placeholder or the designed state in place.
    for (const auto& [name, value] : c.vars) h.vars.Define(name, value);
    h.Load("0", "D", c.body);
    h.pool.PrepareDialog("0");
    c.check(h);
  }
}

TEST(DialogBinding, ATrackBarValueThatIsNoNumberFailsThePreparation) {
  PoolHarness h;
  h.vars.Define("LEVEL", "high");
  h.Load("0", "D", "object T: TTrackBar\n Hint = 'LEVEL'\nend\n");
  // The value goes to the track bar as a number, so text that is none raises ConversionError out
  // of PrepareDialog and is not replaced by a default.
  EXPECT_THROW(h.pool.PrepareDialog("0"), ConversionError);
  // The handlers work again afterwards: binding ended with the failure.
  const uintptr_t w = h.Load("1", "Other", "object Name1: TEdit\n Hint = 'NAME'\nend\n");
  h.pool.PrepareDialog("1");
  // Typing goes through a second dialog. If the failed preparation had left the pool in its
  // binding state, this change would be ignored and NAME would stay undefined.
  h.view.Type(w, "Name1", "typed");
  EXPECT_EQ(h.Var("NAME"), "typed");
}

TEST(DialogBinding, TreeNodesAreExpanded) {
  PoolHarness h;
  h.vars.Define("A", "Docs");
  h.Load("0", "D", "object T: TTreeView\nend\n");
  // The second entry of each node is its parent's index, -1 for a root. The nodes are put straight
  // into the state after loading, so the preparation meets a placeholder in a child node.
  h.State("0", "T").nodes = {{"Main", -1}, {"$A$", 0}};
  h.pool.PrepareDialog("0");
  EXPECT_EQ(h.State("0", "T").nodes[1].text, "Docs");
}

// Every text the preparation changed is brought in step, and restoring puts back the texts
// from before expansion.
TEST(DialogBinding, RestorePutsTheDesignedTextsBack) {
  PoolHarness h;
  h.vars.Define("TITLE", "Demo");
  h.Load("0", "D",
         "object L: TLabel\n Caption = 'Install $TITLE$'\nend\n"
         "object B: TBitBtn\n Caption = '$TITLE$ >'\nend\n"
         "object E: TEdit\n Hint = 'NAME'\n Text = 'designed'\nend\n"
         "object C: TComboBox\n Items.Strings = ('$TITLE$')\nend\n",
         {});
  // Defined after loading but before preparing: the edit must take its value when the dialog is
  // prepared, not when it is loaded.
  h.vars.Define("NAME", "typed before");
  h.pool.PrepareDialog("0");
  EXPECT_EQ(h.Prop("0", "L", "Caption"), "Install Demo");
  EXPECT_EQ(h.Prop("0", "B", "Caption"), "Demo >");
  EXPECT_EQ(h.Prop("0", "E", "Text"), "typed before");
  // The controls are updated in their order in the form, and the form itself comes last, for its
  // caption.
  EXPECT_EQ(h.view.updates, (std::vector<std::string>{"L", "B", "E", "C", "D"}));

  h.pool.RestoreDialog("0");
  EXPECT_EQ(h.Prop("0", "L", "Caption"), "Install $TITLE$");
  EXPECT_EQ(h.Prop("0", "B", "Caption"), "$TITLE$ >");
  // Restoring brings back the designed text and not the value. The variable keeps what it had, so
  // the next preparation can show it again.
  EXPECT_EQ(h.Prop("0", "E", "Text"), "designed");
  EXPECT_EQ(h.Prop("0", "C", "Items"), "$TITLE$\r\n");

  // Prepared again, the texts follow the variables again.
  h.vars.Define("TITLE", "Other");
  h.pool.PrepareDialog("0");
  // This works because the restore put $TITLE$ back into the caption; expanding Install Demo again
  // would find no placeholder to replace.
  EXPECT_EQ(h.Prop("0", "L", "Caption"), "Install Other");
}

TEST(DialogBinding, PreparingWithoutRestoreKeepsTheExpandedTexts) {
  PoolHarness h;
  h.vars.Define("TITLE", "Demo");
  h.Load("0", "D", "object L: TLabel\n Caption = 'Install $TITLE$'\nend\n");
  h.pool.PrepareDialog("0");
  h.vars.Define("TITLE", "Other");
  h.pool.PrepareDialog("0");
  // The first preparation has already replaced $TITLE$ in the model, so the new value finds
  // nothing to expand. A caller that wants fresh texts must restore between two preparations.
  EXPECT_EQ(h.Prop("0", "L", "Caption"), "Install Demo");
  h.pool.RestoreDialog("0");
  EXPECT_EQ(h.Prop("0", "L", "Caption"), "Install Demo");  // recorded after the first expansion
}

// ---- Value handlers ----------------------------------------------------------------------------

struct HandlerHarness : PoolHarness {
  // One control of each bound class, plus an edit and a radio button without a Hint for the
  // unbound case. Edit1 has its Hint in lower case to show that the variable name is upper-cased.
  // The Tag of 1 on the tree and the check list links them to the selected component.
  static constexpr const char* kBody =
      "object Edit1: TEdit\n Hint = 'name'\nend\n"
      "object Mask1: TMaskEdit\n Hint = 'SERIAL'\nend\n"
      "object Free1: TEdit\nend\n"
      "object Check1: TRzCheckBox\n Hint = 'DOCS'\nend\n"
      "object Radio1: TRzRadioButton\n Hint = 'TYPICAL'\n Checked = True\nend\n"
      "object Radio2: TRzRadioButton\n Hint = 'CUSTOM'\nend\n"
      "object Radio3: TRzRadioButton\nend\n"
      "object List1: TListBox\n Hint = 'KIND'\n Items.Strings = ('One' 'Two')\nend\n"
      "object Combo1: TComboBox\n Hint = 'LANG'\n Items.Strings = ('en' 'de')\nend\n"
      "object Track1: TTrackBar\n Hint = 'LEVEL'\nend\n"
      "object Tree1: TTreeView\n Hint = 'NODE'\n Tag = 1\nend\n"
      "object Checks1: TCheckListBox\n Hint = 'ITEM'\n Tag = 1\n Items.Strings = ('Core' 'Docs')\nend\n"
      "object Dirs1: TDirectoryListBox\n Hint = 'DIR'\nend\n"
      "object Drive1: TDriveComboBox\n Hint = 'DRIVE'\nend\n"
      "object Shell1: TPTShellList\n Hint = 'PICKED'\nend\n"
      "object Files1: TFileListBox\n Hint = 'FILE'\nend\n";
  // Preparing attaches the handlers. No variable is defined at this point, so the controls keep
  // their designed state, and a variable seen later in a case was written by a handler.
  HandlerHarness() {
    w = Load("0", "D", kBody);
    pool.PrepareDialog("0");
  }
  // Changes the model alone; a case must raise the click or change event itself to run the
  // handler. A failed ASSERT leaves just this function, not the calling test.
  void Set(const char* component, const char* property, const char* text) {
    ASSERT_TRUE(Form("0").SetPropertyText(Index("0", component), property, text).ok);
  }
  uintptr_t w = 0;
};

TEST(DialogBinding, HandlersWriteTheUsersChoiceIntoTheBoundVariable) {
  struct Case {
    const char* what;
    std::function<void(HandlerHarness&)> act;
    std::vector<std::pair<const char*, const char*>> vars;  // expected values; "<undefined>" for none
  };
  // An edit without a Hint: nothing is written anywhere.
  {
    HandlerHarness h;
    // Counts all variables, so a value written under an unexpected name, such as an empty one,
    // would be noticed too.
    const size_t before = h.vars.Count();
    h.view.Type(h.w, "Free1", "x");
    EXPECT_EQ(h.vars.Count(), before);
  }
  const Case cases[] = {
      {"typing creates the variable under the upper-cased Hint",
       [](HandlerHarness& h) { h.view.Type(h.w, "Edit1", "Jane"); }, {{"NAME", "Jane"}}},
      {"mask edit", [](HandlerHarness& h) { h.view.Type(h.w, "Mask1", "12-34"); }, {{"SERIAL", "12-34"}}},
      {"check box ticked", [](HandlerHarness& h) {
         // The handler reads the new state from the model, so the tick is set before the click is
         // reported. The next case clicks without setting it and gets FALSE.
         h.Set("Check1", "Checked", "True");
         h.view.Click(h.w, "Check1");
       }, {{"DOCS", "TRUE"}}},
      {"check box cleared", [](HandlerHarness& h) { h.view.Click(h.w, "Check1"); }, {{"DOCS", "FALSE"}}},
      {"a radio click rewrites every bound radio button", [](HandlerHarness& h) {
         // Both buttons are set as the group looks after the user's click. The one click on Radio2
         // must then write TYPICAL as well, or both variables could stay TRUE.
         h.Set("Radio1", "Checked", "False");
         h.Set("Radio2", "Checked", "True");
         h.view.Click(h.w, "Radio2");
       }, {{"TYPICAL", "FALSE"}, {"CUSTOM", "TRUE"}}},
      {"clicking the checked radio writes them all too", [](HandlerHarness& h) { h.view.Click(h.w, "Radio1"); },
       {{"TYPICAL", "TRUE"}, {"CUSTOM", "FALSE"}}},
      {"list box: the selected item", [](HandlerHarness& h) {
         h.State("0", "List1").item_index = 1;
         h.view.Click(h.w, "List1");
       }, {{"KIND", "Two"}}},
      {"list box: nothing selected writes nothing", [](HandlerHarness& h) { h.view.Click(h.w, "List1"); },
       {{"KIND", "<undefined>"}}},
      {"combo box typed", [](HandlerHarness& h) { h.view.Type(h.w, "Combo1", "fr"); }, {{"LANG", "fr"}}},
      {"combo box chosen from the list", [](HandlerHarness& h) {
         h.Set("Combo1", "Text", "de");
         h.view.Click(h.w, "Combo1");
       }, {{"LANG", "de"}}},
      {"track bar", [](HandlerHarness& h) {
         h.Set("Track1", "Position", "4");
         h.view.Raise(h.w, "Track1", ControlEvent::Change);
       }, {{"LEVEL", "4"}}},
      {"tree view: the node's own text", [](HandlerHarness& h) {
         h.State("0", "Tree1").nodes = {{"Program", -1}, {"Help", 0}};
         h.State("0", "Tree1").selected_node = 1;
         h.view.Raise(h.w, "Tree1", ControlEvent::Change);
         // The two results differ on purpose: the variable gets the node's own text, Help, while
         // the selected component is the path from the root, Program\Help, which is how the
         // component table names it.
         EXPECT_EQ(h.pool.FindDialog("0")->selected_component, "Program\\Help");
       }, {{"NODE", "Help"}}},
      {"check list box: the selected item, Tag 1 also selects the component", [](HandlerHarness& h) {
         h.State("0", "Checks1").item_index = 1;
         h.view.Click(h.w, "Checks1");
         EXPECT_EQ(h.pool.FindDialog("0")->selected_component, "Docs");
       }, {{"ITEM", "Docs"}}},
      {"directory list", [](HandlerHarness& h) {
         h.State("0", "Dirs1").folder = "D:\\Tools";
         h.view.Raise(h.w, "Dirs1", ControlEvent::Change);
       }, {{"DIR", "D:\\Tools"}}},
      {"drive list: letter, colon, backslash", [](HandlerHarness& h) {
         // The letter is lower case here and arrives in the variable unchanged.
         h.State("0", "Drive1").folder = "e:\\";
         h.view.Raise(h.w, "Drive1", ControlEvent::Change);
       }, {{"DRIVE", "e:\\"}}},
      {"file list: the selected file, empty for none", [](HandlerHarness& h) {
         h.view.Raise(h.w, "Files1", ControlEvent::Change);
       }, {{"FILE", ""}}},
      {"shell list: an item without a path writes nothing", [](HandlerHarness& h) {
         h.view.Raise(h.w, "Shell1", ControlEvent::Change);
       }, {{"PICKED", "<undefined>"}}},
      {"shell list: the item's path", [](HandlerHarness& h) {
         h.State("0", "Shell1").selected_path = "C:\\Data\\";
         h.view.Raise(h.w, "Shell1", ControlEvent::Change);
       }, {{"PICKED", "C:\\Data\\"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new harness for each case, because the handlers write variables and an earlier case could
    // otherwise satisfy or spoil a later one.
    HandlerHarness h;
    c.act(h);
    // Var gives <undefined> for a variable that does not exist, which tells a handler that wrote
    // nothing from one that wrote an empty text: PICKED stays undefined, FILE becomes empty.
    for (const auto& [name, value] : c.vars) EXPECT_EQ(h.Var(name), value) << name;
  }
}

TEST(DialogBinding, HandlersActOnlyBetweenPrepareAndRestore) {
  PoolHarness h;
  const uintptr_t w = h.Load("0", "D",
                             "object Edit1: TEdit\n Hint = 'NAME'\nend\n"
                             "object Combo1: TComboBox\n Hint = 'LANG'\nend\n");
  h.view.Type(w, "Edit1", "before");  // not prepared yet: nothing attached
  EXPECT_EQ(h.Var("NAME"), "<undefined>");
  h.pool.PrepareDialog("0");
  h.view.Type(w, "Edit1", "during");
  EXPECT_EQ(h.Var("NAME"), "during");
  h.pool.RestoreDialog("0");
  h.view.Type(w, "Edit1", "after");
  // Restoring detached the edit's handler, so the variable keeps the last value typed while the
  // dialog was prepared.
  EXPECT_EQ(h.Var("NAME"), "during");
  // A combo box keeps its click handler: choosing from its list still writes.
  h.view.Click(w, "Combo1");
  // LANG was undefined until this click, so the empty value proves that the handler ran and wrote
  // the combo box's empty text.
  EXPECT_EQ(h.Var("LANG"), "");
  h.view.Type(w, "Combo1", "typed");
  // The change handler is gone after the restore, so the typed text does not reach LANG, which
  // still holds the empty text from the click.
  EXPECT_EQ(h.Var("LANG"), "");
}

TEST(DialogBinding, HandlersRunTheRules) {
  PoolHarness h;
  const uintptr_t w = h.Load("0", "D",
                             "object Check1: TRzCheckBox\n Hint = 'DOCS'\nend\n"
                             "object Edit1: TEdit\nend\n",
                             {"IF (Check1.Checked = True)  THEN  Edit1.Enabled := False;",
                              "IF (Check1.Checked = False)  THEN  Edit1.Enabled := True;"});
  h.pool.PrepareDialog("0");
  // The rules already ran during the preparation: Check1 is unticked, so the second one sets
  // Enabled to True.
  EXPECT_EQ(h.Prop("0", "Edit1", "Enabled"), "True");
  ASSERT_TRUE(h.Form("0").SetPropertyText(h.Index("0", "Check1"), "Checked", "True").ok);
  // Drops the updates made by the preparation, so that the exact comparison below sees just those
  // of the click.
  h.view.updates.clear();
  h.view.Click(w, "Check1");
  EXPECT_EQ(h.Prop("0", "Edit1", "Enabled"), "False");
  EXPECT_EQ(h.view.updates, std::vector<std::string>{"Edit1"});  // the window follows the rule
}

// A radio button checked by its variable or by a rule unchecks the other radio buttons of its
// parent, in the model and in their windows, so the next click writes the group as it shows.
TEST(DialogBinding, ARadioButtonCheckedByItsVariableOrARuleUnchecksItsSiblings) {
  // Radio1 and Radio2 lie directly on the form, Radio3 and Radio4 in Group1. Each pair has one
  // button checked by design, so a change that crossed from one parent to the other would show.
  const std::string body =
      "object Radio1: TRzRadioButton\n Hint = 'TYPICAL'\n Checked = True\nend\n"
      "object Radio2: TRzRadioButton\n Hint = 'CUSTOM'\nend\n"
      "object Group1: TGroupBox\n"
      " object Radio3: TRzRadioButton\n  Hint = 'OTHER'\n  Checked = True\n end\n"
      " object Radio4: TRzRadioButton\n  Hint = 'NEITHER'\n end\n"
      "end\n"
      "object Check1: TRzCheckBox\nend\n";
  const std::vector<std::string> rules = {"IF (Check1.Checked = True)  THEN  Radio2.Checked := True;"};
  struct Case {
    const char* what;
    const char* custom;  // the value of CUSTOM, "" for none
    bool tick_check;     // the rule's condition made true by a click
  };
  // Both ways must end in the same state. In the first, CUSTOM checks Radio2 during the
  // preparation; in the second, the variable is missing and the rule checks it after the click on
  // Check1.
  const Case cases[] = {{"by its variable", "TRUE", false}, {"by a rule", "", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PoolHarness h;
    if (*c.custom) h.vars.Define("CUSTOM", c.custom);
    const uintptr_t w = h.Load("0", "D", body, rules);
    h.pool.PrepareDialog("0");
    if (c.tick_check) {
      ASSERT_TRUE(h.Form("0").SetPropertyText(h.Index("0", "Check1"), "Checked", "True").ok);
      h.view.Click(w, "Check1");
    }
    // Radio2 is now checked, so Radio1, checked by design, has to give way. Radio3 has another
    // parent and stays checked.
    const std::pair<const char*, const char*> expected[] = {{"Radio1", "False"}, {"Radio2", "True"}, {"Radio3", "True"}};
    for (const auto& [radio, checked] : expected) {
      EXPECT_EQ(h.Prop("0", radio, "Checked"), checked) << radio;
      // The model and the window are compared separately: a sibling unchecked just in the model
      // would still look checked to the user.
      EXPECT_EQ(h.view.Shown(w, radio, "Checked"), checked) << radio << " in its window";
    }
    // A click in the other group writes every bound radio button of the dialog.
    ASSERT_TRUE(h.Form("0").SetPropertyText(h.Index("0", "Radio4"), "Checked", "True").ok);
    // Radio3 is unchecked by hand, so that the model shows Group1 as it is after the user picks
    // Radio4.
    ASSERT_TRUE(h.Form("0").SetPropertyText(h.Index("0", "Radio3"), "Checked", "False").ok);
    h.view.Click(w, "Radio4");
    // Had Radio1 stayed checked in the model, this click would write TRUE to both TYPICAL and
    // CUSTOM.
    EXPECT_EQ(h.Var("TYPICAL"), "FALSE");
    EXPECT_EQ(h.Var("CUSTOM"), "TRUE");
    EXPECT_EQ(h.Var("NEITHER"), "TRUE");
  }
}

// ---- Target-folder edits -----------------------------------------------------------------------

struct FolderHarness : PoolHarness {
  FolderHarness() {
    // EXPECT and not ASSERT, because a failed ASSERT returns from its function and cannot be used
    // in a constructor.
    EXPECT_TRUE(ForceFolders(files, "C:\\Program Files\\"));
    EXPECT_TRUE(ForceFolders(files, "D:\\Tools\\"));
    vars.Define("TARGETDIR", "C:\\Program Files\\Vendor\\App");
    w = Load("0", "D",
             "object Target: TEdit\n Hint = 'TARGETDIR'\n Tag = 2\nend\n"
             "object Other: TEdit\n Hint = 'OTHER'\nend\n"
             "object Browse: TButton\n Tag = 4\nend\n"
             "object Dirs: TDirectoryListBox\n Tag = 1\nend\n"
             "object Drive: TDriveComboBox\n Tag = 1\nend\n"
             "object Files: TFileListBox\n Tag = 1\nend\n",
             {"IF (Target.Text = D:\\Tools\\Vendor\\App)  THEN  Other.Text := moved;"});
    // The order matters: preparing puts TARGETDIR into the edit and attaches the handlers, and
    // showing then records the value that picked folders are combined with.
    pool.PrepareDialog("0");
    pool.ShowDialog("0", false);  // showing takes the TARGETDIR snapshot
  }
  uintptr_t w = 0;
};

TEST(DialogBinding, APickedFolderGoesIntoTheTargetEditsWithTheRemainder) {
  struct Case {
    const char* what;
    std::function<void(FolderHarness&)> act;
    const char* target;
  };
  const Case cases[] = {
      {"browse for another folder", [](FolderHarness& h) {
         // The picked D:\Tools has no closing backslash; joined with the remainder Vendor\App it
         // must give D:\Tools\Vendor\App, with one separator.
         h.view.browse_answers = {"D:\\Tools"};
         h.view.Click(h.w, "Browse");
       }, "D:\\Tools\\Vendor\\App"},
      {"browse for a folder the target already lies in", [](FolderHarness& h) {
         // The target already lies below the picked folder, so it stays as it is and the remainder
         // is not added a second time.
         h.view.browse_answers = {"C:\\Program Files"};
         h.view.Click(h.w, "Browse");
       }, "C:\\Program Files\\Vendor\\App"},
      {"browse cancelled", [](FolderHarness& h) { h.view.Click(h.w, "Browse"); }, "C:\\Program Files\\Vendor\\App"},
      {"a Tag 1 directory list", [](FolderHarness& h) {
         h.State("0", "Dirs").folder = "D:\\Tools";
         h.view.Raise(h.w, "Dirs", ControlEvent::Change);
       }, "D:\\Tools\\Vendor\\App"},
      {"a Tag 1 drive list", [](FolderHarness& h) {
         // The harness creates no folder on E:, and the new target is built all the same. The root
         // already ends in a backslash, and the result has no doubled one.
         h.State("0", "Drive").folder = "E:\\";
         h.view.Raise(h.w, "Drive", ControlEvent::Change);
       }, "E:\\Vendor\\App"},
      {"a Tag 1 file list: the file's folder", [](FolderHarness& h) {
         // The list reports a file, so its name must be cut off before the remainder is added;
         // otherwise tool.exe would become part of the target path.
         h.State("0", "Files").selected_path = "D:\\Tools\\tool.exe";
         h.view.Raise(h.w, "Files", ControlEvent::Change);
       }, "D:\\Tools\\Vendor\\App"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FolderHarness h;
    c.act(h);
    EXPECT_EQ(h.Prop("0", "Target", "Text"), c.target);
    EXPECT_EQ(h.Var("TARGETDIR"), c.target);  // the edit's change handler ran
    // The rule compares the target edit with D:\Tools\Vendor\App, so the text moved appears
    // exactly in the cases that end there. This shows that the rules run after a target edit is
    // filled by code and not by typing.
    EXPECT_EQ(h.Prop("0", "Other", "Text"), std::string(c.target) == "D:\\Tools\\Vendor\\App" ? "moved" : "");
  }
}

}  // namespace
}  // namespace setup::testing
