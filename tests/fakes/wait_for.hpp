// Polling for tests that hold a worker thread until the main thread has done something.
#pragma once
#include <chrono>
#include <thread>

namespace setup::testing {

// Waits until `done` holds, at most five seconds; answers whether it holds.
template <typename Done>
bool WaitFor(Done done) {
  for (int i = 0; i < 5000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return done();
}

}  // namespace setup::testing
