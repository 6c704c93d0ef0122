/*
 * Checks reading and writing component properties as text, on a dialog parsed from text, and the
 * class tables behind it. A read gives the stored value, or else a default or a value taken from
 * the parent; a write parses the text, stores it and is read back in its canonical spelling. A
 * refused call must report an error and leave the model as it was. The later tests go through the
 * registered classes, their order, defaults and properties, and through the colour names.
 */
#include "forms/published_properties.hpp"

#include <gtest/gtest.h>

#include "forms/form_text.hpp"

namespace setup::forms {
namespace {

// The order of the objects matters to the tests: Edit2 is expected at index 6 and as the fourth
// windowed child of Dlg. Label1 follows its parent's font and colour while Label2 does not. Bad
// holds values that parse as text but do not suit their properties, and Unknown1 has a class that
// is not registered.
const char* const kDialog = R"(object Dlg: TPoolTemplate
  Font.Name = 'Tahoma'
  object Panel1: TPanel
    Color = clRed
    object Label1: TLabel
    end
    object Label2: TLabel
      ParentColor = False
      ParentFont = False
    end
  end
  object CheckBox1: TRzCheckBox
    Hint = 'DOCS'
  end
  object Edit1: TEdit
    TabOrder = 5
    PasswordChar = '*'
  end
  object Edit2: TEdit
  end
  object ListBox1: TListBox
    Items.Strings = (
      'one'
      'two')
  end
  object Bevel1: TBevel
  end
  object UpDown1: TUpDown
    Associate = Edit1
  end
  object Bad: TLabel
    Left = 'abc'
    Font.Style = [fsWobbly]
    Color = clNoSuchColour
  end
  object Unknown1: TFooBar
  end
end
)";

// The framework makes a new fixture for each test, so each one starts from a freshly parsed dialog
// and writes do not carry over.
class Properties : public ::testing::Test {
 protected:
  FormModel m = ParseFormText(kDialog);
  // An unknown name fails the test but still gives an index, 0 for the root, so the remaining
  // checks run.
  size_t C(const char* name) {
    auto i = m.FindAny(name);
    EXPECT_TRUE(i) << name;
    return i.value_or(0);
  }
  std::string Get(const char* component, const char* property) {
    PropertyResult r = m.GetPropertyText(C(component), property);
    EXPECT_TRUE(r.ok) << component << "." << property << ": " << r.error;
    return r.text;
  }
};

// Font.Name of Label1 is found two levels up: neither it nor Panel1 stores one, so Dlg's Tahoma
// counts. Label2, with ParentFont False, falls back to its own default. Edit2's TabOrder of 3 is
// its place after Panel1, CheckBox1 and Edit1; that Edit1 stores 5 makes no difference.
TEST_F(Properties, UnstoredPropertiesReadAsDefaults) {
  struct Case {
    const char* component;
    const char* property;
    const char* text;
  };
  const Case cases[] = {
      {"CheckBox1", "Checked", "False"},
      {"CheckBox1", "Hint", "DOCS"},
      {"Edit2", "Color", "clWindow"},
      {"Edit2", "Text", ""},
      {"Edit2", "PasswordChar", "#0"},
      {"Edit2", "Width", "121"},
      {"Bevel1", "Shape", "bsBox"},
      {"Bevel1", "Visible", "True"},
      {"Dlg", "Caption", "PoolTemplate"},
      {"Dlg", "ClientWidth", "462"},
      {"Dlg", "ClientHeight", "181"},
      {"Dlg", "BorderStyle", "bsDialog"},
      {"Dlg", "Name", "Dlg"},
      {"UpDown1", "Max", "100"},
      {"ListBox1", "Sorted", "False"},
      // Font and colour follow the parent while ParentFont/ParentColor are True.
      {"Label1", "Color", "clRed"},
      {"Label2", "Color", "clBtnFace"},
      {"Label1", "Font.Name", "Tahoma"},
      {"Panel1", "Font.Name", "Tahoma"},
      {"Label2", "Font.Name", "MS Sans Serif"},
      {"Label1", "Font.Size", "8"},
      {"Label1", "Font.Style", "[]"},
      // Tab order: stored, or the place among the parent's windowed children.
      {"Edit1", "TabOrder", "5"},
      {"Edit2", "TabOrder", "3"},
      {"CheckBox1", "TabOrder", "1"},
      {"Panel1", "TabOrder", "0"},
      // Stored values in their text forms.
      {"ListBox1", "Items", "one\r\ntwo\r\n"},
      {"Edit1", "PasswordChar", "*"},
      {"UpDown1", "Associate", "Edit1"},
  };
  for (const auto& c : cases) EXPECT_EQ(Get(c.component, c.property), c.text) << c.component << "." << c.property;
}

// The rows run in order on one model, and the checks after the loop look at the state that the
// writes left behind.
TEST_F(Properties, WritesParseTheTextFormsAndReadBackCanonically) {
  struct Case {
    const char* component;
    const char* property;
    const char* write;
    const char* read;
  };
  // Numbers become names where one exists: 255 is $000000FF and reads as clRed, -2147483633 is
  // $8000000F and reads as clBtnFace, but 12345 has no name and reads as $00003039. Sets come back
  // in a fixed order whatever order was written. The last line of a list gets its line break
  // added, so a\nb gives two full lines, while the second break in x\r\n\r\n is an empty line of
  // its own.
  const Case cases[] = {
      {"CheckBox1", "Checked", "true", "True"},
      {"CheckBox1", "Enabled", "FALSE", "False"},
      {"Edit2", "Color", "clred", "clRed"},
      {"Edit2", "Color", "255", "clRed"},
      {"Edit2", "Color", "$00FF8040", "$00FF8040"},
      {"Edit2", "Color", "12345", "$00003039"},
      {"Edit2", "Color", "-2147483633", "clBtnFace"},
      {"Edit2", "Color", "$80000005", "clWindow"},
      {"Edit2", "Color", "clInfoBk", "clInfoBk"},
      {"Label1", "Font.Style", "[fsItalic, fsbold]", "[fsBold,fsItalic]"},
      {"Label1", "Font.Style", "[]", "[]"},
      {"Label1", "Font.Charset", "ansi_charset", "ANSI_CHARSET"},
      {"Label1", "Font.Charset", "3", "3"},
      {"Label1", "Font.Size", "12", "12"},
      {"Label1", "Alignment", "tacenter", "taCenter"},
      {"Label1", "Cursor", "-21", "crHandPoint"},
      {"Label1", "Caption", " Hello, $NAME$ ", " Hello, $NAME$ "},
      {"Edit2", "Left", " 17", "17"},
      {"Edit2", "Tag", "$10", "16"},
      {"Edit2", "PasswordChar", "#32", "#32"},
      {"Edit2", "PasswordChar", "#", "#"},
      {"ListBox1", "Items", "a\nb", "a\r\nb\r\n"},
      {"ListBox1", "Items", "x\r\n\r\n", "x\r\n\r\n"},
      {"ListBox1", "Items", "", ""},
      {"UpDown1", "Associate", "", ""},
      {"Dlg", "Position", "POSCREENCENTER", "poScreenCenter"},
      {"Dlg", "BorderIcons", "[biHelp,biSystemMenu]", "[biSystemMenu,biHelp]"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.component) + "." + c.property + " := " + c.write);
    const PropertyResult w = m.SetPropertyText(C(c.component), c.property, c.write);
    ASSERT_TRUE(w.ok) << w.error;
    EXPECT_EQ(Get(c.component, c.property), c.read);
  }
  // Font.Size is kept as Font.Height at 96 pixels per inch; a written font or colour stops
  // following the parent.
  EXPECT_EQ(Get("Label1", "Font.Height"), "-16");
  // The -16 above is 12 points * 96 / 72, kept with a minus sign. No row writes ParentFont; the
  // Font rows switched it off.
  EXPECT_EQ(Get("Label1", "ParentFont"), "False");
  EXPECT_EQ(Get("Edit2", "ParentColor"), "False");
  // An emptied list is no longer stored.
  EXPECT_EQ(m.components[C("ListBox1")].Stored("Items.Strings"), nullptr);
  // What was written is what the stream stores.
  EXPECT_EQ(m.components[C("Edit2")].Stored("Color")->type, ValueType::Ident);
  // The row wrote tacenter, so the identifier is stored in its canonical spelling and not as
  // typed.
  EXPECT_EQ(m.components[C("Label1")].Stored("Alignment")->text, "taCenter");
}

