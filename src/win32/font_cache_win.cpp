#include "font_cache_win.hpp"

#include <cstddef>
#include <cstring>

namespace setup {

namespace {

// Two descriptions name the same font: every field before the face name, and the face name
// up to its end.
bool SameFont(const LOGFONTA& a, const LOGFONTA& b) {
  return std::memcmp(&a, &b, offsetof(LOGFONTA, lfFaceName)) == 0 &&
         std::strncmp(a.lfFaceName, b.lfFaceName, LF_FACESIZE) == 0;
}

}  // namespace

FontCache::~FontCache() {
  for (auto& [lf, font] : fonts_) DeleteObject(font);
}

HFONT FontCache::Get(const LOGFONTA& lf) {
  for (auto& [known, font] : fonts_)
    if (SameFont(known, lf)) return font;
  HFONT font = CreateFontIndirectA(&lf);
  if (font) fonts_.emplace_back(lf, font);
  return font;
}

}  // namespace setup
