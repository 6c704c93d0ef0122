// The movie header reader on arbitrary bytes: it answers for 25 bytes or more of anything but
// a compressed movie, with sizes that fit the 31-bit fields, and for nothing shorter.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "forms/movie_header.hpp"

using namespace setup::forms;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto frame = MovieFrameSizeOf(bytes);
  const bool compressed = size >= 3 && (bytes.substr(0, 3) == "CWS" || bytes.substr(0, 3) == "ZWS");
  if (frame.has_value() != (size >= kMovieHeaderBytes && !compressed)) std::abort();
  if (frame && (frame->width < 0 || frame->height < 0 || frame->width > 0x7FFFFFFF / 20 ||
                frame->height > 0x7FFFFFFF / 20))
    std::abort();
  return 0;
}