TEST_F(Properties, FaultsAreReportedAndChangeNothing) {
  struct Case {
    const char* component;
    const char* property;
    const char* write;  // nullptr: a read
    const char* error;
  };
  // Limits lie behind several rows: 99999999999 is past 32 bits, and 2000000000 points would need
  // a height of about 2.67 billion, past the 2147483647 a 32-bit integer holds. The Bad rows show
  // that stored values are checked when they are read, as the parser took them without complaint.
  const Case cases[] = {
      {"CheckBox1", "Checked", "yes", "'yes' is not True or False"},
      {"Edit2", "Left", "1.5", "'1.5' is not an integer"},
      {"Edit2", "Left", "99999999999", "is not an integer"},
      {"Edit2", "Color", "clPlaid", "is not a colour"},
      {"Label1", "Font.Style", "[fsWobbly]", "is not a set"},
      {"Label1", "Font.Style", "fsBold", "is not a set"},
      {"Label1", "Font.Style", "[fsBold,]", "is not a set"},
      {"Label1", "Font.Charset", "300", "is not a character set"},
      {"Label1", "Font.Size", "2000000000", "too large"},
      {"Label1", "Alignment", "middle", "is not one of the property's identifiers"},
      {"Edit2", "PasswordChar", "ab", "is not a character"},
      {"Edit2", "PasswordChar", "#256", "is not a character"},
      {"UpDown1", "Associate", "Edit 1", "is not a component name"},
      {"Edit2", "Name", "Edit1", "exists already"},
      {"Edit2", "Name", "", "is not a component name"},
      {"Bevel1", "Caption", "x", "TBevel has no published property Caption"},
      {"Bevel1", "Caption", nullptr, "TBevel has no published property Caption"},
      {"Label1", "TabOrder", nullptr, "no published property TabOrder"},
      {"Unknown1", "Left", nullptr, "class TFooBar is not registered"},
      {"Bad", "Left", nullptr, "the stored value is not an integer"},
      {"Bad", "Font.Style", nullptr, "'fsWobbly' is not a member"},
      {"Bad", "Color", nullptr, "'clNoSuchColour' is not a colour identifier"},
  };
  // A copy taken before the loop; comparing the whole model at the end also catches a refused
  // write that touched some other property or component.
  const FormModel before = m;
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.component) + "." + c.property);
    const PropertyResult r = c.write ? m.SetPropertyText(C(c.component), c.property, c.write)
                                     : m.GetPropertyText(C(c.component), c.property);
    EXPECT_FALSE(r.ok);
    EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
  }
  EXPECT_EQ(m, before);
  // The dialog has 12 components, so index 99 must come back as a failed result and not as an
  // access out of range.
  EXPECT_FALSE(m.GetPropertyText(99, "Left").ok);
}

