/*
 * Checks that the table of control classes and the table of their published properties agree, and
 * that class names resolve to the right entry. The tests walk both tables side by side by index,
 * so the two must have the same order. The last test follows the same lookup through the parsing
 * of a form and the adding of a component.
 */
#include "forms/control_class.hpp"

#include <gtest/gtest.h>

#include <string>

#include "base/text.hpp"
#include "forms/form_text.hpp"
#include "forms/published_properties.hpp"

namespace setup::forms {
namespace {

TEST(ControlClass, EveryClassResolvesByItsNameIgnoringCaseAndKeepsItsTable) {
  // Must stop the test on a mismatch, since the loop uses one index for both tables.
  ASSERT_EQ(RegisteredControlClasses().size(), RegisteredClasses().size());
  for (size_t i = 0; i < RegisteredControlClasses().size(); ++i) {
    const ControlClassRecord& r = RegisteredControlClasses()[i];
    SCOPED_TRACE(r.name);
    EXPECT_EQ(ResolveControlClass(r.name), r.id);
    EXPECT_EQ(ResolveControlClass(UpperAscii(r.name)), r.id);
    // Compares addresses: RecordOf must return the table's own entry, not an equal copy.
    EXPECT_EQ(&RecordOf(r.id), &r);
    EXPECT_EQ(RegisteredClasses()[i].id, r.id);
    EXPECT_EQ(RegisteredClasses()[i].name, r.name);
    // A control with a window of its own takes a tab place; one its parent draws does not.
    EXPECT_EQ(RegisteredClasses()[i].Find("TabOrder") != nullptr, r.windowed);
  }
  EXPECT_EQ(ResolveControlClass("TPoolTemplate"), ControlClass::PoolForm);
  // Names must match in full: "TLabelX" is too long, and "Label" lacks the leading T.
  for (const char* unknown : {"", "TForm", "TLabelX", "Label"}) EXPECT_EQ(ResolveControlClass(unknown), ControlClass::Unknown) << unknown;
  EXPECT_EQ(ClassInfoOf(ControlClass::Unknown), nullptr);
}

TEST(ControlClass, OnlyABitBtnDescendsFromAnotherRegisteredClass) {
  EXPECT_TRUE(IsA(ControlClass::BitBtn, ControlClass::Button));
  EXPECT_FALSE(IsA(ControlClass::Button, ControlClass::BitBtn));
  for (const ControlClassRecord& r : RegisteredControlClasses()) {
    EXPECT_TRUE(IsA(r.id, r.id)) << r.name;
    // A class without a registered ancestor names itself as its base, so code that walks up the
    // bases must stop when base equals id.
    if (r.id != ControlClass::BitBtn) {
      EXPECT_EQ(r.base, r.id) << r.name;
    }
  }
  EXPECT_FALSE(IsA(ControlClass::CheckListBox, ControlClass::ListBox));
}

TEST(ControlClass, AFormResolvesItsClassesWhenItIsRead) {
  FormModel m = ParseFormText(
      "object Dlg: TPoolTemplate\n"
      "  object Ok: tbitbtn\n  end\n"
      "  object Odd: TFooBar\n  end\n"
      "end\n");
  EXPECT_EQ(m.components[0].control_class, ControlClass::PoolForm);
  EXPECT_EQ(m.components[1].control_class, ControlClass::BitBtn);
  EXPECT_EQ(m.components[1].class_name, "tbitbtn");  // written back as it was read
  EXPECT_EQ(m.components[2].control_class, ControlClass::Unknown);
  // AddComponent resolves the class as well, not just the parser; it returns the new component's
  // index.
  EXPECT_EQ(m.components[m.AddComponent(0, "TTreeView", "Tree")].control_class, ControlClass::TreeView);
}

}  // namespace
}  // namespace setup::forms
