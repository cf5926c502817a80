// Time as the link sees it: a millisecond clock and sleeps.
//
// The real clock is steady_clock; tests run the whole link on a virtual clock
// so that a wait of 98 x 1000 polls costs microseconds of real time.
#pragma once

#include <cstdint>

namespace zq37 {

class Clock {
 public:
  virtual ~Clock() = default;
  // Monotonic time in microseconds since an arbitrary start.
  virtual uint64_t NowMicros() = 0;
  // Block the thread for ms milliseconds (no message pumping).
  virtual void SleepMs(uint32_t ms) = 0;
  uint64_t NowMs() { return NowMicros() / 1000; }
};

class SteadyClock final : public Clock {
 public:
  uint64_t NowMicros() override;
  void SleepMs(uint32_t ms) override;
};

// Time moves only when someone advances it: a sleep, or a simulated read.
class VirtualClock final : public Clock {
 public:
  uint64_t NowMicros() override { return now_; }
  void SleepMs(uint32_t ms) override { now_ += uint64_t{ms} * 1000; }
  void AdvanceMicros(uint64_t us) { now_ += us; }
  void AdvanceTo(uint64_t us) {
    if (us > now_) now_ = us;
  }

 private:
  uint64_t now_ = 0;
};

}  // namespace zq37
