// A serial channel that plays a script of bytes, each chunk due at a given
// virtual time, and records every read call and every write. Reads take
// virtual time like a real port: they return when the asked bytes are there,
// otherwise after 1 ms.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "link/clock.h"
#include "link/platform.h"
#include "link/serial_channel.h"

namespace zq37::test {

struct ScriptState {
  std::deque<std::pair<uint64_t, uint8_t>> pending;  // (due time in us, byte)
  std::vector<size_t> readSizes;                     // max asked by each read call
  std::vector<uint8_t> written;
  std::vector<size_t> writeSizes;
  bool refuseWrites = false;
  int purges = 0;
  // A purge drops the bytes that have arrived by then, as a real port's
  // driver does; off, the script plays on whatever is purged.
  bool purgeDropsArrived = false;
  // How long a read that gets too little takes: the usual millisecond, or
  // more, as a system whose timer is coarse makes it.
  uint64_t readMicros = 1000;
};

class ScriptedChannel final : public SerialChannel {
 public:
  ScriptedChannel(std::shared_ptr<ScriptState> state, VirtualClock& clock)
      : state_(std::move(state)), clock_(clock) {}

  int Read(uint8_t* buffer, size_t max) override {
    state_->readSizes.push_back(max);
    const uint64_t deadline = clock_.NowMicros() + state_->readMicros;
    size_t got = 0;
    auto& q = state_->pending;
    while (got < max && !q.empty() && q.front().first <= deadline) {
      clock_.AdvanceTo(q.front().first);
      buffer[got++] = q.front().second;
      q.pop_front();
    }
    if (got < max) clock_.AdvanceTo(deadline);
    return static_cast<int>(got);
  }
  int Write(const uint8_t* data, size_t n) override {
    state_->writeSizes.push_back(n);
    if (state_->refuseWrites) return 0;
    state_->written.insert(state_->written.end(), data, data + n);
    return static_cast<int>(n);
  }
  void PurgeReceive() override {
    ++state_->purges;
    if (!state_->purgeDropsArrived) return;
    auto& q = state_->pending;
    while (!q.empty() && q.front().first <= clock_.NowMicros()) q.pop_front();
  }

 private:
  std::shared_ptr<ScriptState> state_;
  VirtualClock& clock_;
};

// Queues bytes that arrive together at atUs on the virtual clock.
inline void Arrive(ScriptState& s, uint64_t atUs, const std::vector<uint8_t>& bytes) {
  for (uint8_t b : bytes) s.pending.emplace_back(atUs, b);
}

}  // namespace zq37::test
