// The buttons family (buttons_win.cpp): push, glyph and speed buttons, check boxes and radio
// buttons.
#pragma once
#include "form_view/control_adapter_win.hpp"

namespace setup {

// Whether a button is the form's Default or Cancel one: as stored, else what a glyph
// button's Kind implies (OK and Yes take Enter, Cancel and No take Esc).
bool ButtonRole(const FormProperties& p, size_t i, const char* property);

extern const ControlAdapter kButtons;

}  // namespace setup
