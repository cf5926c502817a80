// Before every request, what has already arrived is dropped: nothing
// received before a request can be its answer, so a copy of the last answer
// is never taken for the next one.
#include "link/late_answers.h"

#include <gtest/gtest.h>

#include <vector>

#include "link/frame.h"
#include "link/frame_io.h"
#include "link/frame_parser.h"
#include "link/message_ids.h"
#include "tests/support/scripted_link.h"

namespace zq37 {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Frame(uint8_t id, const Bytes& payload) {
  Bytes out(payload.size() + kFrameOverhead);
  BuildFrame(id, payload.data(), static_cast<uint16_t>(payload.size()), out.data(), false);
  return out;
}

void ReadPoi(uint8_t slot) { SendFrame(activePort, kMsgReadPoi, &slot, 1); }

TEST(BeforeRequest, EachRequestPurgesThePortOnce) {
  test::ScriptedLink link;
  ReadPoi(0);
  SendCommand(activePort, kMsgBattery);
  SendCommandByte(activePort, kMsgReadPoi, 1);
  EXPECT_EQ(link.script->purges, 3);
}

TEST(BeforeRequest, ACopyOfTheLastAnswerAlreadyHereIsNotTakenForTheNext) {
  struct Case {
    const char* where;
    double copyAtMs;  // the first answer comes at 2 ms, its wait ends at 100 ms
  };
  for (const Case c :
       {Case{"read into the ring with the answer", 2}, Case{"waiting in the port", 150}}) {
    SCOPED_TRACE(c.where);
    test::ScriptedLink link;
    link.script->purgeDropsArrived = true;
    const Bytes slot0 = Frame(ResponseId(kMsgReadPoi), {1, 1, 1, 1, 2, 2, 2, 2});
    ReadPoi(0);
    link.ArriveIn(2, slot0);
    link.ArriveIn(c.copyAtMs, slot0);
    ASSERT_EQ(AwaitResponse(activePort, ResponseId(kMsgReadPoi), 2000), 0);
    link.clock.AdvanceMicros(300'000);  // the copy is here by now

    ReadPoi(1);
    link.ArriveIn(2, Frame(ResponseId(kMsgReadPoi), {3, 3, 3, 3, 4, 4, 4, 4}));
    ASSERT_EQ(AwaitResponse(activePort, ResponseId(kMsgReadPoi), 2000), 0);
    EXPECT_EQ(Bytes(RxFrame + kRxPayloadOffset, RxFrame + kRxPayloadOffset + 8),
              (Bytes{3, 3, 3, 3, 4, 4, 4, 4}));
  }
}

}  // namespace
}  // namespace zq37
