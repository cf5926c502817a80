// The program's platform for one fuzz run: a recording Ui, a virtual clock
// and activePort open on a channel that plays bytes the fuzzer chose, so a
// run that waits for the watch costs no real time.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "link/com_port.h"
#include "link/frame_parser.h"
#include "link/platform.h"
#include "tests/support/recording_ui.h"
#include "tests/support/scripted_channel.h"

namespace zq37::fuzz {

class ScriptedPlatform {
 public:
  explicit ScriptedPlatform(uint32_t ringCapacity = kRingCapacity) {
    platform = Platform{&ui, &clock, [this](const std::string&, const std::string&, std::string*) {
                          return std::make_unique<test::ScriptedChannel>(script, clock);
                        }};
    ResetFrameParser();
    activePort = OpenComPort("FUZZ", "460800,N,8,1", &comPortStorage, ringCapacity);
  }
  ~ScriptedPlatform() {
    activePort = nullptr;
    comPortStorage.channel.reset();
    ResetReceive(&comPortStorage);
    comPortStorage.overrun = false;
    comPortStorage.bytesLost = 0;
    comPortStorage.farSideGone = false;
    UseDefaultPlatform();
  }
  ScriptedPlatform(const ScriptedPlatform&) = delete;
  ScriptedPlatform& operator=(const ScriptedPlatform&) = delete;

  // Bytes that arrive ms after now.
  void ArriveIn(double ms, const std::vector<uint8_t>& bytes) {
    test::Arrive(*script, clock.NowMicros() + static_cast<uint64_t>(ms * 1000), bytes);
  }

  test::RecordingUi ui;
  VirtualClock clock;
  std::shared_ptr<test::ScriptState> script = std::make_shared<test::ScriptState>();
};

}  // namespace zq37::fuzz
