// A test's whole link: a recording Ui, a virtual clock and a simulated watch,
// installed as the program's platform, with activePort open on the watch.
// Each instance starts from a fresh port, parser and counters.
#pragma once

#include <memory>

#include "link/com_port.h"
#include "link/frame_parser.h"
#include "link/platform.h"
#include "sim/simulated_channel.h"
#include "sim/watch_model.h"
#include "tests/support/recording_ui.h"
#include "tests/support/virtual_time_bound.h"

namespace zq37::test {

class SimulatedLink {
 public:
  // openPort false: the watch is plugged in, but the test opens the port
  // itself (through the platform's opener, under any name).
  explicit SimulatedLink(sim::WatchConfig config = {}, bool openPort = true)
      : watch(std::make_unique<sim::WatchModel>(std::move(config))) {
    platform =
        Platform{&ui, &clock, BoundedOpener(sim::SimulatedChannelOpener(*watch, clock), clock)};
    ResetFrameParser();
    if (openPort) activePort = OpenComPort("SIM", "460800,N,8,1", &comPortStorage);
  }
  ~SimulatedLink() {
    CloseComPort(activePort);
    activePort = nullptr;
    UseDefaultPlatform();
  }
  SimulatedLink(const SimulatedLink&) = delete;
  SimulatedLink& operator=(const SimulatedLink&) = delete;

  uint64_t NowMs() { return clock.NowMs(); }

  RecordingUi ui;
  VirtualClock clock;
  std::unique_ptr<sim::WatchModel> watch;
};

}  // namespace zq37::test
