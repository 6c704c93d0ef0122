// The folders family (folders_win.cpp): file and directory lists, drive and filter combo
// boxes, and the shell's folder combo box, tree and list.
#pragma once
#include "form_view/control_adapter_win.hpp"

namespace setup {

// A shell list's selected item's path, "" when none.
std::string SelectedPath(const FormControl& c);

extern const ControlAdapter kFolders;

}  // namespace setup