TEST_F(Properties, RenamingKeepsLookupsWorking) {
  ASSERT_TRUE(m.SetPropertyText(C("Edit2"), "name", "FolderEdit").ok);
  // Index 6 counts the root as 0 and goes through the objects in text order, the panel's labels
  // included. The rename keeps the place, and lookup ignores case.
  EXPECT_EQ(m.FindComponent("folderedit"), 6u);
  EXPECT_EQ(m.FindComponent("Edit2"), std::nullopt);
}

TEST(ClassTables, RegisteredClassesAndTheirDefaults) {
  const char* expected[] = {"TLabel", "TEdit", "TMemo", "TButton", "TRzCheckBox", "TRzRadioButton", "TListBox",
                            "TComboBox", "TGroupBox", "TPanel", "TBitBtn", "TSpeedButton", "TMaskEdit", "TImage",
                            "TShape", "TBevel", "TStaticText", "TRichEdit", "TTrackBar", "TProgressBar", "TUpDown",
                            "TAnimate", "TCheckListBox", "TTreeView", "ThtmlLite", "TFileListBox",
                            "TDirectoryListBox", "TDriveComboBox", "TFilterComboBox", "TPTShellTree",
                            "TPTShellList", "TPTShellCombo", "TFlashFrame"};
  const auto& classes = RegisteredClasses();
  ASSERT_EQ(classes.size(), 33u);
  for (size_t i = 0; i < 33; ++i) EXPECT_EQ(classes[i].name, expected[i]);
  // Comparing addresses shows that the lookup returns the table entry itself. The form class has
  // an entry of its own outside the registered list.
  EXPECT_EQ(FindClassInfo("tpooltemplate"), &PoolFormClass());
  EXPECT_EQ(FindClassInfo("trzcheckbox"), &classes[4]);
  EXPECT_EQ(FindClassInfo("TForm"), nullptr);

  // Every default is a valid text form of its property and reads back unchanged.
  std::vector<const ClassInfo*> all{&PoolFormClass()};
  // c must be a reference: all keeps its address, and a copy would be gone after each turn.
  for (const auto& c : classes) all.push_back(&c);
  for (const ClassInfo* c : all) {
    for (const char* common : {"Name", "Left", "Top", "Width", "Height", "Hint", "Tag", "Enabled", "Visible"})
      EXPECT_TRUE(c->Find(common)) << c->name << " lacks " << common;
    for (const auto& p : c->properties) {
      // These two have no fixed default to check: a name belongs to one component, and an unstored
      // tab order comes from the place among the siblings.
      if (p.kind == PropertyKind::Name || p.kind == PropertyKind::TabOrder) continue;
      std::string error;
      const auto stored = TextToStoredValue(p, p.default_text, error);
      ASSERT_TRUE(stored) << c->name << "." << p.name << ": " << error;
      if (stored->type == ValueType::Null) continue;  // an empty list or no component
      const auto text = StoredValueToText(p, *stored, error);
      ASSERT_TRUE(text) << c->name << "." << p.name << ": " << error;
      EXPECT_EQ(*text, p.default_text) << c->name << "." << p.name;
    }
  }

  // The properties the dialog rules and bindings use, on the classes that have them.
  struct Expect {
    const char* property;
    std::vector<const char*> classes;
  };
  const Expect uses[] = {
      {"Caption", {"TLabel", "TButton", "TBitBtn", "TSpeedButton", "TRzCheckBox", "TRzRadioButton", "TGroupBox", "TPanel", "TStaticText", "TPoolTemplate"}},
      {"Text", {"TEdit", "TMaskEdit", "TComboBox"}},
      {"Checked", {"TRzCheckBox", "TRzRadioButton"}},
      {"ReadOnly", {"TEdit", "TMaskEdit", "TMemo", "TRichEdit", "TTreeView"}},
      {"Items", {"TListBox", "TComboBox", "TCheckListBox"}},
      {"Lines", {"TMemo", "TRichEdit"}},
      {"Max", {"TTrackBar", "TProgressBar", "TUpDown"}},
      {"Position", {"TTrackBar", "TProgressBar", "TUpDown", "TPoolTemplate"}},
      {"Default", {"TButton", "TBitBtn"}},
      {"Cancel", {"TButton", "TBitBtn"}},
      {"TabOrder", {"TEdit", "TButton", "TListBox", "TTreeView", "TPTShellList"}},
      {"Font.Style", {"TLabel", "TEdit", "TButton", "TStaticText", "TPoolTemplate"}},
      {"Color", {"TLabel", "TEdit", "TPanel", "TPoolTemplate"}},
      {"PasswordChar", {"TEdit", "TMaskEdit"}},
      {"MaxLength", {"TEdit", "TMaskEdit", "TMemo", "TRichEdit", "TComboBox"}},
      {"WordWrap", {"TLabel", "TMemo", "TRzCheckBox"}},
      {"AutoSize", {"TLabel", "TEdit", "TImage", "TStaticText"}},
      {"Transparent", {"TLabel", "TImage", "TSpeedButton"}},
      {"Alignment", {"TLabel", "TMemo", "TPanel", "TStaticText", "TRzCheckBox"}},
      {"PixelsPerInch", {"TPoolTemplate"}},
  };
  for (const auto& u : uses)
    for (const char* c : u.classes) EXPECT_TRUE(FindClassInfo(c)->Find(u.property)) << c << " lacks " << u.property;
  EXPECT_FALSE(FindClassInfo("TBevel")->Find("Caption"));
  EXPECT_FALSE(FindClassInfo("TLabel")->Find("TabOrder"));
}

