// The project file reader and the parameter lookup on arbitrary text.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string_view>

#include "project/setup_project.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  setup::SetupProject project;
  setup::ParseSetupProject(std::string_view(reinterpret_cast<const char*>(data), size), project);
  // Statement numbers start at 1 and stop at 64, so a long project costs at most 256 lookups. A
  // RangeError is an accepted answer; any other exception escapes and ends the run as a finding.
  for (size_t n = 1; n <= project.StatementCount() && n <= 64; ++n) {
    for (long long k = 1; k <= 4; ++k) {
      try {
        (void)setup::GetStatementParam(project, project.IdOf(n), k);
      } catch (const setup::RangeError&) {
      }
    }
  }
  (void)setup::FormatSetupProject(project);
  return 0;
}
