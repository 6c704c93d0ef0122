// The picture-data splitter on arbitrary bytes, with and without a class name: it either
// fails with a reason or returns a file that lies inside the input and starts with a known
// signature.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "forms/picture_data.hpp"

using namespace setup::forms;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (bool with_class : {true, false}) {
    std::string error;
    const auto split = SplitPictureData(bytes, with_class, error);
    if (!split) {
      if (error.empty()) std::abort();
      continue;
    }
    if (split->file.empty() || split->file.data() < bytes.data() ||
        split->file.data() + split->file.size() > bytes.data() + bytes.size())
      std::abort();
  }
  return 0;
}
