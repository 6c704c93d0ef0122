// The component lists of a dialog: the tree and the check list built from the component
// table, the feature-state menu, the check marks written back, the information texts and
// the size format.
#include <gtest/gtest.h>

#include <climits>

#include "base/int_text.hpp"
#include "content_harness.hpp"
#include "support/message_table.hpp"

namespace setup::testing {
namespace {

using forms::ControlState;

// A tree as text: each node "Text[image,#data]" (data 0 left out), children in braces,
// "+" for an expanded node with children.
std::string Render(const ControlState& tree, int parent = -1) {
  std::string out;
  // Each level scans the whole node list for its own parent index, so siblings are found even when
  // other nodes lie between them. The text shows the tree's shape and sibling order, but not where
  // a node sits in the list.
  for (size_t k = 0; k < tree.nodes.size(); ++k) {
    const forms::TreeNode& n = tree.nodes[k];
    if (n.parent != parent) continue;
    if (!out.empty()) out += " ";
    out += n.text + "[" + std::to_string(n.image) + (n.data ? ",#" + std::to_string(n.data) : "") + "]";
    const std::string children = Render(tree, static_cast<int>(k));
    if (!children.empty()) out += std::string(n.expanded ? "+" : "") + "{" + children + "}";
  }
  return out;
}

// The number after # is the component's position in the table, counted from 1. Reset leaves the
// predefined component at position 1, so the first one defined here is #2.
TEST(ComponentTree, LevelsFromNamesInTableOrder) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, bool>> components;  // after the predefined one
    const char* tree;
  };
  // In the second case Extras\Docs is at position 2 and Extras at 4. Docs forces an Extras node
  // into being first; when row 4 is reached, that node takes #4 and image 0 instead of a second
  // node being added. Group in the third case has no row, so it keeps image -1 and data 0.
  const Case cases[] = {
      {"two roots with a child; the predefined component is not shown",
       {{"Program", true}, {"Program\\Help", false}, {"Tools", true}},
       "Program[1,#2]+{Help[0,#3]} Tools[1,#4]"},
      {"a child defined before its parent: the parent node comes first and takes its data later",
       {{"Extras\\Docs", true}, {"Tools", false}, {"Extras", false}},
       "Extras[0,#4]+{Docs[1,#2]} Tools[0,#3]"},
      {"a parent that is never defined stays an intermediate node without data",
       {{"Group\\A", true}, {"Group\\B", false}}, "Group[-1]+{A[1,#2] B[0,#3]}"},
      {"levels match ignoring letter case; the first spelling names the node",
       {{"Program", true}, {"PROGRAM\\help", true}, {"program\\HELP\\Deep", false}},
       "Program[1,#2]+{help[1,#3]+{Deep[0,#4]}}"},
      {"a later child goes below its parent, after the siblings before it",
       {{"A", true}, {"B", true}, {"A\\X", true}, {"B\\Y", true}, {"A\\Z", true}},
       "A[1,#2]+{X[1,#4] Z[1,#6]} B[1,#3]+{Y[1,#5]}"},
  };
  for (const Case& c : cases) {
    ComponentTable table;
    table.Reset();
    for (const auto& [name, selected] : c.components) table.Define(name, "", selected);
    ControlState tree;
    // A leftover node from an earlier build. If the builder did not clear the list, it would show
    // up as an extra root in the rendered text.
    tree.nodes.push_back({"old", -1});
    dialogs::BuildComponentTree(tree, table);
    EXPECT_EQ(Render(tree), c.tree) << c.what;
    EXPECT_EQ(tree.selected_node, 0) << c.what;
    // Render finds children wherever they are in the list, so the order is checked on the raw
    // indices. A single forward pass over the nodes can then rely on having met the parent
    // already; roots pass with -1.
    for (size_t k = 0; k < tree.nodes.size(); ++k)
      EXPECT_LT(tree.nodes[k].parent, static_cast<int>(k)) << c.what << ": each node after its parent";
  }
  ControlState empty;
  ComponentTable only_predefined;
  only_predefined.Reset();
  dialogs::BuildComponentTree(empty, only_predefined);
  EXPECT_TRUE(empty.nodes.empty());
  // With nothing to show there is no node 0 to select, so the selection must be -1 and not the 0
  // of the filled trees.
  EXPECT_EQ(empty.selected_node, -1);
}

