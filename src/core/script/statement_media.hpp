// The installation data of the current statement's media folder, and of any other media folder
// a command needs present.
#pragma once
#include <string>

namespace setup {

class ScriptRun;

// The current statement's media folder (its entry in the project), "" when it has none.
std::string StatementMediaFolder(const ScriptRun& run);

// With data-location mode 2 and a media folder, asks the media layer to make the folder's
// data present. When it cannot, shows the reason in the stub's error box (owned by the
// non-modal dialog; nothing in a silent run), ends the run with RunEnd::MediaUnavailable and
// returns false. True in every other case.
bool EnsureMediaFolder(ScriptRun& run, const std::string& folder);

// EnsureMediaFolder for the current statement's media folder.
bool EnsureStatementMedia(ScriptRun& run);

}  // namespace setup
