// The one waiting step of every loop that waits for a worker or a dialog.
#pragma once
#include "platform/ui.hpp"

namespace setup {

// Not silent: process one window message, waiting for one when none is pending (a worker
// that finishes posts a null message so that this wait ends). Silent with a worker: wait
// until the worker has ended. Silent without a worker: return at once.
void PumpMessages(Ui& ui, bool silent, Waitable* worker);

}  // namespace setup
