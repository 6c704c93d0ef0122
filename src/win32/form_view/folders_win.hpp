// The folders family (folders_win.cpp): file and directory lists, drive and filter combo
// boxes, and the shell's folder combo box, tree and list.
#pragma once
#include "form_view/control_adapter_win.hpp"

namespace setup {

// Fills a folder control with what c.folder holds (and c.mask, for a file list).
void FillFolder(FormSite& site, FormControl& c);
// A shell list's selected item's path, "" when none.
std::string SelectedPath(const FormControl& c);
// Moves a folder control to `folder`, and the controls linked to it with it; false when it
// is no folder control or the folder does not exist.
bool ShowFolder(FormSite& site, FormControl& c, const std::string& folder);

extern const ControlAdapter kFolders;

}  // namespace setup
