// The text family (edits_win.cpp): labels, static texts, edits, masked edits, memos and rich
// edits.
#pragma once
#include "form_view/control_adapter_win.hpp"

namespace setup {

extern const ControlAdapter kTexts;

}  // namespace setup