TEST(ComponentTree, SelectedFieldMustBeExactlyTrueForTheInstalledImage) {
  ComponentTable table;
  table.Append({"Yes", "TRUE", ""});
  table.Append({"Minus", "-1", ""});  // true for the script, but not the exact text
  ControlState tree;
  dialogs::BuildComponentTree(tree, table);
  // This table was not Reset, so it has no predefined row and the data numbers start at 1.
  EXPECT_EQ(Render(tree), "Yes[1,#1] Minus[0,#2]");
}

TEST(FeatureMenu, ChoicesChangeTheNodeAndPerhapsItsSubNodes) {
  struct Step {
    int node;
    int item;
    // One letter per table row, the predefined component first: TFFFT means Program, Help and Deep
    // are off while the predefined component and Tools are on.
    const char* states;
    const char* tree;
  };
  ComponentTable table;
  table.Reset();
  table.Define("Program", "", true);
  table.Define("Program\\Help", "", true);
  table.Define("Program\\Help\\Deep", "", true);
  table.Define("Tools", "", true);
  ControlState tree;
  dialogs::BuildComponentTree(tree, table);
  auto states = [&] {
    std::string out;
    for (const Component& c : table.Items()) out += c.selected.substr(0, 1);
    return out;
  };
  // The steps build on each other, so their order matters. The nodes are 0 Program, 1 Help, 2 Deep
  // and 3 Tools. Turning off Help alone in the fourth step gives TTFTT: Deep stays selected below
  // an unselected parent, and neither choice for a single node touches the nodes below it.
  const Step steps[] = {
      {0, dialogs::kMenuEntireUnavailable, "TFFFT", "Program[0,#2]+{Help[0,#3]+{Deep[0,#4]}} Tools[1,#5]"},
      {0, dialogs::kMenuInstallOnly, "TTFFT", "Program[1,#2]+{Help[0,#3]+{Deep[0,#4]}} Tools[1,#5]"},
      {1, dialogs::kMenuInstallAll, "TTTTT", "Program[1,#2]+{Help[1,#3]+{Deep[1,#4]}} Tools[1,#5]"},
      {1, dialogs::kMenuDoNotInstallOnly, "TTFTT", "Program[1,#2]+{Help[0,#3]+{Deep[1,#4]}} Tools[1,#5]"},
      {0, dialogs::kMenuDoNotInstallAll, "TFFFT", "Program[0,#2]+{Help[0,#3]+{Deep[0,#4]}} Tools[1,#5]"},
      {3, -1, "TFFFT", "Program[0,#2]+{Help[0,#3]+{Deep[0,#4]}} Tools[1,#5]"},  // dismissed
  };
  for (const Step& s : steps) {
    dialogs::ApplyFeatureMenuChoice(tree, table, s.node, s.item);
    EXPECT_EQ(states(), s.states) << "item " << s.item << " on node " << s.node;
    EXPECT_EQ(Render(tree), s.tree) << "item " << s.item << " on node " << s.node;
  }
  // The image used while a node is selected is a separate field that Render does not print. It has
  // to follow the state too, or the selected node would show an outdated icon.
  EXPECT_EQ(tree.nodes[0].selected_image, 0);
}

TEST(FeatureMenu, IntermediateNodesKeepTheirImageButTheirChildrenChange) {
  ComponentTable table;
  table.Define("Group\\A", "", true);
  table.Define("Group\\B", "", true);
  ControlState tree;
  dialogs::BuildComponentTree(tree, table);
  // Node 0 is Group, which has no table row of its own. The change still goes down to A and B and
  // sets their rows to FALSE, while Group keeps image -1.
  dialogs::SetNodeState(tree, table, 0, true, false);
  EXPECT_EQ(Render(tree), "Group[-1]+{A[0,#1] B[0,#2]}");
  EXPECT_EQ(table.Items()[0].selected, "FALSE");
  EXPECT_EQ(table.Items()[1].selected, "FALSE");
}

