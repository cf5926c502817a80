// The simulated watch's serial line. Requests are cut into frames and handed
// to WatchDevice; its answers wait in time order until the line is free and
// they are due, then go out one at a time, byte k of an answer at
// start + k / bytesPerSecond. Faults are applied when an answer starts to go
// out, because they count answers in the order they are sent, and delayed
// answers (erase end, self-test result) may be overtaken by quick ones.
#include "sim/watch_model.h"

#include <algorithm>

#include "link/frame.h"
#include "sim/request_framer.h"
#include "sim/sim_random.h"
#include "sim/watch_device.h"

namespace zq37::sim {

namespace {

// Stray bytes never hold A0h, so noise can never look like a frame start to
// the host's parser; this byte takes its place.
constexpr uint8_t kNoiseInsteadOfStart = 0x5F;

struct PendingAnswer {
  uint64_t readyUs = 0;
  Reply reply;
};

}  // namespace

struct WatchModel::State {
  explicit State(WatchConfig c) : config(std::move(c)), device(config), noise(config.seed) {}

  WatchConfig config;
  WatchDevice device;
  RequestFramer framer;
  std::vector<std::vector<uint8_t>> requests;
  std::vector<uint64_t> requestTimesUs;
  std::vector<PendingAnswer> pending;  // ordered by readyUs, equal times in arrival order

  std::vector<uint8_t> line;  // the answer going out now, noise included
  size_t linePos = 0;
  uint64_t lineStartUs = 0;
  uint64_t lineFreeUs = 0;  // when the line has sent its last byte
  uint32_t answersStarted = 0;
  uint32_t requestsReceived = 0;
  bool vanished = false;
  SimRandom noise;

  uint64_t ByteOffsetUs(uint64_t k) const {
    return config.bytesPerSecond == 0 ? 0 : k * 1000000 / config.bytesPerSecond;
  }
  bool Silenced(uint32_t started) const {
    const SimFaults& f = config.faults;
    return (f.stallAfter != 0 && started >= f.stallAfter) ||
           (f.vanishAfter != 0 && started >= f.vanishAfter) ||
           (f.unplugMidAnswer != 0 && started >= f.unplugMidAnswer);
  }

  std::vector<uint8_t> WireBytes(uint32_t number, Reply reply) {
    const SimFaults& f = config.faults;
    if (f.wrongLength != 0 && number >= f.wrongLength &&
        number - f.wrongLength < std::max<uint32_t>(f.wrongLengthCount, 1)) {
      // A well-formed frame whose length is not the one asked for.
      if (reply.payload.empty())
        reply.payload.push_back(0);
      else
        reply.payload.pop_back();
    }
    std::vector<uint8_t> bytes;
    // A0h followed by anything but A2h (or another A0h, which would look
    // like a start again) is a start that goes nowhere.
    for (uint32_t i = 0; i < f.falseStarts; ++i) {
      bytes.push_back(kFrameStart1);
      bytes.push_back(kNoiseInsteadOfStart);
    }
    for (uint32_t i = 0; i < f.noiseBytes; ++i) {
      uint8_t b = static_cast<uint8_t>(noise.Next());
      bytes.push_back(b == kFrameStart1 ? kNoiseInsteadOfStart : b);
    }
    const size_t at = bytes.size();
    bytes.resize(at + reply.payload.size() + kFrameOverhead);
    const uint16_t n = static_cast<uint16_t>(reply.payload.size());
    BuildFrame(reply.id, reply.payload.data(), n, bytes.data() + at, false);
    if (number == f.corruptChecksum) bytes[at + 5 + n] ^= 0x01;
    return bytes;
  }

