// The log erase and the SBP header request against the simulated watch, on
// the virtual clock.
#include "logdata/log_clear.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "link/message_ids.h"
#include "tests/support/simulated_link.h"

namespace zq37 {
namespace {

using ::testing::ElementsAre;
using Bytes = std::vector<uint8_t>;

TEST(ClearLog, FullEraseAsksAndAwaitsItsOwnCompletion) {
  test::SimulatedLink link;
  link.ui.answers = {true};
  uint32_t gaugeSeenAtPump = 0;
  link.ui.onPump = [&] { gaugeSeenAtPump = std::max(gaugeSeenAtPump, link.ui.gaugePosition); };
  EXPECT_EQ(ClearLogAfterAsking(/*quick=*/false), kClearDone);
  EXPECT_THAT(link.ui.questions, ElementsAre(" Clear log data?"));
  // 5 with sub-code 11; the end of the erase comes as 139.
  EXPECT_EQ(link.watch->Requests().back(),
            (Bytes{0xA0, 0xA2, 0x02, 0x00, 0x05, 0x0B, 0x10, 0x00, 0xB0, 0xB3}));
  EXPECT_THAT(link.ui.memoLines,
              ElementsAre("Clearing log data...", "Log data cleared successfully"));
  EXPECT_EQ(link.ui.gaugeMax, 100u);
  EXPECT_EQ(link.ui.gaugePosition, 100u);
  // The erase takes 3 s: after the 1-s pause the gauge crept while waiting.
  EXPECT_GE(gaugeSeenAtPump, 1u);
  EXPECT_FALSE(link.ui.busy);
}

TEST(ClearLog, CompletionDuringTheFirstPauseIsNotLost) {
  sim::WatchConfig c;
  c.eraseMs = 300;  // done while the erase's first second is slept away
  test::SimulatedLink link(c);
  const uint64_t start = link.NowMs();
  EXPECT_EQ(ClearLog(/*quick=*/true), kClearDone);
  // The acknowledgement's wait, the pause, and one wait that finds the
  // completion already there.
  EXPECT_LT(link.NowMs() - start, 1000u + 2 * 150u);
}

TEST(ClearLog, NoToTheQuestionOrNoPortSendsNothing) {
  {
    test::SimulatedLink link;
    link.ui.answers = {false};
    EXPECT_EQ(ClearLogAfterAsking(false), kClearDeclined);
    EXPECT_TRUE(link.watch->Requests().empty());
    EXPECT_TRUE(link.ui.memoLines.empty());
  }
  {
    test::SimulatedLink link({}, /*openPort=*/false);
    EXPECT_EQ(ClearLogAfterAsking(false), kClearNoPort);
    EXPECT_THAT(link.ui.messages, ElementsAre("Com port error!"));
    EXPECT_EQ(ClearLog(true), kClearNoPort);
    EXPECT_THAT(link.ui.messages, ElementsAre("Com port error!", "COM port access error"));
    EXPECT_TRUE(link.ui.questions.empty());
  }
}

TEST(ClearLog, AcknowledgedButNeverCompletedWaits98Times) {
  sim::WatchConfig c;
  c.faults.dropAnswer = 2;  // the acknowledgement comes, the completion never
  test::SimulatedLink link(c);
  uint32_t highest = 0;
  link.ui.onPump = [&] { highest = std::max(highest, link.ui.gaugePosition); };
  const uint64_t start = link.NowMs();
  EXPECT_EQ(ClearLog(/*quick=*/true), kClearNoCompletion);
  EXPECT_THAT(link.ui.memoLines,
              ElementsAre("Clearing log data...", "Time out, Failed to clear data"));
  EXPECT_EQ(highest, 98u);
  EXPECT_EQ(link.ui.gaugePosition, 0u);
  // The 1-s pause, then 98 waits of at least 100 + 1000 ms.
  EXPECT_GE(link.NowMs() - start, 1000u + 98u * 1100u);
  EXPECT_FALSE(link.ui.busy);
}

TEST(ClearLog, UnansweredAndUnpluggedWatch) {
  {
    sim::WatchConfig c;
    c.faults.dropAnswer = 1;  // no acknowledgement
    test::SimulatedLink link(c);
    EXPECT_EQ(ClearLog(true), kClearNoAck);
    EXPECT_THAT(link.ui.memoLines, ElementsAre("Clearing log data...", "Timeout:No ack!"));
    EXPECT_EQ(link.ui.gaugePosition, 0u);
  }
  {
    // Unplugged after the acknowledgement: no two minutes of waiting for an
    // end that cannot come.
    sim::WatchConfig c;
    c.faults.vanishAfter = 1;
    test::SimulatedLink link(c);
    const uint64_t start = link.NowMs();
    EXPECT_EQ(ClearLog(true), kClearNoCompletion);
    EXPECT_LT(link.NowMs() - start, 5000u);
    EXPECT_EQ(link.ui.memoLines.back(), "Time out, Failed to clear data");
  }
}

TEST(SbpHeaderRequest, SaysWhetherTheHeaderCame) {
  {
    test::SimulatedLink link;
    EXPECT_EQ(RequestSbpHeader(), 0);
    EXPECT_EQ(link.watch->Requests().back(),
              (Bytes{0xA0, 0xA2, 0x01, 0x00, 0x4C, 0x4C, 0x00, 0xB0, 0xB3}));
    EXPECT_THAT(link.ui.messages, ElementsAre("SBP 64 bytes header received!"));
  }
  {
    sim::WatchConfig c;
    c.faults.dropAnswer = 1;
    test::SimulatedLink link(c);
    EXPECT_EQ(RequestSbpHeader(), 1);
    EXPECT_THAT(link.ui.messages, ElementsAre("configuration request failed!"));
  }
  {
    test::SimulatedLink link({}, /*openPort=*/false);
    EXPECT_EQ(RequestSbpHeader(), 1);
    EXPECT_THAT(link.ui.messages, ElementsAre("Com port not open Error!"));
  }
}

}  // namespace
}  // namespace zq37