TEST(ComponentCheckList, TopLevelItemsAndTheirMarksFollowThroughToSubComponents) {
  ComponentTable table;
  table.Reset();
  table.Define("Program", "", true);
  table.Define("Program\\Help", "", true);
  table.Define("Programs", "", true);
  table.Define("PROGRAM\\Extra", "", true);
  table.Define("Tools", "", false);
  std::vector<std::string> items;
  std::vector<bool> checked;
  dialogs::ComponentCheckItems(table, items, checked);
  // Names with a backslash are sub-components and get no line of their own; the predefined
  // component is left out as well. The check marks run parallel to the items, so both lists must
  // keep the same order.
  EXPECT_EQ(items, (std::vector<std::string>{"Program", "Programs", "Tools"}));
  EXPECT_EQ(checked, (std::vector<bool>{true, true, false}));

  // Unticking Program takes its sub-components along, ignoring letter case, but not
  // "Programs", which merely begins with the same letters.
  dialogs::ApplyComponentChecks(table, items, {false, true, true});
  std::string states;
  for (const Component& c : table.Items()) states += c.selected.substr(0, 1);
  // Row by row: predefined T, Program F, Program\Help F, Programs T, PROGRAM\Extra F, Tools T. The
  // predefined component is not in the list, so its state stays as it was.
  EXPECT_EQ(states, "TFFTFT");
}

TEST(FormatSize, UnitsAndDigitGroups) {
  // Line 8 of the message table labels megabytes (its built-in default text is "KB").
  const std::string mb = " " + Msg(msg::MegaBytes);
  // The unit changes at 1,048,576 and at 1,073,741,824 bytes, by magnitude, so negative sizes
  // follow the same limits. Division drops the fraction: 1073741823 / 1024 is 1048575.99 and
  // prints as 1,048,575 KB. INT64_MIN has no positive counterpart in 64 bits, so simply negating
  // it would overflow.
  const std::pair<int64_t, std::string> cases[] = {
      {0, "0 bytes"},
      {999, "999 bytes"},
      {1000, "1,000 bytes"},
      {1048575, "1,048,575 bytes"},
      {1048576, "1,024 KB"},
      {15447049, "15,085 KB"},
      {1073741823, "1,048,575 KB"},
      {1073741824, "1,024" + mb},
      {5000000000000, "4,768,371" + mb},
      {-1, "-1 bytes"},
      {-1048575, "-1,048,575 bytes"},
      {-2097152, "-2,048 KB"},
      {-1073741824, "-1,024" + mb},
      {INT64_MIN, "-8,796,093,022,208" + mb},
  };
  for (const auto& [bytes, text] : cases) EXPECT_EQ(dialogs::FormatSize(bytes), text) << bytes;

  // The unit texts are the message table's, so a language file translates them.
  std::string language;
  // Builds a complete language text with one line per message, because the units are found by line
  // number: 6 for bytes, 7 for KB, 8 for megabytes.
  for (int line = 1; line <= kMessageCount; ++line)
    language += (line == 6 ? "octets" : line == 7 ? "Ko" : line == 8 ? "Mo" : "x") + std::string("\r\n");
  LoadLanguageText(language);
  EXPECT_EQ(dialogs::FormatSize(12), "12 octets");
  EXPECT_EQ(dialogs::FormatSize(15447049), "15,085 Ko");
  EXPECT_EQ(dialogs::FormatSize(1073741824), "1,024 Mo");
  // The loaded messages outlive this test, so the defaults must come back for the tests that run
  // after it. The checks above are EXPECT and not ASSERT, so a failure still reaches this line.
  ResetMessages();
}

