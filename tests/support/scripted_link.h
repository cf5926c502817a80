// activePort open on a ScriptedChannel, with a recording Ui and a virtual
// clock installed as the program's platform.
#pragma once

#include "link/com_port.h"
#include "link/frame_parser.h"
#include "tests/support/recording_ui.h"
#include "tests/support/scripted_channel.h"
#include "tests/support/virtual_time_bound.h"

namespace zq37::test {

class ScriptedLink {
 public:
  ScriptedLink() {
    platform = Platform{&ui, &clock,
                        BoundedOpener(
                            [this](const std::string&, const std::string&,
                                   std::string*) -> std::unique_ptr<SerialChannel> {
                              return std::make_unique<ScriptedChannel>(script, clock);
                            },
                            clock)};
    ResetFrameParser();
    activePort = OpenComPort("SCRIPT", "460800,N,8,1", &comPortStorage);
  }
  ~ScriptedLink() {
    activePort = nullptr;
    comPortStorage.channel.reset();
    ResetReceive(&comPortStorage);
    UseDefaultPlatform();
  }
  ScriptedLink(const ScriptedLink&) = delete;
  ScriptedLink& operator=(const ScriptedLink&) = delete;

  // Queues bytes that arrive ms after now.
  void ArriveIn(double ms, const std::vector<uint8_t>& bytes) {
    Arrive(*script, clock.NowMicros() + static_cast<uint64_t>(ms * 1000), bytes);
  }

  RecordingUi ui;
  VirtualClock clock;
  std::shared_ptr<ScriptState> script = std::make_shared<ScriptState>();
};

}  // namespace zq37::test