  // Starts every answer whose time has come, as long as the line is free.
  void Advance(uint64_t nowUs) {
    while (!vanished && linePos == line.size()) {
      const SimFaults& f = config.faults;
      // Reached once the line is free: after the half of a cut answer too.
      if ((f.vanishAfter != 0 && answersStarted >= f.vanishAfter) ||
          (f.unplugMidAnswer != 0 && answersStarted >= f.unplugMidAnswer)) {
        vanished = true;
        pending.clear();
        return;
      }
      if (Silenced(answersStarted)) {
        pending.clear();
        return;
      }
      if (pending.empty()) return;
      const uint64_t start = std::max(pending.front().readyUs, lineFreeUs);
      if (start > nowUs) return;
      Reply reply = std::move(pending.front().reply);
      pending.erase(pending.begin());
      const uint32_t number = ++answersStarted;
      if (number == config.faults.dropAnswer) continue;
      line = WireBytes(number, std::move(reply));
      if (number == f.unplugMidAnswer) line.resize(line.size() / 2);
      linePos = 0;
      lineStartUs = start;
      lineFreeUs = start + ByteOffsetUs(line.size());
    }
  }

  void Schedule(uint64_t readyUs, Reply reply) {
    auto after = std::upper_bound(
        pending.begin(), pending.end(), readyUs,
        [](uint64_t t, const PendingAnswer& p) { return t < p.readyUs; });
    pending.insert(after, PendingAnswer{readyUs, std::move(reply)});
  }
};

WatchModel::WatchModel(WatchConfig config) : state_(std::make_unique<State>(std::move(config))) {}
WatchModel::~WatchModel() = default;

void WatchModel::HostWrite(const uint8_t* data, size_t n, uint64_t nowUs) {
  State& s = *state_;
  if (s.vanished) return;  // nobody is listening any more
  s.Advance(nowUs);
  for (std::vector<uint8_t>& frame : s.framer.Feed(data, n, nowUs)) {
    s.requests.push_back(frame);
    s.requestTimesUs.push_back(nowUs);
    const uint32_t number = ++s.requestsReceived;
    // A frame that fails its checksum is ignored, as the watch's firmware does.
    if (!FrameChecksumOk(frame)) continue;
    const size_t payloadLength = frame.size() - kFrameOverhead;
    std::vector<Reply> replies =
        s.device.Handle(frame[4], frame.data() + 5, payloadLength, nowUs);
    const SimFaults& f = s.config.faults;
    const uint64_t lateUs = number == f.lateRequest ? uint64_t{f.lateAnswerMs} * 1000 : 0;
    for (Reply& r : replies) {
      const uint64_t ready = nowUs + s.config.answerLatencyUs + r.extraDelayUs + lateUs;
      if (number == f.doubleRequest) s.Schedule(ready + uint64_t{f.doubleAnswerMs} * 1000, r);
      s.Schedule(ready, std::move(r));
    }
  }
}

size_t WatchModel::HostRead(uint8_t* out, size_t max, uint64_t nowUs) {
  State& s = *state_;
  size_t count = 0;
  s.Advance(nowUs);
  while (count < max && s.linePos < s.line.size() &&
         s.lineStartUs + s.ByteOffsetUs(s.linePos) <= nowUs) {
    out[count++] = s.line[s.linePos++];
    if (s.linePos == s.line.size()) s.Advance(nowUs);
  }
  return count;
}

std::optional<uint64_t> WatchModel::NextByteTimeUs() const {
  const State& s = *state_;
  if (s.vanished) return std::nullopt;
  if (s.linePos < s.line.size()) return s.lineStartUs + s.ByteOffsetUs(s.linePos);
  // Play Advance forward without changing anything: dropped answers are
  // skipped, and a stall or vanish ends the answers.
  uint32_t started = s.answersStarted;
  for (const PendingAnswer& p : s.pending) {
    if (s.Silenced(started)) return std::nullopt;
    if (++started == s.config.faults.dropAnswer) continue;
    return std::max(p.readyUs, s.lineFreeUs);
  }
  return std::nullopt;
}

bool WatchModel::Vanished() const { return state_->vanished; }

const std::vector<std::vector<uint8_t>>& WatchModel::Requests() const {
  return state_->requests;
}

const std::vector<uint64_t>& WatchModel::RequestTimesUs() const {
  return state_->requestTimesUs;
}

const WatchConfig& WatchModel::Config() const { return state_->config; }

const std::vector<uint8_t>& WatchModel::TrackImage() { return state_->device.Memory().TrackImage(); }

}  // namespace zq37::sim
