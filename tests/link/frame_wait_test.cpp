/*
 * Checks AwaitResponse and AwaitShortResponse against a scripted link with a simulated clock. A
 * wait returns 0 once a frame of the requested id completes and 1 when it gives up; frames of
 * other ids are counted in framesSeen and passed over. The checks cover the first poll of about
 * 100 ms, the count of empty polls after it, message pumping, the read chunk size picked from the
 * wait count, and parser state carried past a time-out.
 */
#include <gtest/gtest.h>

#include <vector>

#include "link/frame.h"
#include "link/frame_io.h"
#include "link/frame_parser.h"
#include "tests/support/scripted_link.h"

namespace zq37 {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Frame(uint8_t id, const Bytes& payload = {}) {
  Bytes out(payload.size() + kFrameOverhead);
  BuildFrame(id, payload.data(), static_cast<uint16_t>(payload.size()), out.data(), false);
  return out;
}

// The answer is there after 5 ms, yet the wait returns only after about 100 ms.
TEST(AwaitResponse, AnEarlyAnswerIsAcceptedAfterTheFirstHundredMilliseconds) {
  test::ScriptedLink link;
  const uint64_t start = link.clock.NowMs();
  link.ArriveIn(5, Frame(2));
  EXPECT_EQ(AwaitResponse(activePort, 2, 2500), 0);
  const uint64_t took = link.clock.NowMs() - start;
  EXPECT_GE(took, 100u);
  EXPECT_LE(took, 102u);
}

TEST(AwaitResponse, SkipsFramesOfOtherIdsAndCountsThem) {
  test::ScriptedLink link;
  link.ArriveIn(3, Frame(139, {1, 2, 3, 4}));
  link.ArriveIn(4, Frame(133, {9, 9}));
  EXPECT_EQ(AwaitResponse(activePort, 133, 100), 0);
  EXPECT_EQ(framesSeen, 2u);
  EXPECT_EQ(RxFrame[4], 133);
  EXPECT_EQ(RxFrame[5], 9);
}

TEST(AwaitResponse, GivesUpAfterTheFirstPollAndWaitCountEmptyPolls) {
  test::ScriptedLink link;
  const uint64_t start = link.clock.NowMs();
  // Nothing arrives: 100 ms of first poll plus 620 empty 1-ms polls gives 720 ms.
  EXPECT_EQ(AwaitResponse(activePort, 2, 620), 1);
  const uint64_t took = link.clock.NowMs() - start;
  EXPECT_GE(took, 720u);
  EXPECT_LE(took, 722u);
  // A frame of another id keeps the wait going without using it up.
  link.ArriveIn(150, Frame(201));
  const uint64_t again = link.clock.NowMs();
  EXPECT_EQ(AwaitResponse(activePort, 2, 100), 1);
  EXPECT_EQ(framesSeen, 1u);
  EXPECT_GE(link.clock.NowMs() - again, 200u);
}

TEST(AwaitResponse, PumpsMessagesInTheFirstPollAndEveryTwoHundredMillisecondsOfSilence) {
  test::ScriptedLink link;
  AwaitResponse(activePort, 2, 1000);
  // 1000 empty polls of 1 ms make 1000 ms of silence, so five pumps follow the one in the first
  // poll.
  EXPECT_EQ(link.ui.pumps, 1 + 5);
  // Where a 1-ms read takes 15 ms, the window is still served about every
  // 200 ms of the 6-s wait (at the first empty poll after them), not every
  // 200 reads (3 s).
  link.script->readMicros = 15000;
  link.ui.pumps = 0;
  AwaitResponse(activePort, 2, 400);
  EXPECT_GE(link.ui.pumps, 6000 / 250);
}

struct ChunkCase {
  bool shortWait;
  uint16_t waitCount;
  size_t chunk;
};

void PrintTo(const ChunkCase& c, std::ostream* os) {
  *os << (c.shortWait ? "short wait " : "wait ") << c.waitCount;
}

class AwaitChunkSize : public ::testing::TestWithParam<ChunkCase> {};

TEST_P(AwaitChunkSize, ReadsInTheChunkSizeOfTheWaitAndKeepsIt) {
  test::ScriptedLink link;
  const ChunkCase& c = GetParam();
  link.ArriveIn(1, Frame(2));
  const int result = c.shortWait ? AwaitShortResponse(activePort, 2, c.waitCount)
                                 : AwaitResponse(activePort, 2, c.waitCount);
  EXPECT_EQ(result, 0);
  for (size_t asked : link.script->readSizes) EXPECT_EQ(asked, c.chunk);
  EXPECT_EQ(activePort->readChunkSize, c.chunk) << "the chunk size stays after the wait";
}

// A wait count of 15 reads in chunks of 10, and one of 16 or more reads in chunks of 128; the
// short wait of 800 reads 9.
INSTANTIATE_TEST_SUITE_P(Cases, AwaitChunkSize,
                         ::testing::Values(ChunkCase{false, 15, 10}, ChunkCase{false, 16, 128},
                                           ChunkCase{false, 2000, 128},
                                           ChunkCase{true, 800, 9}));

TEST(AwaitResponse, AFrameCutByATimeOutSpoilsTheNextAnswer) {
  test::ScriptedLink link;
  Bytes status = Frame(133, {1, 2, 3, 4, 5, 6});
  link.ArriveIn(1, Bytes(status.begin(), status.begin() + 7));
  EXPECT_EQ(AwaitResponse(activePort, 133, 50), 1);
  // Nothing resets the parser between requests: the next answer completes the
  // cut frame's body and fails its checksum.
  ResetReceive(activePort);
  // The cut frame announced seven body bytes and got three; the ack's A0 A2 01 00 completes that
  // body, and its 02 02 is read as the checksum.
  link.ArriveIn(1, Frame(2));
  EXPECT_EQ(AwaitResponse(activePort, 2, 50), 1);
  EXPECT_EQ(LinkStats.Ecks, 1);
}

}  // namespace
}  // namespace zq37
