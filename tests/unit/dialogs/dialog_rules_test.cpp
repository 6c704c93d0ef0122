/*
 * Checks the text rules that make one control of a dialog depend on another: first how a single
 * line is parsed into a DialogRule, then what a list of lines does to a form. The parsing test
 * compares the pieces directly. The later tests build a form with Dialog(), hand it to
 * ApplyDialogRules and look at the properties afterwards, so they judge rules by their effect.
 * Table rows do not influence one another; order matters only among the lines inside one row.
 */
#include "dialogs/dialog_rules.hpp"

#include <gtest/gtest.h>

#include "forms/form_text.hpp"

namespace setup::dialogs {
namespace {

TEST(DialogRules, ParsesTheSixPieces) {
  // The expected rule is filled by position, with the operator third: true stands for "=" and
  // false for "<>". Rows that must not parse leave it as {}, and that empty rule is never
  // compared.
  struct Case {
    const char* line;
    bool parses;
    DialogRule rule;
  };
  // The new value ends at the first ";", so "x = y; z" gives "x = y" and the rest is dropped
  // without spoiling the line. A second " = " stays part of the value.
  const Case cases[] = {
      {"IF (CheckBox1.Checked = True)  THEN  Edit1.Enabled := False;", true,
       {"CheckBox1", "Checked", true, "True", "Edit1", "Enabled", "False"}},
      {"IF (CheckBox1.Checked <> True)  THEN  Edit1.Enabled := False;", true,
       {"CheckBox1", "Checked", false, "True", "Edit1", "Enabled", "False"}},
      // Empty values are values: an edit left empty, a caption cleared.
      {"IF (Edit1.Text = )  THEN  Label1.Caption := ;", true, {"Edit1", "Text", true, "", "Label1", "Caption", ""}},
      // Blanks and dots inside values stay; the first four characters are passed over whatever they are.
      {"if (Edit1.Text = a b.c)  THEN  Label1.Caption := x = y; z", true,
       {"Edit1", "Text", true, "a b.c", "Label1", "Caption", "x = y"}},
      // " <> " anywhere makes it the operator, so a "=" rule whose new value holds " <> "
      // loses its separators: no rule.
      {"IF (Edit1.Text = a)  THEN  Label1.Caption := x <> y;", false, {}},
      {"IF (CheckBox1.Checked = True) THEN Edit1.Enabled := False;", false, {}},  // one blank around THEN
      {"IF (CheckBox1.Checked = True)  THEN  Edit1.Enabled := False", false, {}},  // no ";"
      {"IF (CheckBox1.Checked=True)  THEN  Edit1.Enabled := False;", false, {}},   // no blanks around "="
      {"IF (CheckBox1.Checked = True)  THEN  Edit1.Enabled = False;", false, {}},  // "=" for ":="
      {"IF (CheckBox1 = True)  THEN  Edit1.Enabled := False;", false, {}},         // no "." before OP
      {"IF (", false, {}},
      {"", false, {}},
  };
  for (const Case& c : cases) {
    const std::optional<DialogRule> rule = ParseDialogRule(c.line);
    // A wrong outcome ends the test here. Past this line an absent rule is one that was meant to
    // be absent, so the row can be skipped without hiding a failure.
    ASSERT_EQ(rule.has_value(), c.parses) << c.line;
    if (!rule) continue;
    EXPECT_EQ(rule->component, c.rule.component) << c.line;
    EXPECT_EQ(rule->property, c.rule.property) << c.line;
    EXPECT_EQ(rule->equals, c.rule.equals) << c.line;
    EXPECT_EQ(rule->value, c.rule.value) << c.line;
    EXPECT_EQ(rule->target, c.rule.target) << c.line;
    EXPECT_EQ(rule->target_property, c.rule.target_property) << c.line;
    EXPECT_EQ(rule->new_value, c.rule.new_value) << c.line;
  }
}

// Edit1 stores no Enabled, so tests that expect "True" for it rely on the class default. The raw
// string keeps the single backslash of C:\App as it stands.
FormModel Dialog() {
  return ParseFormText(R"(object Dlg: TPoolTemplate
  Caption = 'Dialog'
  object CheckBox1: TRzCheckBox
    Checked = True
  end
  object Edit1: TEdit
    Text = 'C:\App'
  end
  object Label1: TLabel
    Caption = 'Hello'
  end
  object Button1: TButton
    Caption = 'Next'
  end
end
)");
}

// Gives the effective value, stored or default. The component must exist, because the result of
// FindAny is dereferenced unchecked; the property may be one that the form text never mentions.
std::string Read(const FormModel& form, const char* component, const char* property) {
  return form.GetPropertyText(*form.FindAny(component), property).text;
}

TEST(DialogRules, WriteWhenTheConditionHolds) {
  struct Case {
    const char* what;
    std::vector<std::string> rules;
    const char* component;
    const char* property;
    const char* expected;
  };
  // Rows that expect "True" for Edit1.Enabled or "Hello" for Label1.Caption prove that nothing was
  // written, as those are the starting values. In the chained row the first line sets Enabled to
  // False, the second then reads False and writes "Off"; with the lines swapped the condition
  // reads True and the caption stays.
  const Case cases[] = {
      {"= holds", {"IF (CheckBox1.Checked = True)  THEN  Edit1.Enabled := False;"}, "Edit1", "Enabled", "False"},
      {"= fails", {"IF (CheckBox1.Checked = False)  THEN  Edit1.Enabled := False;"}, "Edit1", "Enabled", "True"},
      {"<> holds", {"IF (CheckBox1.Checked <> False)  THEN  Edit1.Enabled := False;"}, "Edit1", "Enabled", "False"},
      {"<> fails", {"IF (CheckBox1.Checked <> True)  THEN  Edit1.Enabled := False;"}, "Edit1", "Enabled", "True"},
      {"names ignore case, values do not",
       {"IF (checkbox1.CHECKED = true)  THEN  Edit1.Enabled := False;"}, "Edit1", "Enabled", "True"},
      {"names ignore case on the written side too",
       {"IF (CheckBox1.Checked = True)  THEN  edit1.text := D:\\Other;"}, "Edit1", "Text", "D:\\Other"},
      {"identifiers written in any case", {"IF (CheckBox1.Checked = True)  THEN  Edit1.Enabled := false;"},
       "Edit1", "Enabled", "False"},
      {"a missing component reads as empty", {"IF (Nothing.Text = )  THEN  Label1.Caption := none;"},
       "Label1", "Caption", "none"},
      {"a missing property reads as empty", {"IF (Label1.Nothing = )  THEN  Label1.Caption := none;"},
       "Label1", "Caption", "none"},
      {"the form itself is no component of the rules", {"IF (Dlg.Caption = Dialog)  THEN  Label1.Caption := x;"},
       "Label1", "Caption", "Hello"},
      {"a value that does not fit is not written", {"IF (CheckBox1.Checked = True)  THEN  Edit1.Enabled := Maybe;"},
       "Edit1", "Enabled", "True"},
      {"later rules see earlier effects",
       {"IF (CheckBox1.Checked = True)  THEN  Edit1.Enabled := False;",
        "IF (Edit1.Enabled = False)  THEN  Label1.Caption := Off;"},
       "Label1", "Caption", "Off"},
      {"earlier rules do not see later effects",
       {"IF (Edit1.Enabled = False)  THEN  Label1.Caption := Off;",
        "IF (CheckBox1.Checked = True)  THEN  Edit1.Enabled := False;"},
       "Label1", "Caption", "Hello"},
      {"a malformed line is skipped and writes nothing half-parsed",
       {"IF (CheckBox1.Checked = True)  THEN  Label1.Caption := Broken",
        "IF (CheckBox1.Checked = True) THEN Label1.Caption := Broken;",
        "IF (CheckBox1.Checked = True)  THEN  Button1.Caption := Fine;"},
       "Label1", "Caption", "Hello"},
      {"a line after a malformed one still applies",
       {"IF (CheckBox1.Checked = True)  THEN  Label1.Caption := Broken",
        "IF (CheckBox1.Checked = True)  THEN  Button1.Caption := Fine;"},
       "Button1", "Caption", "Fine"},
  };
  for (const Case& c : cases) {
    // A new form for every row, as ApplyDialogRules changes the form in place and a shared one
    // would carry effects into the next row.
    FormModel form = Dialog();
    ApplyDialogRules(form, c.rules);
    EXPECT_EQ(Read(form, c.component, c.property), c.expected) << c.what;
  }
}

TEST(DialogRules, ReportsWhatItWroteAndWritesOnlyChanges) {
  FormModel form = Dialog();
  const std::vector<std::string> rules = {
      "IF (CheckBox1.Checked = True)  THEN  Edit1.Enabled := False;",
      "IF (CheckBox1.Checked = True)  THEN  Label1.Caption := Hello;",  // already so
  };
  // The result lists the indexes of the components written to. Both conditions hold, but the label
  // already says "Hello", so only Edit1 is reported.
  EXPECT_EQ(ApplyDialogRules(form, rules), std::vector<size_t>{*form.FindAny("Edit1")});
  // Applying the same rules again to the changed form must settle: the condition still holds, yet
  // Enabled is already False.
  EXPECT_TRUE(ApplyDialogRules(form, rules).empty());  // nothing differs any more
  // An unchanged property is not stored: the label's caption stays as the file had it.
  EXPECT_EQ(form.components[*form.FindAny("Label1")].properties, Dialog().components[*form.FindAny("Label1")].properties);
}

}  // namespace
}  // namespace setup::dialogs
