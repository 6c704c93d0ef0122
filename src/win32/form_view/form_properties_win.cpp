// The form's properties read as text, numbers and colours, and a window's text
// (form_properties_win.hpp).
#include "form_view/form_properties_win.hpp"

#include "forms/property_text.hpp"

namespace setup {

std::string FormProperties::Text(size_t i, const char* property) const {
  // A failed read is cleared, so callers cannot tell an unreadable property from an empty one.
  forms::PropertyResult r = model.GetPropertyText(i, property);
  if (!r.ok) r.text.clear();
  return std::move(r.text);
}

int FormProperties::Int(size_t i, const char* property, int fallback) const {
  const std::string t = Text(i, property);
  if (t.empty()) return fallback;
  try {
    // Text without a leading number and values beyond int both throw here and end in the fallback.
    return std::stoi(t);
  } catch (...) {
    return fallback;
  }
}

bool FormProperties::Bool(size_t i, const char* property) const { return Text(i, property) == "True"; }

bool FormProperties::Has(size_t i, const char* property) const {
  return model.components[i].Stored(property) != nullptr;
}

// MulDiv rounds to the nearest pixel: 13 at 120 DPI over 96 is 16.25 and gives 16.
int FormProperties::Scale(int n) const { return MulDiv(n, dpi, design_dpi); }

COLORREF FormProperties::Color(size_t i, const char* property, COLORREF fallback) const {
  const std::string t = Text(i, property);
  if (auto c = forms::TextToColor(t)) {
    // Any bit set in the high byte makes the low byte a system colour index: 0x8000000F asks for
    // index 15.
    if (static_cast<uint32_t>(*c) & 0xFF000000u) return GetSysColor(*c & 0xFF);  // a system colour
    return static_cast<COLORREF>(*c) & 0xFFFFFF;
  }
  return fallback;
}

}  // namespace setup
