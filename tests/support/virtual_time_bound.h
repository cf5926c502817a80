// A bound on the virtual time a test's link may use. On the virtual clock a
// transfer that never ends (a block of 0 bytes asked for again and again)
// does not hang in a wait: it spins, and the test would run for ever. Every
// read of a bounded channel looks at the clock; past the bound it throws,
// which stops the operation and fails the test with a reason, in seconds.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "link/clock.h"
#include "link/platform.h"
#include "link/serial_channel.h"

namespace zq37::test {

// Longer than any operation of the watch takes, the slow ones included (a
// full erase, a self-test with every wait, four time-outs of the longest
// wait in a row); a run beyond it is a loop that does not end.
inline constexpr uint64_t kVirtualTimeBoundUs = uint64_t{30} * 60 * 1000 * 1000;  // 30 min

class VirtualTimeExceeded : public std::runtime_error {
 public:
  explicit VirtualTimeExceeded(uint64_t nowUs)
      : std::runtime_error("the operation ran past " +
                           std::to_string(kVirtualTimeBoundUs / 60000000) +
                           " minutes of virtual time (at " + std::to_string(nowUs / 1000) +
                           " ms): it does not end") {}
};

class BoundedChannel final : public SerialChannel {
 public:
  BoundedChannel(std::unique_ptr<SerialChannel> inner, Clock& clock)
      : inner_(std::move(inner)), clock_(clock) {}
  int Read(uint8_t* buffer, size_t max) override {
    if (clock_.NowMicros() > kVirtualTimeBoundUs) throw VirtualTimeExceeded(clock_.NowMicros());
    return inner_->Read(buffer, max);
  }
  int Write(const uint8_t* data, size_t n) override { return inner_->Write(data, n); }
  void PurgeReceive() override { inner_->PurgeReceive(); }

 private:
  std::unique_ptr<SerialChannel> inner_;
  Clock& clock_;
};

// The opener's channels, bounded.
inline ChannelOpener BoundedOpener(ChannelOpener open, Clock& clock) {
  return [open = std::move(open), &clock](const std::string& name, const std::string& settings,
                                          std::string* why) -> std::unique_ptr<SerialChannel> {
    std::unique_ptr<SerialChannel> channel = open(name, settings, why);
    if (!channel) return nullptr;
    return std::make_unique<BoundedChannel>(std::move(channel), clock);
  };
}

}  // namespace zq37::test
