// GDI fonts made once per description and shared by every window that asks for the same one
// (the form view's controls, the HTML viewer's pages); the cache owns them.
#pragma once
#include <windows.h>

#include <utility>
#include <vector>

namespace setup {

class FontCache {
 public:
  FontCache() = default;
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;
  ~FontCache();

  // The font `lf` describes, made on first use; null when the system cannot make it (asked
  // again next time).
  HFONT Get(const LOGFONTA& lf);

 private:
  std::vector<std::pair<LOGFONTA, HFONT>> fonts_;
};

}  // namespace setup
