// A watch that answers memory reads (request 4) from a memory image, with
// each request's timing chosen by the caller: on time, late by some
// milliseconds, never, or twice with a pause between the copies. The line
// carries one answer after the other at the link's rate (46080 bytes a
// second), so a late answer may be overtaken by the answers of later
// requests, and a copy may arrive in the middle of the next block's wait, as
// on a busy watch. Other requests go unanswered.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "link/clock.h"
#include "link/frame.h"
#include "link/message_ids.h"
#include "link/serial_channel.h"
#include "sim/request_framer.h"

namespace zq37::test {

// What happens to one request's answer.
struct BlockFate {
  bool answered = true;
  uint32_t delayMs = 2;       // from the request (or the one it waits for) to the answer
  uint32_t afterRequest = 0;  // when set, the answer waits until request number n (from 1)
  uint32_t copies = 1;        // the answer is sent this many times ...
  uint32_t copyAfterMs = 0;   // ... each copy due this long after the one before
};

struct BlockWatchState {
  uint32_t base = 0;             // the address of memory[0]
  std::vector<uint8_t> memory;   // reads outside it give FFh, as erased flash
  std::vector<BlockFate> fates;  // one per request in order; on time after the last
  std::vector<std::pair<uint32_t, uint16_t>> requests;  // (address, length) asked
  int purges = 0;

  // Answers waiting for the line, by the time they are due; the line sends
  // each whole before it starts the next.
  std::multimap<uint64_t, std::vector<uint8_t>> queued;
  // Answers waiting for a later request: (its number, fate, frame).
  std::vector<std::tuple<uint32_t, BlockFate, std::vector<uint8_t>>> held;
  std::vector<uint8_t> sending;
  size_t sent = 0;
  uint64_t sendingFromUs = 0;
  sim::RequestFramer framer;

  // The bytes at [address, address + length), as the watch reads them.
  std::vector<uint8_t> Read(uint32_t address, uint16_t length) const {
    std::vector<uint8_t> bytes(length, 0xFF);
    for (uint32_t i = 0; i < length; ++i) {
      const uint64_t at = uint64_t{address} + i;
      if (at >= base && at - base < memory.size()) bytes[i] = memory[at - base];
    }
    return bytes;
  }
};

class BlockWatch final : public SerialChannel {
 public:
  // 46080 bytes a second: about 22 microseconds a byte.
  static constexpr uint64_t kByteUs = 22;

  BlockWatch(std::shared_ptr<BlockWatchState> state, VirtualClock& clock)
      : s_(std::move(state)), clock_(clock) {}

  int Read(uint8_t* buffer, size_t max) override {
    const uint64_t deadline = clock_.NowMicros() + 1000;
    size_t got = 0;
    while (got < max) {
      if (s_->sent == s_->sending.size()) {
        if (s_->queued.empty()) break;
        const auto next = s_->queued.begin();
        const uint64_t start = std::max(next->first, LineFreeUs());
        if (start > deadline) break;
        s_->sending = std::move(next->second);
        s_->queued.erase(next);
        s_->sent = 0;
        s_->sendingFromUs = start;
      }
      const uint64_t due = s_->sendingFromUs + s_->sent * kByteUs;
      if (due > deadline) break;
      clock_.AdvanceTo(std::max(clock_.NowMicros(), due));
      buffer[got++] = s_->sending[s_->sent++];
    }
    if (got < max) clock_.AdvanceTo(std::max(clock_.NowMicros(), deadline));
    return static_cast<int>(got);
  }

  int Write(const uint8_t* data, size_t n) override {
    for (const std::vector<uint8_t>& frame : s_->framer.Feed(data, n, clock_.NowMicros())) {
      if (sim::FrameChecksumOk(frame) && frame[4] == kMsgReadMemory && frame.size() >= 15)
        Answer(frame);
    }
    return static_cast<int>(n);
  }

  // What has reached the port by now is dropped; answers still on their way
  // are not.
  void PurgeReceive() override {
    ++s_->purges;
    while (s_->sent < s_->sending.size() &&
           s_->sendingFromUs + s_->sent * kByteUs <= clock_.NowMicros())
      ++s_->sent;
  }

 private:
  uint64_t LineFreeUs() const { return s_->sendingFromUs + s_->sending.size() * kByteUs; }

  void Queue(const BlockFate& fate, const std::vector<uint8_t>& wire) {
    uint64_t due = clock_.NowMicros() + uint64_t{fate.delayMs} * 1000;
    for (uint32_t copy = 0; copy < fate.copies; ++copy) {
      s_->queued.emplace(due, wire);
      due += uint64_t{fate.copyAfterMs} * 1000;
    }
  }

  void Answer(const std::vector<uint8_t>& request) {
    const size_t number = s_->requests.size();
    // Answers held for this request go first.
    auto& held = s_->held;
    for (auto it = held.begin(); it != held.end();) {
      if (std::get<0>(*it) != number + 1) {
        ++it;
        continue;
      }
      Queue(std::get<1>(*it), std::get<2>(*it));
      it = held.erase(it);
    }
    const uint32_t address =
        request[5] | request[6] << 8 | request[7] << 16 | uint32_t{request[8]} << 24;
    const uint16_t length = static_cast<uint16_t>(request[9] | request[10] << 8);
    s_->requests.emplace_back(address, length);
    const BlockFate fate = number < s_->fates.size() ? s_->fates[number] : BlockFate{};
    if (!fate.answered) return;
    const std::vector<uint8_t> payload = s_->Read(address, length);
    std::vector<uint8_t> wire(payload.size() + kFrameOverhead);
    BuildFrame(ResponseId(kMsgReadMemory), payload.data(), length, wire.data(), false);
    if (fate.afterRequest > number + 1)
      held.emplace_back(fate.afterRequest, fate, std::move(wire));
    else
      Queue(fate, wire);
  }

  std::shared_ptr<BlockWatchState> s_;
  VirtualClock& clock_;
};

}  // namespace zq37::test