TEST(TargetFreeSpace, DrivesAndNetworkShares) {
  struct Case {
    const char* target;
    int64_t expected;
    const char* asked;  // the root the system was asked about, "" for none
  };
  // A drive is asked by its upper-cased root, a share by server and share together. An unanswered
  // drive gives -1, but an unanswered share gives 1048576. A path with a server and no share has
  // no root to ask about, so it gets the guess without a question.
  const Case cases[] = {
      {"", -1, ""},
      {"C:\\Program Files\\App", 5000000000, "C:\\"},
      {"d:\\apps", 7340032, "D:\\"},
      {"E:\\", -1, "E:\\"},  // the system cannot tell
      {"\\\\server\\share\\apps\\App", 9000000000, "\\\\server\\share\\"},
      {"\\\\server\\share", 9000000000, "\\\\server\\share\\"},
      {"\\\\server\\gone\\App", 1048576, "\\\\server\\gone\\"},  // no answer: the fixed guess
      {"\\\\server", 1048576, ""},
      {"\\\\", 1048576, ""},
      {"relative\\App", -1, "R:\\"},  // the first letter names the drive
      {"_App", -1, ""},              // no letter at all
  };
  for (const Case& c : cases) {
    TableDisk disk;
    disk.free = {{"C:\\", 5000000000}, {"D:\\", 7340032}, {"\\\\server\\share\\", 9000000000}};
    EXPECT_EQ(dialogs::TargetFreeSpace(disk, c.target), c.expected) << c.target;
    EXPECT_EQ(disk.asked.empty() ? "" : disk.asked.front(), std::string(c.asked)) << c.target;
  }
}

// ---- In a dialog ----------------------------------------------------------------------------

constexpr const char* kTexts =
    "object Desc: TStaticText\n Tag = 2\n Caption = 'd'\nend\n"
    "object Size: TStaticText\n Tag = 3\nend\n"
    "object Required: TStaticText\n Tag = 4\nend\n"
    "object Free: TStaticText\n Tag = 5\nend\n"
    "object Left: TStaticText\n Tag = 6\nend\n"
    "object Other: TStaticText\n Tag = 7\n Caption = 'designed'\nend\n";

void DefineProduct(ContentHarness& h) {
  // Names and sizes alternate, so index 3 is the size of Program, which later tests overwrite with
  // bad text. The lower-case program entry must still be matched to the component Program.
  h.project.ComponentSizes = {"QELN-PREDEF-COMPONENT", "1048576", "program", "2097152", "Program\\Help", "1048576",
                              "Tools", "524288"};
  h.table.Define("Program", "The program.$NEWLINE$Always useful.", true);
  h.table.Define("Program\\Help", "", true);
  h.table.Define("Tools", "", false);
  h.vars.Define("TARGETDIR", "C:\\Apps\\Demo");
  // Exactly 5 MB, the root of the TARGETDIR above. The figures for free and remaining space in the
  // dialog tests start from it.
  h.disk.free["C:\\"] = 5242880;
}

