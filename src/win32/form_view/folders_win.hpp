// The folders family (folders_win.cpp): file and directory lists, drive and filter combo
// boxes, and the shell's folder combo box, tree and list.
#pragma once
#include "form_view/control_adapter_win.hpp"

namespace setup {

// A file list's selected file (its full path) and a shell list's selected item's path, ""
// when none.
std::string SelectedFile(const FormControl& c);
std::string SelectedPath(const FormControl& c);

extern const ControlAdapter kFolders;

}  // namespace setup
