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

}  // namespace setup
