// The form view's fonts, colours and layout (layout_win.cpp): the font and background of a
// component as its published properties describe them, and the placing of every control
// inside its parent, aligned ones first.
#pragma once
#include "form_view/control_adapter_win.hpp"

namespace setup {

// The font a component's Font properties describe, shared between components with the same
// description (the cache keeps it for the rest of the run).
HFONT FontOf(const FormProperties& p, size_t i);
// Whether a control of that class shows text in a font of its own.
bool HasFont(forms::ControlClass k);
// The background colour a component shows: its own Color, or its parent's for controls
// that have none.
COLORREF BackColor(const FormProperties& p, size_t i);
// Places the children of component `parent` inside the client rectangle `client`, and theirs
// inside them.
void LayoutChildren(FormSite& site, size_t parent, RECT client);

}  // namespace setup
