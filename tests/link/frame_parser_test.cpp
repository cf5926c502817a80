/*
 * Checks the byte-at-a-time frame parser against built frames and damaged byte streams. Frames
 * come from BuildFrame in little-endian order and go through FeedParser, whose nonzero return
 * marks a completed frame held in RxFrame. The checks then read the LinkStats error counters and
 * the fields of the global frameParser. A parameterized table covers framing and checksum cases,
 * and single tests cover a call holding two frames, an overlong body, the progress gauge and
 * ResetLinkStats. Each test begins with ResetFrameParser so that parser state and counters left by
 * an earlier test do not carry over.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/frame.h"
#include "link/frame_parser.h"
#include "link/platform.h"
#include "tests/support/recording_ui.h"

namespace zq37 {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Frame(uint8_t id, const Bytes& payload) {
  Bytes out(payload.size() + kFrameOverhead);
  BuildFrame(id, payload.data(), static_cast<uint16_t>(payload.size()), out.data(), false);
  return out;
}

Bytes Cat(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Feeds bytes one at a time; returns how many frames completed and the id of
// the last one.
struct FeedResult {
  int frames = 0;
  int lastId = -1;
};
// Feeding one byte per call lets every completed frame be seen, since a call returns at its
// completing byte; RxFrame[4] is the id, after the two start bytes and the two length bytes.
FeedResult FeedAll(const Bytes& bytes) {
  FeedResult r;
  for (uint8_t b : bytes) {
    if (FeedParser(&b, 1) != 0) {
      ++r.frames;
      r.lastId = RxFrame[4];
    }
  }
  return r;
}

struct ParserCase {
  std::string name;
  Bytes bytes;
  int frames;
  int lastId;
  uint16_t ea0, ecks, elen;
};

// Lets gtest name a failing case by its name instead of dumping its bytes.
void PrintTo(const ParserCase& c, std::ostream* os) { *os << c.name; }

class FrameParserTable : public ::testing::TestWithParam<ParserCase> {};

TEST_P(FrameParserTable, ReportsFramesAndCountsErrors) {
  ResetFrameParser();
  const ParserCase& c = GetParam();
  const FeedResult r = FeedAll(c.bytes);
  EXPECT_EQ(r.frames, c.frames);
  EXPECT_EQ(r.lastId, c.lastId);
  EXPECT_EQ(LinkStats.Ea0, c.ea0);
  EXPECT_EQ(LinkStats.Ecks, c.ecks);
  EXPECT_EQ(LinkStats.Elen, c.elen);
  EXPECT_EQ(frameParser.rxState, 0) << "the machine ends every case hunting";
}

Bytes WithByte(Bytes frame, size_t at, uint8_t value) {
  frame[at] = value;
  return frame;
}

const Bytes kAck = Frame(2, {});
const Bytes kStatus = Frame(133, {1, 2, 3, 4});

// kStatus is A0 A2 05 00 85 01 02 03 04 8F 00 B0 B3, so bytes 9 and 10 are the checksum's low and
// high byte; in kAck, byte 8 is the closing B3.
INSTANTIATE_TEST_SUITE_P(
    Cases, FrameParserTable,
    ::testing::Values(
        ParserCase{"clean", kStatus, 1, 133, 0, 0, 0},
        ParserCase{"garbage_before_start", Cat({{0x00, 0xB0, 0xFF, 0x13}, kAck}), 1, 2, 0, 0, 0},
        ParserCase{"back_to_back", Cat({kAck, kStatus}), 2, 133, 0, 0, 0},
        // The second A0 is taken as the byte after A0: the frame is lost.
        ParserCase{"a0_a0_a2", Cat({{0xA0}, kAck}), 0, -1, 1, 0, 0},
        ParserCase{"length_zero", Cat({{0xA0, 0xA2, 0x00, 0x00}, kAck}), 1, 2, 0, 0, 1},
        ParserCase{"checksum_low_wrong", WithByte(kStatus, 9, 0x00), 0, -1, 0, 1, 0},
        ParserCase{"checksum_high_wrong", WithByte(kStatus, 10, 0x01), 0, -1, 0, 1, 0},
        ParserCase{"bytes_skipped_before_b0",
                   Cat({Bytes(kAck.begin(), kAck.end() - 2), {0x11, 0xB3, 0x22, 0xB0, 0xB3}}),
                   1, 2, 0, 0, 0},
        ParserCase{"second_trailer_not_b3", WithByte(kAck, 8, 0xB4), 0, -1, 0, 0, 0},
        ParserCase{"body_of_256", Frame(132, Bytes(255, 0x5A)), 1, 132, 0, 0, 0},
        // 132 + 200 x FFh = C7BCh: only the low 15 bits travel, 47BCh.
        ParserCase{"body_sum_over_8000h", Frame(132, Bytes(200, 0xFF)), 1, 132, 0, 0, 0}),
    [](const auto& info) { return info.param.name; });

// Two frames arrive in one 22-byte call, and the parser returns at the ack's last byte, so a
// caller must feed the remaining bytes again itself.
TEST(FrameParser, StopsAtTheCompletingByteOfACall) {
  ResetFrameParser();
  const Bytes two = Cat({kAck, kStatus});
  EXPECT_NE(FeedParser(two.data(), static_cast<uint8_t>(two.size())), 0);
  EXPECT_EQ(RxFrame[4], 2);
  // The rest of the call was not looked at: the parser is still hunting.
  EXPECT_EQ(frameParser.rxState, 0);
}

// The body state accepts kMaxFrameBody bytes of an announced 65535; the next byte drops the frame
// and hunting resumes, so a following ack is still found.
TEST(FrameParser, AbandonsABodyLongerThanTheBuffer) {
  ResetFrameParser();
  Bytes head = {0xA0, 0xA2, 0xFF, 0xFF};  // 65535 body bytes announced
  FeedAll(head);
  const Bytes body(kMaxFrameBody, 0x01);
  FeedAll(body);
  EXPECT_EQ(frameParser.rxState, 4);
  const uint8_t one = 0x01;
  FeedParser(&one, 1);
  EXPECT_EQ(frameParser.rxState, 0);
  EXPECT_EQ(FeedAll(kAck).frames, 1);
}

// platform is global, so it is saved and restored around the recording UI; the restore still runs
// after a failed EXPECT.
TEST(FrameParser, StepsTheGaugeOnlyWhileItsTagIsZero) {
  test::RecordingUi ui;
  Platform saved = platform;
  platform.ui = &ui;
  ResetFrameParser();
  ui.gaugeTag = 1;
  FeedAll(kStatus);
  EXPECT_EQ(ui.gaugePosition, 0u);
  ui.gaugeTag = 0;
  FeedAll(kStatus);
  EXPECT_EQ(ui.gaugePosition, 5u) << "one step per body byte: id and four payload bytes";
  platform = saved;
}

// A0 00 counts one Ea0, then a frame announcing five body bytes gets two of them. ResetLinkStats
// zeroes the counters, rxRemaining and rxChecksum, but leaves rxState and rxCount.
TEST(FrameParser, ResetLinkStatsKeepsStateAndCount) {
  ResetFrameParser();
  FeedAll({0xA0, 0x00, 0xA0, 0xA2, 0x05, 0x00, 0x10, 0x20});
  ASSERT_EQ(LinkStats.Ea0, 1);
  ResetLinkStats();
  EXPECT_EQ(LinkStats.Ea0, 0);
  EXPECT_EQ(frameParser.rxState, 4);
  EXPECT_EQ(frameParser.rxCount, 2);
  EXPECT_EQ(frameParser.rxRemaining, 0);
  EXPECT_EQ(frameParser.rxChecksum, 0);
}

}  // namespace
}  // namespace zq37
