// A serial channel that plays a watch whose answers the fuzzer writes: every
// complete request it receives is answered, 1 ms later, by the next answer of
// a script. An answer is framed as a watch frames it, with the id the request
// asks for, the acknowledgement id, or any id the script gives. Answers with
// an id of their own follow the answer before them unasked, as the watch
// sends a self-test result after its acknowledgement.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "link/clock.h"
#include "link/frame.h"
#include "link/serial_channel.h"

namespace zq37::fuzz {

struct ScriptedAnswer {
  uint8_t idSteer = 0;  // 0 query answer, 1 acknowledgement, 2 sub-code answer, else the id itself
  std::vector<uint8_t> payload;
};

struct AnswerScript {
  std::deque<ScriptedAnswer> answers;
  std::deque<std::pair<uint64_t, uint8_t>> pending;  // (due time in us, byte)
  std::vector<uint8_t> request;                      // the request being written
};

class AnsweringChannel final : public SerialChannel {
 public:
  AnsweringChannel(std::shared_ptr<AnswerScript> script, VirtualClock& clock)
      : script_(std::move(script)), clock_(clock) {}

  int Read(uint8_t* buffer, size_t max) override {
    const uint64_t deadline = clock_.NowMicros() + 1000;
    size_t got = 0;
    auto& q = script_->pending;
    while (got < max && !q.empty() && q.front().first <= deadline) {
      clock_.AdvanceTo(q.front().first);
      buffer[got++] = q.front().second;
      q.pop_front();
    }
    if (got < max) clock_.AdvanceTo(deadline);
    return static_cast<int>(got);
  }

  int Write(const uint8_t* data, size_t n) override {
    std::vector<uint8_t>& r = script_->request;
    r.insert(r.end(), data, data + n);
    if (r.size() >= 5 && r.size() >= size_t{8} + (r[2] | (r[3] << 8))) {
      Answer(r[4], r.size() > 5 ? r[5] : 0);
      r.clear();
    }
    return static_cast<int>(n);
  }

  void PurgeReceive() override {}

 private:
  void Answer(uint8_t requestId, uint8_t subCode) {
    uint64_t due = clock_.NowMicros() + 1000;
    do {
      Send(requestId, subCode, due);
      due += 1000;
    } while (!script_->answers.empty() && script_->answers.front().idSteer > 2);
  }

  void Send(uint8_t requestId, uint8_t subCode, uint64_t due) {
    if (script_->answers.empty()) return;
    ScriptedAnswer a = std::move(script_->answers.front());
    script_->answers.pop_front();
    const uint8_t id = a.idSteer == 0   ? static_cast<uint8_t>(requestId + 128)
                       : a.idSteer == 1 ? uint8_t{2}
                       : a.idSteer == 2 ? static_cast<uint8_t>(subCode + 128)
                                        : a.idSteer;
    std::vector<uint8_t> frame(a.payload.size() + kFrameOverhead);
    BuildFrame(id, a.payload.data(), static_cast<uint16_t>(a.payload.size()), frame.data(), false);
    for (uint8_t b : frame) script_->pending.emplace_back(due, b);
  }

  std::shared_ptr<AnswerScript> script_;
  VirtualClock& clock_;
};

}  // namespace zq37::fuzz
