#include "link/frame_io.h"

#include "link/frame.h"
#include "link/frame_parser.h"
#include "link/late_answers.h"
#include "link/platform.h"
#include "link/transfer_stop.h"

namespace zq37 {

namespace {

// Window messages are handled once this long has passed since they last were,
// at the next empty poll: never while bytes keep arriving. Counted on the
// clock, not in polls: a 1-ms read can take several milliseconds on some
// systems, and the window must not wait for a count of them.
constexpr uint64_t kPumpIntervalMicros = 200 * 1000;

int AwaitWithChunk(ComPort* port, uint8_t want, uint16_t waitCount, uint16_t chunk) {
  framesSeen = 0;
  if (port == nullptr) return 1;
  port->readChunkSize = chunk;
  if (WaitForFrame(port, want, waitCount) == want) return 0;
  AnswerOverdue(want, waitCount);
  return 1;
}

}  // namespace

void SendCommand(ComPort* port, uint8_t id) {
  BeforeRequest(port, id, nullptr, 0);
  const uint8_t frame[] = {kFrameStart1, kFrameStart2, 1, 0, id, id, 0, kFrameEnd1, kFrameEnd2};
  WritePort(port, frame, sizeof frame);
}

void SendCommandByte(ComPort* port, uint8_t id, uint8_t value) {
  BeforeRequest(port, id, &value, 1);
  const uint16_t sum = static_cast<uint16_t>(id + value);
  const uint8_t frame[] = {kFrameStart1, kFrameStart2, 2, 0, id, value,
                           static_cast<uint8_t>(sum & 0xFF), static_cast<uint8_t>(sum >> 8),
                           kFrameEnd1, kFrameEnd2};
  WritePort(port, frame, sizeof frame);
}

int SendFrame(ComPort* port, uint8_t id, const uint8_t* payload, uint16_t n) {
  BeforeRequest(port, id, payload, n);
  const uint16_t length = static_cast<uint16_t>(n + 1);
  const uint16_t checksum = (id + FrameChecksum(payload, n)) & kChecksumMask;
  const uint8_t head[] = {kFrameStart1, kFrameStart2, static_cast<uint8_t>(length & 0xFF),
                          static_cast<uint8_t>(length >> 8), id};
  const uint8_t tail[] = {static_cast<uint8_t>(checksum & 0xFF),
                          static_cast<uint8_t>(checksum >> 8), kFrameEnd1, kFrameEnd2};
  WritePort(port, head, sizeof head);
  if (n > 0) WritePort(port, payload, n);
  WritePort(port, tail, sizeof tail);
  return 0;
}

void SendReadyFrame(ComPort* port, const uint8_t* frame, uint16_t size) {
  // A0 A2, two length bytes, the id, the payload, two checksum bytes, B0 B3.
  if (size >= kFrameOverhead) BeforeRequest(port, frame[4], frame + 5, size - kFrameOverhead);
  WritePort(port, frame, size);
}

int WaitForFrame(ComPort* port, uint8_t want, uint16_t waitCount) {
  Clock& clock = *platform.clock;
  // The window is kept alive in the middle of the first poll, which every
  // wait sits out anyway: the pump costs a stream of blocks no time, where a
  // pump between two blocks would delay the next request.
  const uint64_t firstPollEnd = clock.NowMicros() + uint64_t{kFirstPollMs} * 1000;
  PollPort(kFirstPollMs / 2);
  PumpMessages();
  uint64_t lastPump = clock.NowMicros();
  PollPortUntil(firstPollEnd);
  while (waitCount > 0) {
    const int next = FetchByte(port);
    if (next == kRingGap) {
      AbandonFrameAfterGap();
      continue;
    }
    if (next == kRingEmpty) {
      // A watch that is gone sends nothing more, and a stopped connect wants
      // nothing more: the rest of the wait would only keep the user waiting.
      if (port->farSideGone || WaitCutByStop()) return -1;
      PollPort(1);
      if (clock.NowMicros() - lastPump >= kPumpIntervalMicros) {
        PumpMessages();
        lastPump = clock.NowMicros();
      }
      --waitCount;
      continue;
    }
    const uint8_t byte = static_cast<uint8_t>(next);
    if (FeedParser(&byte, 1) != 0) {
      const uint8_t id = RxFrame[4];
      ++framesSeen;
      if (id == want || want == 0) return id;
    }
  }
  return -1;
}

int AwaitResponse(ComPort* port, uint8_t want, uint16_t waitCount) {
  return AwaitWithChunk(port, want, waitCount, waitCount >= 16 ? 128 : 10);
}

int AwaitShortResponse(ComPort* port, uint8_t want, uint16_t waitCount) {
  return AwaitWithChunk(port, want, waitCount, 9);
}

}  // namespace zq37