// The root's own class, TSomeForm, is not registered either and yet gives no message, so the check
// passes over the root. An empty text means that no class was found missing.
TEST(ClassTables, CheckRegisteredClasses) {
  FormModel m = ParseFormText("object D: TSomeForm\n  object L: TLabel\n  end\nend");
  EXPECT_EQ(CheckRegisteredClasses(m), "");
  m.AddComponent(0, "TStatusBar", "S");
  EXPECT_EQ(CheckRegisteredClasses(m), "Class TStatusBar not found (component S)");
}

// A colour keeps red in its lowest byte, and system colours have the top bit set with their number
// below it, as $8000000F is number 15. The casts are needed because such a literal is unsigned and
// too large for int32_t. A value without a name prints as $ and eight hexadecimal digits.
TEST(ClassTables, ColourTexts) {
  EXPECT_EQ(ColorToText(0x000000FF), "clRed");
  EXPECT_EQ(ColorToText(static_cast<int32_t>(0x8000000F)), "clBtnFace");
  EXPECT_EQ(ColorToText(0x1FFFFFFF), "clNone");
  EXPECT_EQ(ColorToText(0x00C08040), "$00C08040");
  EXPECT_EQ(ColorToText(static_cast<int32_t>(0x80000019)), "$80000019");  // no system colour 25
  EXPECT_EQ(TextToColor("CLWINDOWTEXT"), static_cast<int32_t>(0x80000008));
  EXPECT_EQ(TextToColor("$00C08040"), 0x00C08040);
  EXPECT_EQ(TextToColor("clBogus"), std::nullopt);
}

}  // namespace
}  // namespace setup::forms
