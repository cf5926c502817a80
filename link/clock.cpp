/*
 * Implements the real clock on std::chrono::steady_clock, which never goes backwards, and sleeps
 * by blocking the calling thread.
 */
#include "link/clock.h"

#include <chrono>
#include <thread>

namespace zq37 {

uint64_t SteadyClock::NowMicros() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

void SteadyClock::SleepMs(uint32_t ms) {
  std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace zq37
