// The link against the simulated watch on the virtual clock: whole
// exchanges, with the watch's pacing and its faults.
#include <gtest/gtest.h>

#include <vector>

#include "link/frame_io.h"
#include "link/message_ids.h"
#include "link/payload.h"
#include "tests/support/simulated_link.h"

namespace zq37 {
namespace {

// The request is the address in four little-endian bytes, then the length in two. For example,
// address 10000h and length 8192 give 00 00 01 00 00 20. The read fails on a time-out or on a
// payload of another length; otherwise the payload is appended from RxFrame offset 5.
bool ReadBlock(uint32_t address, uint16_t length, std::vector<uint8_t>& out) {
  const uint8_t request[6] = {static_cast<uint8_t>(address), static_cast<uint8_t>(address >> 8),
                              static_cast<uint8_t>(address >> 16),
                              static_cast<uint8_t>(address >> 24),
                              static_cast<uint8_t>(length), static_cast<uint8_t>(length >> 8)};
  SendFrame(activePort, kMsgReadMemory, request, sizeof request);
  if (AwaitResponse(activePort, ResponseId(kMsgReadMemory), 620) != 0) return false;
  const PayloadReader block;
  if (block.Size() != length) return false;
  out.insert(out.end(), RxFrame + 5, RxFrame + 5 + length);
  return true;
}

uint32_t Utc(const std::vector<uint8_t>& log, size_t record) {
  // Records are 32 bytes long; the UTC is the little-endian word at offset 4. r[3] is widened
  // before the 24-bit shift so that the top byte does not go through a signed int.
  const uint8_t* r = log.data() + record * 32 + 4;
  return r[0] | (r[1] << 8) | (r[2] << 16) | (static_cast<uint32_t>(r[3]) << 24);
}

TEST(SimulatedLink, AWrappedLogReadsBackInOrderAcrossTheEndOfItsArea) {
  sim::WatchConfig config;
  config.wrappedLog = true;
  config.logPoints = 1000;
  test::SimulatedLink link(config);

  SendCommand(activePort, kMsgLogAreaInfo);
  ASSERT_EQ(AwaitResponse(activePort, ResponseId(kMsgLogAreaInfo), 2000), 0);
  uint32_t addr = 0, size = 0, start = 0, blank = 0;
  const PayloadReader info;
  ASSERT_TRUE(info.U32(0, addr) && info.U32(4, size) && info.U32(8, start) && info.U32(12, blank));
  ASSERT_LT(blank, start) << "a wrapped log ends below where it starts";
  // The log runs from start to the area's end, then from addr up to blank. For example, size
  // 40000, start 30000 and blank 22000 give 32000 bytes, which is 1000 records.
  const uint32_t total = size + blank - start;
  ASSERT_EQ(total, 1000u * 32);

  std::vector<uint8_t> log;
  uint32_t address = start;
  const uint64_t t0 = link.NowMs();
  while (log.size() < total) {
    const uint32_t left = total - static_cast<uint32_t>(log.size());
    // The block length is the smallest of 8192, what is left, and the room before the area's end,
    // so no block crosses the end; the next block starts again at addr.
    const uint16_t length =
        static_cast<uint16_t>(std::min<uint32_t>({8192, left, addr + size - address}));
    ASSERT_TRUE(ReadBlock(address, length, log)) << "block at " << std::hex << address;
    address += length;
    if (address >= addr + size) address = addr;
  }
  // Paced at the link rate: no faster than 46080 bytes a second.
  EXPECT_GE(link.NowMs() - t0, uint64_t{total} * 1000 / config.bytesPerSecond);
  // Strictly rising UTCs across all 1000 records show that the two pieces were joined in the right
  // order.
  for (size_t i = 1; i < 1000; ++i) {
    ASSERT_GT(Utc(log, i), Utc(log, i - 1)) << "record " << i;
  }
}

TEST(SimulatedLink, ALostAnswerTimesOutAndTheNextRequestIsAnswered) {
  sim::WatchConfig config;
  // Only the first answer is dropped: the first wait must run its whole length on the virtual
  // clock.
  config.faults.dropAnswer = 1;
  test::SimulatedLink link(config);
  const uint64_t t0 = link.NowMs();
  SendCommand(activePort, kMsgSync);
  EXPECT_EQ(AwaitResponse(activePort, kMsgAck, 2500), 1);
  EXPECT_GE(link.NowMs() - t0, 2600u);
  SendCommand(activePort, kMsgSync);
  // The second request gets its answer, so a lost answer leaves nothing stuck.
  EXPECT_EQ(AwaitResponse(activePort, kMsgAck, 2500), 0);
}

TEST(SimulatedLink, NoiseInFrontOfAnswersIsSkipped) {
  sim::WatchConfig config;
  // Forty noise bytes come before the answer, and the parser must skip them to find the frame.
  config.faults.noiseBytes = 40;
  test::SimulatedLink link(config);
  SendCommandByte(activePort, kMsgDeviceInfo, kInfoFirmwareVersion);
  ASSERT_EQ(AwaitResponse(activePort, ResponseId(kInfoFirmwareVersion), 2000), 0);
  EXPECT_EQ(PayloadReader().Text(0, 32), "V1.4Z0104O");
}

TEST(SimulatedLink, ACorruptAnswerIsCountedAndNeverAccepted) {
  sim::WatchConfig config;
  config.faults.corruptChecksum = 1;
  test::SimulatedLink link(config);
  SendCommand(activePort, kMsgSync);
  EXPECT_EQ(AwaitResponse(activePort, kMsgAck, 300), 1);
  // The single corrupt answer is counted once in Ecks and is never taken as the ack.
  EXPECT_EQ(LinkStats.Ecks, 1);
}

TEST(SimulatedLink, AnUnpluggedWatchEndsTheWaitAtOnce) {
  // Nothing more can come from a watch that is gone: the wait ends after its
  // first poll, not after its 500 polls.
  sim::WatchConfig config;
  // The watch answers the first request, checked just below, and is gone after that.
  config.faults.vanishAfter = 1;
  test::SimulatedLink link(config);
  SendCommand(activePort, kMsgSync);
  ASSERT_EQ(AwaitResponse(activePort, kMsgAck, 2500), 0);
  const uint64_t t0 = link.NowMs();
  SendCommand(activePort, kMsgSync);
  EXPECT_EQ(AwaitResponse(activePort, kMsgAck, 500), 1);
  EXPECT_TRUE(activePort->farSideGone);
  EXPECT_LE(link.NowMs() - t0, 110u);
}

}  // namespace
}  // namespace zq37
