#include <gtest/gtest.h>

#include <vector>

#include "link/com_port.h"
#include "link/frame.h"
#include "link/frame_io.h"
#include "link/frame_parser.h"
#include "tests/support/scripted_link.h"

namespace zq37 {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes FetchAll(ComPort* port) {
  Bytes out;
  for (int b; (b = FetchByte(port)) >= 0;) out.push_back(static_cast<uint8_t>(b));
  return out;
}

TEST(ComPort, FetchesPolledBytesInOrderThenReportsEmpty) {
  test::ScriptedLink link;
  link.ArriveIn(0, {7, 8, 9});
  PollOnce();
  EXPECT_EQ(FetchByte(activePort), 7);
  EXPECT_EQ(FetchByte(activePort), 8);
  EXPECT_EQ(FetchByte(activePort), 9);
  EXPECT_EQ(FetchByte(activePort), kRingEmpty);
}

TEST(ComPort, WrapsTheRingInArrivalOrder) {
  test::ScriptedLink link;
  activePort->readChunkSize = 128;
  // Move both indices close to the end of the ring, then poll across it.
  Bytes filler(kRingCapacity - 5, 0xEE);
  link.ArriveIn(0, filler);
  PollPort(200);
  ASSERT_EQ(FetchAll(activePort).size(), filler.size());
  ASSERT_EQ(activePort->readIndex, kRingCapacity - 5);

  Bytes crossing;
  for (int i = 0; i < 12; ++i) crossing.push_back(static_cast<uint8_t>(i + 1));
  link.ArriveIn(0, crossing);
  PollOnce();
  EXPECT_LT(activePort->writeIndex, 12u) << "the write went on at position 0";
  EXPECT_EQ(FetchAll(activePort), crossing);
}

TEST(ComPort, AWrappedRingWithUnreadBytesFillsToItsLastFreeCell) {
  test::ScriptedLink link;
  activePort->readChunkSize = 128;
  Bytes filler(kRingCapacity - 5, 0xEE);
  link.ArriveIn(0, filler);
  PollPort(200);
  ASSERT_EQ(FetchAll(activePort).size(), filler.size());
  // Unread bytes across the end: the write index now lies behind the read index.
  Bytes kept;
  for (uint32_t i = 0; i < kRingCapacity - 1; ++i) kept.push_back(static_cast<uint8_t>(i % 251));
  link.ArriveIn(0, Bytes(kept.begin(), kept.begin() + 12));
  PollOnce();
  ASSERT_LT(activePort->writeIndex, activePort->readIndex);
  // The rest fills every free cell but one, without an overrun.
  link.ArriveIn(0, Bytes(kept.begin() + 12, kept.end()));
  PollPort(200);
  EXPECT_FALSE(activePort->overrun);
  EXPECT_EQ(activePort->bytesLost, 0u);
  // One byte more has no room.
  link.ArriveIn(0, {0x77});
  PollOnce();
  EXPECT_TRUE(activePort->overrun);
  EXPECT_EQ(activePort->bytesLost, 1u);
  EXPECT_EQ(FetchAll(activePort), kept);
}

TEST(ComPort, PollPortOfZeroStillReadsOnce) {
  test::ScriptedLink link;
  PollPort(0);
  EXPECT_EQ(link.script->readSizes.size(), 1u);
  EXPECT_EQ(link.script->readSizes[0], 16u) << "a fresh port reads 16-byte chunks";
}

TEST(ComPort, SleepPumpingSleepsInSlicesAndPumpsBetweenThem) {
  test::ScriptedLink link;
  std::vector<uint64_t> pumpTimes;
  const uint64_t start = link.clock.NowMs();
  link.ui.onPump = [&] { pumpTimes.push_back(link.clock.NowMs() - start); };
  SleepPumping(450);
  EXPECT_EQ(pumpTimes, (std::vector<uint64_t>{200, 400}));
  EXPECT_EQ(link.clock.NowMs() - start, 450u);
}

TEST(ComPort, ClosingTwiceOnlyEmptiesTheRingTheSecondTime) {
  test::ScriptedLink link;
  link.ArriveIn(0, {1, 2, 3});
  PollOnce();
  const uint64_t t0 = link.clock.NowMs();
  CloseComPort(activePort);
  EXPECT_EQ(link.script->purges, 1);
  EXPECT_EQ(link.clock.NowMs() - t0, 250u) << "the driver settles before the handle goes";
  EXPECT_EQ(FetchByte(activePort), kRingEmpty);
  CloseComPort(activePort);
  EXPECT_EQ(link.script->purges, 1);
  EXPECT_EQ(link.clock.NowMs() - t0, 250u);
  EXPECT_FALSE(activePort->channel);
}

TEST(ComPort, AnOverrunKeepsTheRingCountAndDropsTheCutFrame) {
  test::ScriptedLink link;
  activePort->readChunkSize = 128;
  // A frame bigger than the ring arrives while nobody fetches.
  Bytes payload(kRingCapacity + 500, 0x42);
  Bytes big(payload.size() + kFrameOverhead);
  BuildFrame(132, payload.data(), static_cast<uint16_t>(payload.size()), big.data(), false);
  Bytes ack(kFrameOverhead);
  BuildFrame(2, nullptr, 0, ack.data(), false);
  link.ArriveIn(0, big);
  PollPort(300);
  EXPECT_TRUE(activePort->overrun);
  EXPECT_EQ(activePort->bytesLost, big.size() - (kRingCapacity - 1));

  // An answer that arrives once the bytes before the loss are used up must
  // still be understood, and the cut frame must never be reported.
  link.ArriveIn(150, ack);
  EXPECT_EQ(WaitForFrame(activePort, 0, 200), 2);
  EXPECT_EQ(framesSeen, 1u);
  EXPECT_EQ(LinkStats.Egap, 1);
  EXPECT_FALSE(activePort->overrun);
}

}  // namespace
}  // namespace zq37
