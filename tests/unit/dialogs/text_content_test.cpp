// Read-me and licence texts, the default texts of empty edits and the progress controls'
// start values that PrepareDialog gives by Tag.
#include <gtest/gtest.h>

#include <functional>

#include "base/int_text.hpp"
#include "content_harness.hpp"

namespace setup::testing {
namespace {

// The Tag picks the text, 1 for the read-me and 2 for the licence; the class picks the files. A
// memo looks for the .txt alone, a rich edit for the .rtf and then the .txt. The other text's file
// is no substitute: a read-me memo with just license.txt shows the hint.
TEST(TextContent, ReadmeAndLicenceFilesOrTheirHints) {
  struct Case {
    const char* what;
    const char* component;  // class and Tag
    std::vector<std::pair<std::string, std::string>> files;  // name in the support folder, contents
    const char* lines;
    // Formatted text is kept here as raw markup, and Lines is then empty. In each row exactly one
    // of the two is filled.
    const char* rich;
  };
  const Case cases[] = {
      {"memo: readme.txt, its line ends as a memo reads them", "TMemo\n Tag = 1",
       {{"readme.txt", "Read me\nfirst\r\nplease"}}, "Read me\r\nfirst\r\nplease\r\n", ""},
      {"memo: no readme.txt", "TMemo\n Tag = 1", {{"license.txt", "L"}},
       "Add a readme.txt file to your project to display it here.\r\n", ""},
      {"memo: license.txt", "TMemo\n Tag = 2", {{"license.txt", "Terms"}, {"readme.txt", "R"}}, "Terms\r\n", ""},
      {"memo: a memo does not read the formatted file", "TMemo\n Tag = 2", {{"license.rtf", "{\\rtf1 T}"}},
       "Add a license.txt file to your project to display it here.\r\n", ""},
      {"memo with another Tag keeps its lines", "TMemo\n Tag = 3", {{"readme.txt", "R"}}, "designed\r\n", ""},
      {"rich edit: the formatted file first", "TRichEdit\n Tag = 1",
       {{"readme.rtf", "{\\rtf1 {\\b Bold} text}"}, {"readme.txt", "plain"}}, "", "{\\rtf1 {\\b Bold} text}"},
      {"rich edit: only readme.txt", "TRichEdit\n Tag = 1", {{"readme.txt", "plain"}}, "plain\r\n", ""},
      {"rich edit: neither", "TRichEdit\n Tag = 1", {},
       "Add a readme.rtf or readme.txt file to your project to display it here.\r\n", ""},
      {"rich edit: license.rtf", "TRichEdit\n Tag = 2", {{"license.rtf", "{\\rtf1 L}"}, {"readme.rtf", "{\\rtf1 R}"}},
       "", "{\\rtf1 L}"},
      {"rich edit: only license.txt", "TRichEdit\n Tag = 2", {{"license.txt", "Terms"}}, "Terms\r\n", ""},
      {"rich edit: no licence", "TRichEdit\n Tag = 2", {{"readme.txt", "R"}},
       "Add a license.rtf or license.txt file to your project to display it here.\r\n", ""},
  };
  for (const Case& c : cases) {
    // A new harness for each row, so that a file made for one row cannot hide a missing file in
    // the next.
    ContentHarness h;
    for (const auto& [name, contents] : c.files) h.files.MakeFile(std::string(kSupport) + name, contents);
    // Every form carries a designed line, so a row shows whether that line was replaced or, with
    // Tag 3, kept.
    h.Load(std::string("object Doc: ") + c.component + "\n Lines.Strings = ('designed')\nend\n");
    h.pool.PrepareDialog("0");
    // Each line ends in CR LF when read back, the last one too: "Terms" without a line end comes
    // out as "Terms\r\n", and a lone "\n" is widened.
    EXPECT_EQ(h.Prop("Doc", "Lines"), c.lines) << c.what;
    EXPECT_EQ(h.State("Doc").rich_text, c.rich) << c.what;
    // The forms do not set ReadOnly, and the row with Tag 3 is checked as well, so the property
    // does not depend on the Tag.
    EXPECT_EQ(h.Prop("Doc", "ReadOnly"), "True") << c.what;
  }
}

TEST(TextContent, AFolderNamedLikeTheFileShowsTheHint) {
  ContentHarness h;
  // Both names are taken by folders. With only the first one taken, the result would not show that
  // the fallback also asks for a real file.
  h.files.CreateFolder(std::string(kSupport) + "readme.rtf");
  h.files.CreateFolder(std::string(kSupport) + "readme.txt");
  h.Load("object Doc: TRichEdit\n Tag = 1\nend\n");
  h.pool.PrepareDialog("0");
  EXPECT_EQ(h.Prop("Doc", "Lines"), "Add a readme.rtf or readme.txt file to your project to display it here.\r\n");
  EXPECT_EQ(h.State("Doc").rich_text, "");
}

// The order of precedence is a designed text, then the value of the variable named in Hint, then
// the default for the Tag. An empty value at one step passes on to the next.
TEST(TextContent, EmptyEditsTakeTheirTagDefault) {
  struct Case {
    const char* what;
    const char* component;
    std::vector<std::pair<std::string, std::string>> vars;
    const char* text;
  };
  const Case cases[] = {
      {"Tag 1: the Start menu folder", "TEdit\n Tag = 1", {{"STARTMENU", "Demo"}}, "Demo"},
      {"Tag 2: the target folder, backslash pairs collapsed", "TEdit\n Tag = 2",
       {{"TARGETDIR", "C:\\\\Program Files\\\\Demo"}}, "C:\\Program Files\\Demo"},
      {"Tag 2: a network path keeps its leading pair", "TEdit\n Tag = 2", {{"TARGETDIR", "\\\\srv\\\\share\\\\Demo"}},
       "\\\\srv\\share\\Demo"},
      {"Tag 2 of a mask edit: not collapsed", "TMaskEdit\n Tag = 2", {{"TARGETDIR", "C:\\\\Demo"}}, "C:\\\\Demo"},
      {"Tag 3 without a USER variable stays as written", "TEdit\n Tag = 3", {}, "$USER$"},
      {"Tag 3", "TMaskEdit\n Tag = 3", {{"USER", "Ada"}}, "Ada"},
      {"Tag 4: the publisher", "TEdit\n Tag = 4", {{"COMPANY", "Vendor"}}, "Vendor"},
      {"other Tags: no default", "TEdit\n Tag = 5", {{"TARGETDIR", "C:\\Demo"}}, ""},
      {"a designed text stays, unexpanded", "TEdit\n Tag = 2\n Text = '$TARGETDIR$ x'", {{"TARGETDIR", "C:\\Demo"}},
       "$TARGETDIR$ x"},
      {"a bound value wins over the default", "TEdit\n Tag = 2\n Hint = 'FOLDER'",
       {{"FOLDER", "D:\\Other"}, {"TARGETDIR", "C:\\Demo"}}, "D:\\Other"},
      {"a bound but empty variable: the default", "TEdit\n Tag = 2\n Hint = 'FOLDER'",
       {{"FOLDER", ""}, {"TARGETDIR", "C:\\Demo"}}, "C:\\Demo"},
  };
  for (const Case& c : cases) {
    ContentHarness h;
    // The variables must be there before PrepareDialog, which is when the edits take their text.
    for (const auto& [name, value] : c.vars) h.vars.Define(name, value);
    h.Load(std::string("object E: ") + c.component + "\nend\n");
    h.pool.PrepareDialog("0");
    EXPECT_EQ(h.Prop("E", "Text"), c.text) << c.what;
  }
}

TEST(TextContent, ProgressControlsStartFromTheirVariables) {
  ContentHarness h;
  h.Load(
      "object Status: TStaticText\n Tag = 1\n Caption = 'designed'\nend\n"
      "object Other: TStaticText\n Caption = '$PROGRESSTEXT$ too'\nend\n"
      "object Bar: TProgressBar\n Tag = 1\n Position = 5\nend\n"
      "object Bar2: TProgressBar\n Position = 5\nend\n");
  h.pool.PrepareDialog("0");
  // The two controls differ while nothing is defined: the caption is emptied although one was
  // designed, but the bar stays at its designed 5.
  EXPECT_EQ(h.Prop("Status", "Caption"), "") << "no progress text yet";
  EXPECT_EQ(h.Prop("Bar", "Position"), "5") << "an empty PROGRESS keeps the position";

  // The text holds a placeholder whose variable is defined only afterwards, so it has to be
  // resolved when the dialog is prepared.
  h.vars.Define("PROGRESSTEXT", "Copying $TITLE$");
  h.vars.Define("TITLE", "Demo");
  h.vars.Define("PROGRESS", "42");
  // Preparing the same dialog again must start from the designed captions. If the first result had
  // taken their place, Other would have no placeholder left to fill.
  h.pool.PrepareDialog("0");
  EXPECT_EQ(h.Prop("Status", "Caption"), "Copying Demo");
  EXPECT_EQ(h.Prop("Other", "Caption"), "Copying Demo too");
  EXPECT_EQ(h.Prop("Bar", "Position"), "42");
  EXPECT_EQ(h.Prop("Bar2", "Position"), "5");

  // A value that is not a number is an error, unlike a missing one, which leaves the position
  // alone.
  h.vars.Define("PROGRESS", "half");
  EXPECT_THROW(h.pool.PrepareDialog("0"), ConversionError);
}

}  // namespace
}  // namespace setup::testing
