#include "link/late_answers.h"

#include <algorithm>
#include <vector>

#include "link/frame_parser.h"
#include "link/message_ids.h"
#include "link/transfer_stop.h"

namespace zq37 {

namespace {

// A settle never lasts longer than this many empty polls (about 2 s), however
// long the wait that gave up was.
constexpr uint16_t kMaxSettlePolls = 2000;
// Overdue answers remembered at once; the oldest is forgotten first.
constexpr size_t kMaxOverdue = 16;

struct Overdue {
  uint8_t answerId = 0;
  std::vector<uint8_t> request;  // id, then payload
  uint32_t count = 0;            // answers still owed for it
  uint16_t settlePolls = 0;
};

struct LateAnswerState {
  std::vector<uint8_t> lastRequest;  // id, then payload
  std::vector<Overdue> overdue;
  uint32_t dropped = 0;
};

LateAnswerState& State() {
  static LateAnswerState state;
  return state;
}

bool Confusable(const Overdue& o, uint8_t answerId, const std::vector<uint8_t>& request) {
  if (o.count == 0 || o.request == request) return false;
  return o.answerId == answerId || o.request.front() == request.front();
}

// A frame that completed while no wait wanted it: if it is one that is owed,
// it is now paid.
void CountDroppedFrame() {
  LateAnswerState& s = State();
  ++s.dropped;
  const uint8_t id = RxFrame[4];
  for (Overdue& o : s.overdue) {
    if (o.answerId == id && o.count > 0) {
      --o.count;
      return;
    }
  }
}

// Runs every received byte through the parser and drops the frames. With
// polls > 0, goes on reading until `owing` no longer owes anything or polls
// empty polls have passed; with 0, takes only what is already in the ring.
void DropArrivingFrames(ComPort* port, uint16_t polls, const Overdue* owing) {
  for (;;) {
    const int next = FetchByte(port);
    if (next == kRingGap) {
      HuntForNextFrame();
      continue;
    }
    if (next == kRingEmpty) {
      if (polls == 0 || owing == nullptr || owing->count == 0 || WatchGone() || WaitCutByStop()) {
        return;
      }
      PollPort(1);
      --polls;
      continue;
    }
    const uint8_t byte = static_cast<uint8_t>(next);
    if (FeedParser(&byte, 1) != 0) CountDroppedFrame();
  }
}

}  // namespace

uint8_t FirstAnswerId(uint8_t requestId, uint8_t firstPayloadByte) {
  switch (requestId) {
    case kMsgDeviceInfo:
      // An erase is acknowledged first; its second answer follows when done.
      if (firstPayloadByte == kInfoQuickErase || firstPayloadByte == kInfoFullErase)
        return kMsgAck;
      return ResponseId(firstPayloadByte);
    case kMsgReadMemory:
    case kMsgReadSettings:
    case kMsgReadPoi:
    case kMsgBattery:
    case kMsgGpsSignal:
    case kMsgVersions:
    case kMsgReadTopSpeeds:
    case kMsgLogAreaInfo:
    case kMsgSbpHeader:
      return ResponseId(requestId);
    default:
      return kMsgAck;
  }
}

void BeforeRequest(ComPort* port, uint8_t id, const uint8_t* payload, size_t n) {
  LateAnswerState& s = State();
  s.lastRequest.assign(1, id);
  s.lastRequest.insert(s.lastRequest.end(), payload, payload + n);
  if (port == nullptr || !port->channel) return;
  // Memory blocks are told apart by their bytes, by the block reader; a pause
  // here would only slow a download that lost an answer.
  if (id != kMsgReadMemory) {
    const uint8_t answerId = FirstAnswerId(id, n > 0 ? payload[0] : 0);
    for (Overdue& o : s.overdue) {
      if (!Confusable(o, answerId, s.lastRequest)) continue;
      DropArrivingFrames(port, o.settlePolls, &o);
      o.count = 0;  // still not here: taken to be lost
    }
    std::erase_if(s.overdue, [](const Overdue& o) { return o.count == 0; });
  }
  // What the ring holds is counted against the overdue answers; what the
  // system still holds for us goes without a wait.
  DropArrivingFrames(port, 0, nullptr);
  port->channel->PurgeReceive();
  ResetReceive(port);
  HuntForNextFrame();
}

void AnswerOverdue(uint8_t want, uint16_t waitCount) {
  LateAnswerState& s = State();
  if (want == 0 || s.lastRequest.empty() || s.lastRequest.front() == kMsgReadMemory) return;
  const uint16_t polls = std::min(waitCount, kMaxSettlePolls);
  for (Overdue& o : s.overdue) {
    if (o.answerId == want && o.request == s.lastRequest) {
      ++o.count;
      o.settlePolls = std::max(o.settlePolls, polls);
      return;
    }
  }
  if (s.overdue.size() == kMaxOverdue) s.overdue.erase(s.overdue.begin());
  s.overdue.push_back(Overdue{want, s.lastRequest, 1, polls});
}

uint32_t LateAnswersDropped() { return State().dropped; }

void ForgetOverdueAnswers() {
  LateAnswerState& s = State();
  s.overdue.clear();
  s.lastRequest.clear();
}

}  // namespace zq37