TEST(ComponentDialog, TreeMenuOnTheIconChangesStatesImagesAndTexts) {
  ContentHarness h;
  DefineProduct(h);
  const uintptr_t w = h.Load(std::string("object Tree: TTreeView\n Tag = 1\n Hint = 'NODE'\nend\n") + kTexts);
  h.pool.PrepareDialog("0");
  // Held by reference, so the test reads and changes the very state that the handlers and later
  // preparations work on.
  ControlState& tree = h.State("Tree");
  EXPECT_TRUE(tree.feature_images);
  EXPECT_EQ(Render(tree), "Program[1,#2]+{Help[1,#3]} Tools[0,#4]");
  // Nothing selected yet: no description, size 0; required = 1 + 2 + 1 MB of the selected
  // components; 5 MB free.
  EXPECT_EQ(h.Prop("Desc", "Caption"), "");
  EXPECT_EQ(h.Prop("Size", "Caption"), "0 bytes");
  EXPECT_EQ(h.Prop("Required", "Caption"), "4,096 KB");
  EXPECT_EQ(h.Prop("Free", "Caption"), "5,120 KB");
  EXPECT_EQ(h.Prop("Left", "Caption"), "1,024 KB");
  EXPECT_EQ(h.Prop("Other", "Caption"), "designed");

  // The user selects Program: its path becomes the selected component.
  tree.selected_node = 0;
  // Raising the event stands in for the window: the test first puts the new selection into the
  // model, then reports the change. Setting selected_node alone would run no handler.
  h.view.Raise(w, "Tree", ControlEvent::Change);
  EXPECT_EQ(h.Var("NODE"), "Program");
  // The $NEWLINE$ in the description has become a line break.
  EXPECT_EQ(h.Prop("Desc", "Caption"), "The program.\r\nAlways useful.");
  EXPECT_EQ(h.Prop("Size", "Caption"), "2,048 KB");
  tree.selected_node = 1;
  h.view.Raise(w, "Tree", ControlEvent::Change);
  EXPECT_EQ(h.pool.FindDialog("0")->selected_component, "Program\\Help");
  EXPECT_EQ(h.Prop("Size", "Caption"), "1,024 KB");

  // Released beside the icon: no menu.
  tree.selected_node = 0;
  tree.icon_node = -1;
  h.view.Raise(w, "Tree", ControlEvent::MouseUp);
  // Released on the icon of another node than the selected one: no menu either.
  tree.icon_node = 2;
  h.view.Raise(w, "Tree", ControlEvent::MouseUp);
  // Covers both releases above, since the calls are recorded from the start of the test.
  EXPECT_EQ(std::count(h.view.calls.begin(), h.view.calls.end(), "feature-menu D"), 0);

  // On the selected node's icon: the menu, and "Entire feature will be unavailable".
  tree.icon_node = 0;
  h.view.menu_answers = {dialogs::kMenuEntireUnavailable};
  // Cleared so that the search below finds just the updates caused by this menu choice.
  h.view.updates.clear();
  h.view.Raise(w, "Tree", ControlEvent::MouseUp);
  EXPECT_EQ(std::count(h.view.calls.begin(), h.view.calls.end(), "feature-menu D"), 1);
  EXPECT_EQ(h.States(), "Program=FALSE Program\\Help=FALSE Tools=FALSE");
  EXPECT_EQ(Render(tree), "Program[0,#2]+{Help[0,#3]} Tools[0,#4]");
  EXPECT_NE(std::find(h.view.updates.begin(), h.view.updates.end(), "Tree"), h.view.updates.end()) << "repainted";
  // Just the predefined component's 1 MB is left: 1,024 KB required, and 5,120 - 1,024 = 4,096 KB
  // remaining.
  EXPECT_EQ(h.Prop("Required", "Caption"), "1,024 KB");
  EXPECT_EQ(h.Prop("Left", "Caption"), "4,096 KB");

  // Then "Will be installed" on Program alone.
  h.view.menu_answers = {dialogs::kMenuInstallOnly};
  h.view.Raise(w, "Tree", ControlEvent::MouseUp);
  EXPECT_EQ(h.States(), "Program=TRUE Program\\Help=FALSE Tools=FALSE");
  // 1 MB predefined plus 2 MB for Program; Help stays off and adds nothing.
  EXPECT_EQ(h.Prop("Required", "Caption"), "3,072 KB");

  // The menu dismissed changes nothing.
  h.view.Raise(w, "Tree", ControlEvent::MouseUp);
  EXPECT_EQ(h.States(), "Program=TRUE Program\\Help=FALSE Tools=FALSE");

  // The next preparation rebuilds the tree from the states.
  h.pool.PrepareDialog("0");
  EXPECT_EQ(Render(tree), "Program[1,#2]+{Help[0,#3]} Tools[0,#4]");
}

