#include "dialogs/text_content.hpp"

#include "base/int_text.hpp"
#include "base/path_text.hpp"
#include "base/text.hpp"
#include "dialogs/component_props.hpp"
#include "support/file_utils.hpp"

namespace setup::dialogs {

namespace {

// A text file's lines, as a memo loads them: CR LF, LF or a lone CR end a line.
std::string FileLines(const std::string& contents) {
  std::string lines;
  for (const std::string& line : SplitLines(contents)) lines += line + "\r\n";
  return lines;
}

}  // namespace

std::optional<DocumentText> LoadDocument(FileSystem& files, const std::string& support_folder, int tag, bool rich) {
  if (tag != 1 && tag != 2) return std::nullopt;
  const std::string base = IncludeTrailingBackslash(support_folder) + (tag == 1 ? "readme" : "license");
  std::string contents;
  // Formatted text is tried only for a rich edit. A candidate that exists but cannot be read falls
  // through to the next one, and in the end to the hint.
  if (rich && FileExists(files, base + ".rtf") && files.ReadFile(base + ".rtf", contents)) return DocumentText{"", contents};
  if (FileExists(files, base + ".txt") && files.ReadFile(base + ".txt", contents)) return DocumentText{FileLines(contents), ""};
  const char* hint = rich ? (tag == 1 ? kReadmeRichHint : kLicenseRichHint) : (tag == 1 ? kReadmeMemoHint : kLicenseMemoHint);
  return DocumentText{std::string(hint) + "\r\n", ""};
}

std::string EditDefault(const VariableStore& variables, int tag, bool mask_edit) {
  static const char* const kDefaults[] = {"$STARTMENU$", "$TARGETDIR$", "$USER$", "$COMPANY$"};
  // Guards the index below: Tag 2 reads entry 1, $TARGETDIR$.
  if (tag < 1 || tag > 4) return "";
  const std::string text = variables.ExpandText(kDefaults[tag - 1]);
  return mask_edit ? text : CollapseBackslashPairs(text);
}

void TextContent::PrepareComponent(DialogPool& pool, PoolDialog& dialog, size_t i) {
  if (i == 0) return;
  FormModel& form = dialog.form;
  FormComponent& c = form.components[i];
  const int tag = TagOf(form, i);
  VariableStore& vars = pool.Variables();

  if (c.Is(ControlClass::Memo) || c.Is(ControlClass::RichEdit)) {
    const bool rich = c.Is(ControlClass::RichEdit);
    if (std::optional<DocumentText> doc = LoadDocument(pool.Files(), pool.SupportFolder(), tag, rich)) {
      (void)form.SetPropertyText(i, "Lines", doc->lines);
      if (rich) c.state.rich_text = doc->rich_text;
    }
  } else if (c.Is(ControlClass::Edit) || c.Is(ControlClass::MaskEdit)) {
    // Runs after the bound value was applied: only a still empty edit takes its default.
    if (Prop(form, i, "Text").empty() && tag >= 1 && tag <= 4)
      (void)form.SetPropertyText(i, "Text", EditDefault(vars, tag, c.Is(ControlClass::MaskEdit)));
  } else if (c.Is(ControlClass::StaticText) && tag == 1) {
    (void)form.SetPropertyText(i, "Caption", vars.ResolveVariableText("$PROGRESSTEXT$"));
  } else if (c.Is(ControlClass::ProgressBar) && tag == 1) {
    const std::string value = vars.ResolveVariableText("$PROGRESS$");
    if (!value.empty()) (void)form.SetPropertyText(i, "Position", std::to_string(TextToInt(value)));
  }
}

}  // namespace setup::dialogs
