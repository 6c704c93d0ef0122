// What became of each statement for the installer: a statement that changes no system state
// (or is disabled) is skipped; a system change is not reached until its statement runs.
#pragma once
#include <cstdint>
#include <vector>

namespace setup {

enum class ChangeState : uint8_t { kSkip, kNotReached, kReached };

// One per statement, in statement order.
using ChangeStates = std::vector<ChangeState>;

// The texts the installer hand-over uses: "SKIP", "FALSE", "TRUE".
inline const char* ChangeStateText(ChangeState state) {
  switch (state) {
    case ChangeState::kSkip: return "SKIP";
    case ChangeState::kNotReached: return "FALSE";
    case ChangeState::kReached: return "TRUE";
  }
  return "SKIP";
}

}  // namespace setup
