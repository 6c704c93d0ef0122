// How a script run ended; the stub's exit code follows from it.
#pragma once

namespace setup {

enum class RunEnd {
  Completed,         // the last statement ran
  Terminated,        // "Terminate Install"
  RestartRequested,  // "Reboot Computer" or "Reboot and Resume"
  RuntimeError,      // a statement or the start-up failed; reported unless silent
  ValidationFault,   // the validator found a fault; nothing ran
  PackageMissing,    // the package path is empty or names no file; nothing ran
  MediaUnavailable,  // a statement's installation data could not be made available
};

// Whether a run that ended so counts as a success for the exit code.
inline bool EndedWell(RunEnd end) {
  return end == RunEnd::Completed || end == RunEnd::Terminated || end == RunEnd::RestartRequested;
}

// What the last "Apply Changes" of a run came to.
enum class ApplyOutcome {
  None,            // no Apply Changes ran
  Failed,          // outcome -1
  Cancelled,       // outcome 0, or the user gave no sources
  Succeeded,       // outcome 1
  RestartNeeded,   // outcome 2
};

// A run's end together with its last Apply Changes; converts from a plain RunEnd (no Apply
// Changes ran).
struct ScriptEnd {
  ScriptEnd(RunEnd end = RunEnd::Completed, ApplyOutcome last_apply = ApplyOutcome::None)
      : end(end), last_apply(last_apply) {}
  RunEnd end;
  ApplyOutcome last_apply;
};

constexpr int kExitSuccess = 0;
constexpr int kExitCancelled = 1602;       // ERROR_INSTALL_USEREXIT
constexpr int kExitFailure = 1603;         // ERROR_INSTALL_FAILURE
constexpr int kExitRestartNeeded = 3010;   // ERROR_SUCCESS_REBOOT_REQUIRED

// The stub's exit code for a run that started its script: 1603 for a run that did not end
// well; otherwise by the last Apply Changes: 1602 cancelled, 1603 failed, 3010 succeeded but
// needs a restart that the run did not ask for itself, 0 in every other case.
inline int ExitCodeOf(const ScriptEnd& end) {
  if (!EndedWell(end.end)) return kExitFailure;
  switch (end.last_apply) {
    case ApplyOutcome::Cancelled: return kExitCancelled;
    case ApplyOutcome::Failed: return kExitFailure;
    case ApplyOutcome::RestartNeeded: return end.end == RunEnd::RestartRequested ? kExitSuccess : kExitRestartNeeded;
    default: return kExitSuccess;
  }
}

}  // namespace setup