TEST(ComponentDialog, CheckListTicksAndClicks) {
  ContentHarness h;
  DefineProduct(h);
  h.table.Define("Programs", "", true);
  const uintptr_t w = h.Load(std::string("object Checks: TCheckListBox\n Tag = 1\n Hint = 'ITEM'\n"
                                         " Items.Strings = ('designed')\nend\n") +
                             kTexts);
  h.pool.PrepareDialog("0");
  // The designed item is replaced, not kept in front. Program\Help gets no line, and Programs
  // comes last because it was defined last.
  EXPECT_EQ(h.Prop("Checks", "Items"), "Program\r\nTools\r\nPrograms\r\n");
  EXPECT_EQ(h.State("Checks").item_checked, (std::vector<bool>{true, false, true}));

  h.State("Checks").item_index = 1;
  h.view.Click(w, "Checks");
  EXPECT_EQ(h.Var("ITEM"), "Tools");
  EXPECT_EQ(h.pool.FindDialog("0")->selected_component, "Tools");
  EXPECT_EQ(h.Prop("Size", "Caption"), "524,288 bytes");

  // The test sets the marks as the list would show them after the click; the event then carries
  // the index of the toggled item, 0 for Program.
  h.State("Checks").item_checked = {false, true, true};
  h.view.Raise(w, "Checks", ControlEvent::CheckToggled, 0);
  EXPECT_EQ(h.States(), "Program=FALSE Program\\Help=FALSE Tools=TRUE Programs=TRUE");
  // 1 MB predefined plus 512 KB for Tools. Programs is ticked but has no entry in ComponentSizes,
  // so it counts as 0.
  EXPECT_EQ(h.Prop("Required", "Caption"), "1,536 KB");
}

TEST(ComponentDialog, TextsFollowBaselineTargetAndFailOnABadSize) {
  ContentHarness h;
  DefineProduct(h);
  h.Load(kTexts);
  // An earlier installation's components count as already there.
  h.run.installed_size_baseline = 2097152;
  h.pool.PrepareDialog("0");
  // 4 MB selected less the 2 MB baseline leaves 2,048 KB, and 5 MB free less that leaves 3,072 KB.
  EXPECT_EQ(h.Prop("Required", "Caption"), "2,048 KB");
  EXPECT_EQ(h.Prop("Left", "Caption"), "3,072 KB");

  // More required than free: a negative remainder.
  h.run.installed_size_baseline = 0;
  h.disk.free["C:\\"] = 2097152;
  h.pool.PrepareDialog("0");
  // 2 MB free less 4 MB required. The remainder is not cut off at zero, so the user can see how
  // much is lacking.
  EXPECT_EQ(h.Prop("Left", "Caption"), "-2,048 KB");

  // No target folder: -1 bytes free.
  h.vars.Define("TARGETDIR", "");
  h.pool.PrepareDialog("0");
  EXPECT_EQ(h.Prop("Free", "Caption"), "-1 bytes");

  // A share: the system's answer, else the fixed guess.
  h.vars.Define("TARGETDIR", "\\\\files\\apps\\Demo");
  h.pool.PrepareDialog("0");
  EXPECT_EQ(h.Prop("Free", "Caption"), "1,024 KB");
  h.disk.free["\\\\files\\apps\\"] = 10737418240;
  h.pool.PrepareDialog("0");
  // 10737418240 / 1048576 = 10,240. The new entry in the disk table replaces the fixed guess at
  // the next preparation, so the answer is not remembered from the one before.
  EXPECT_EQ(h.Prop("Free", "Caption"), "10,240 " + Msg(msg::MegaBytes));

  h.project.ComponentSizes[3] = "2 MB";
  // A size must be a plain number; a unit after it makes the preparation throw and is not skipped
  // or read as 0.
  EXPECT_THROW(h.pool.PrepareDialog("0"), ConversionError);
}

TEST(ComponentDialog, DialogsWithoutComponentTextsIgnoreBadSizes) {
  ContentHarness h;
  DefineProduct(h);
  h.project.ComponentSizes[3] = "lots";
  h.Load("object Label: TStaticText\n Caption = 'no sizes here'\nend\n");
  // The sizes are converted when a dialog has a control that shows them, so a bad entry does not
  // stop the other dialogs of a project.
  EXPECT_NO_THROW(h.pool.PrepareDialog("0"));
  EXPECT_EQ(h.Prop("Label", "Caption"), "no sizes here");
}

}  // namespace
}  // namespace setup::testing
