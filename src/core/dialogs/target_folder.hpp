// The folder arithmetic of the dialogs' target-folder controls: the target anchor that folder
// controls start from, the snapshot of TARGETDIR taken whenever a dialog is shown, and the
// folder that the target-folder edits get when the user picks another folder.
#pragma once
#include <string>
#include <string_view>

#include "platform/file_system.hpp"
#include "script/variable_store.hpp"

namespace setup::dialogs {

// The deepest existing folder of `path`: while the text is not an existing folder it becomes
// its parent with a trailing backslash; the walk stops at a root or at "" (a parent equal to
// the text itself). A path that exists comes back unchanged.
std::string DeepestExistingFolder(FileSystem& fs, std::string path);

// The target anchor: TARGETDIR's expanded value (doubled backslashes collapsed), walked up to
// its deepest existing folder; "" when TARGETDIR is undefined or empty.
std::string TargetAnchor(FileSystem& fs, const VariableStore& variables);

// TARGETDIR as a dialog showed it: `target` its expanded path ("" when undefined) and
// `remainder` the part of it below its deepest existing folder ("" when it all exists or
// nothing of it does), e.g. "Vendor\App" of "C:\Program Files\Vendor\App" where only
// "C:\Program Files" exists.
struct TargetSnapshot {
  std::string target;
  std::string remainder;
};
TargetSnapshot TakeTargetSnapshot(FileSystem& fs, const VariableStore& variables);

// The text the target-folder edits get when the user picks `chosen`: "" for an empty choice;
// the snapshot itself when it begins with the choice (ignoring letter case); otherwise the
// choice with a trailing backslash and the snapshot's remainder. Without a snapshot the
// choice itself is the starting point, so it stays as chosen.
std::string BrowsedTargetFolder(const TargetSnapshot& snapshot, std::string_view chosen);

}  // namespace setup::dialogs
