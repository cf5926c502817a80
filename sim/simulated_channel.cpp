#include "sim/simulated_channel.h"

namespace zq37::sim {

namespace {
// A real read call gives up after about this long when fewer bytes came.
constexpr uint64_t kReadWindowUs = 1000;
}  // namespace

int SimulatedChannel::Read(uint8_t* buffer, size_t max) {
  if (watch_.Vanished()) {
    clock_.AdvanceMicros(kReadWindowUs);
    return -1;
  }
  const uint64_t deadline = clock_.NowMicros() + kReadWindowUs;
  size_t got = watch_.HostRead(buffer, max, clock_.NowMicros());
  while (got < max) {
    const std::optional<uint64_t> due = watch_.NextByteTimeUs();
    if (!due || *due > deadline) {
      clock_.AdvanceTo(deadline);
      got += watch_.HostRead(buffer + got, max - got, deadline);
      break;
    }
    clock_.AdvanceTo(*due);
    const size_t more = watch_.HostRead(buffer + got, max - got, clock_.NowMicros());
    if (more == 0) {
      // A byte said to be due that cannot be read: never spin on it.
      clock_.AdvanceTo(deadline);
      break;
    }
    got += more;
  }
  return static_cast<int>(got);
}

int SimulatedChannel::Write(const uint8_t* data, size_t n) {
  if (watch_.Vanished()) return 0;
  watch_.HostWrite(data, n, clock_.NowMicros());
  return static_cast<int>(n);
}

void SimulatedChannel::PurgeReceive() {
  uint8_t scratch[256];
  while (watch_.HostRead(scratch, sizeof scratch, clock_.NowMicros()) == sizeof scratch) {
  }
}

ChannelOpener SimulatedChannelOpener(WatchModel& watch, VirtualClock& clock) {
  return [&watch, &clock](const std::string&, const std::string&,
                          std::string*) -> std::unique_ptr<SerialChannel> {
    return std::make_unique<SimulatedChannel>(watch, clock);
  };
}

}  // namespace zq37::sim
