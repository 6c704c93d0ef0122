// The component-state file of an earlier installation on arbitrary input: reading never fails
// or hangs, and what is read is written and read back unchanged (whole when the file held its
// three values; the names and states in every case).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "support/maintenance_files.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  const setup::ComponentStateFile read = setup::ParseComponentStateFile(text);
  const setup::ComponentStateFile again = setup::ParseComponentStateFile(setup::FormatComponentStateFile(read));
  if (again.names != read.names || again.states != read.states) std::abort();
  if (read.values.size() == 3 && !(again == read)) std::abort();
  return 0;
}
