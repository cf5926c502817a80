// Joins the link layer to the simulated watch on a virtual clock: a read
// takes the virtual time a real port would (up to 1 ms, less when the asked
// bytes are due sooner), so waits of seconds run in microseconds.
#pragma once

#include "link/clock.h"
#include "link/platform.h"
#include "link/serial_channel.h"
#include "sim/watch_model.h"

namespace zq37::sim {

class SimulatedChannel final : public SerialChannel {
 public:
  SimulatedChannel(WatchModel& watch, VirtualClock& clock) : watch_(watch), clock_(clock) {}
  int Read(uint8_t* buffer, size_t max) override;
  int Write(const uint8_t* data, size_t n) override;
  void PurgeReceive() override;

 private:
  WatchModel& watch_;
  VirtualClock& clock_;
};

// An opener that gives every port name a channel to the same watch.
ChannelOpener SimulatedChannelOpener(WatchModel& watch, VirtualClock& clock);

}  // namespace zq37::sim
