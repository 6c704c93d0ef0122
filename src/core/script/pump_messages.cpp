/*
 * Waits through the message queue, or directly on a silent run's worker.
 */
#include "script/pump_messages.hpp"

namespace setup {

void PumpMessages(Ui& ui, bool silent, Waitable* worker) {
  if (!silent) {
    ui.ProcessOneMessage();
  } else if (worker) {
    worker->Wait();
  }
}

}  // namespace setup
