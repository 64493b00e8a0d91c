/*
 * Reads a monotonic millisecond count from std::chrono::steady_clock, and sleeps the calling
 * thread for whole milliseconds.
 */
#include "platform/os/clock.h"

#include <chrono>
#include <thread>

namespace os {

int64_t SteadyMillis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SleepMillis(int64_t ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace os
