// The 7z container (headers, packed headers, folders, names) through the whole extraction.
#include "orv_fuzz_common.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  orv::MemorySource source(data, size);
  orv::fuzz::NullTarget target;
  std::string error;
  orv::Extract(source, target, &error, orv::fuzz::FuzzLimits());
  return 0;
}
