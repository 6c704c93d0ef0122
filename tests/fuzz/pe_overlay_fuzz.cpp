// The overlay finder on arbitrary bytes: never reads outside them, and the range it returns
// lies inside the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "project/pe_overlay.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setup::MemoryByteSource source(std::string_view(reinterpret_cast<const char*>(data), size));
  const setup::OverlayRange r = setup::FindOverlay(source);
  if (r.begin > size || r.end > size) std::abort();
  return 0;
}
