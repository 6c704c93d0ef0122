// TextToInt on arbitrary input, and on every 32-bit value written in each accepted form.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "base/int_text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto value = setup::TryTextToInt(text);
  // A trailing blank, or any text without a digit, never converts.
  if (value && (text.empty() || text.back() == ' ')) std::abort();

  if (size >= 4) {
    uint32_t bits;
    std::memcpy(&bits, data, 4);
    const int32_t v = static_cast<int32_t>(bits);
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%d", v);
    if (setup::TryTextToInt(buffer) != v) std::abort();
    std::snprintf(buffer, sizeof buffer, "  +%d", v < 0 ? 0 : v);
    if (setup::TryTextToInt(buffer) != (v < 0 ? 0 : v)) std::abort();
    std::snprintf(buffer, sizeof buffer, "$%X", bits);
    if (setup::TryTextToInt(buffer) != v) std::abort();
    std::snprintf(buffer, sizeof buffer, "-0x%x", bits);
    if (setup::TryTextToInt(buffer) != static_cast<int32_t>(0u - bits)) std::abort();
    std::snprintf(buffer, sizeof buffer, "%d ", v);
    if (setup::TryTextToInt(buffer)) std::abort();
  }
  return 0;
}
