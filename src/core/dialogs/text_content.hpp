// The ready-made contents of text controls that PrepareDialog gives by Tag: the read-me and
// licence texts of a TMemo or TRichEdit (from the support folder, or a hint naming the file
// to add), the default texts of empty edits, and the progress controls' start values.
#pragma once
#include <cstddef>
#include <optional>
#include <string>

#include "dialogs/dialog_pool.hpp"

namespace setup::dialogs {

// The hint lines shown when a content file is missing.
inline constexpr const char* kReadmeMemoHint = "Add a readme.txt file to your project to display it here.";
inline constexpr const char* kLicenseMemoHint = "Add a license.txt file to your project to display it here.";
inline constexpr const char* kReadmeRichHint = "Add a readme.rtf or readme.txt file to your project to display it here.";
inline constexpr const char* kLicenseRichHint =
    "Add a license.rtf or license.txt file to your project to display it here.";

// What a read-me or licence control shows: plain lines (CR LF separated) or formatted text.
struct DocumentText {
  std::string lines;
  std::string rich_text;  // RTF source; "" for plain lines
};

// The document for a TMemo (rich = false) or a TRichEdit (rich = true) with Tag 1 (read-me)
// or Tag 2 (licence), from the files in `support_folder` (with a trailing backslash): the
// first of the candidate files that exists, else the hint line. nullopt for other Tags.
std::optional<DocumentText> LoadDocument(FileSystem& files, const std::string& support_folder, int tag, bool rich);

// The default text of an empty TEdit (backslash pairs collapsed, a leading pair kept) or
// TMaskEdit (not collapsed) with Tags 1 to 4, expanded; "" for other Tags.
std::string EditDefault(const VariableStore& variables, int tag, bool mask_edit);

class TextContent : public DialogContent {
 public:
  void PrepareComponent(DialogPool& pool, PoolDialog& dialog, size_t component) override;
};

}  // namespace setup::dialogs
