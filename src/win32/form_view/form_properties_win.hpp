// What the form view and its control families read (form_view_win.cpp and form_view/): the
// form's published texts, numbers and colours, design pixels scaled to the screen's, and a
// window's text.
#pragma once
#include <windows.h>

#include <string>

#include "forms/form_model.hpp"
#include "window_text_win.hpp"

namespace setup {

// On x86 the readers take their arguments in registers: they are called from hundreds of
// places, and the stack convention would make the stub larger than when they were local to
// the view. (x64 passes arguments in registers anyway.)
#if defined(__i386__)
#define SETUP_FORM_CALL __attribute__((regparm(3)))
#else
#define SETUP_FORM_CALL
#endif

// Texts are "" when unreadable; numbers and colours fall back when unset or malformed. The
// view sets the screen's DPI and the form's PixelsPerInch when it creates the window.
struct FormProperties {
  const forms::FormModel& model;
  int dpi = 96, design_dpi = 96;

  SETUP_FORM_CALL std::string Text(size_t i, const char* property) const;
  SETUP_FORM_CALL int Int(size_t i, const char* property, int fallback = 0) const;
  SETUP_FORM_CALL bool Bool(size_t i, const char* property) const;  // "True"
  SETUP_FORM_CALL bool Has(size_t i, const char* property) const;   // stored in the form
  SETUP_FORM_CALL int Scale(int n) const;  // design pixels to screen pixels
  SETUP_FORM_CALL COLORREF Color(size_t i, const char* property, COLORREF fallback) const;
};

}  // namespace setup
