// The lists family (lists_win.cpp): list boxes, check list boxes and combo boxes, and the
// items of any list-like or combo-like window.
#pragma once
#include "form_view/control_adapter_win.hpp"

namespace setup {

// The style bits every list box of a form has.
constexpr DWORD kListBoxStyle = LBS_NOTIFY | WS_VSCROLL | LBS_NOINTEGRALHEIGHT;

// The items of a list box or combo box: replacing them, all of them, one of them.
void SetItems(FormControl& c, const std::vector<std::string>& items);
std::vector<std::string> GetItems(const FormControl& c);
std::string ItemText(const FormControl& c, int item);

extern const ControlAdapter kLists;

}  // namespace setup
