/*
 * Checks frame encoding and sending: FrameChecksum, BuildFrame in both byte orders, the bytes and
 * write sizes the Send functions put on a scripted link, refused writes, and PayloadReader's
 * bounds. A frame is A0 A2, a two-byte length of id plus payload, the id, the payload, a two-byte
 * checksum and B0 B3, so an empty payload gives nine bytes.
 */
#include <gtest/gtest.h>

#include <vector>

#include "link/frame.h"
#include "link/frame_io.h"
#include "link/payload.h"
#include "tests/support/scripted_link.h"

namespace zq37 {
namespace {

using Bytes = std::vector<uint8_t>;

Bytes Build(uint8_t id, const Bytes& payload, bool bigEndian) {
  Bytes out(payload.size() + kFrameOverhead);
  const uint16_t n = BuildFrame(id, payload.data(), static_cast<uint16_t>(payload.size()),
                                out.data(), bigEndian);
  EXPECT_EQ(n, out.size());
  return out;
}

// The result is the byte sum kept to 16 bits and then masked to its low 15.
TEST(FrameChecksum, SumsInSixteenBitsAndKeepsFifteen) {
  const Bytes ff(300, 0xFF);  // 300 * 255 = 76500 = 12AD4h: 16 bits give 2AD4h
  EXPECT_EQ(FrameChecksum(ff.data(), 300), 0x2AD4);
  const Bytes high(129, 0xFF);  // 807Fh: the top bit goes
  EXPECT_EQ(FrameChecksum(high.data(), 129), 0x007F);
  EXPECT_EQ(FrameChecksum(nullptr, 0), 0);
}

// For id 253 and payload 61 62 63, the length is 4 and the checksum is 253 + 97 + 98 + 99 = 547 =
// 0223h; the flag swaps the byte order of both.
TEST(BuildFrame, WritesBothByteOrders) {
  EXPECT_EQ(Build(253, {0x61, 0x62, 0x63}, true),
            (Bytes{0xA0, 0xA2, 0x00, 0x04, 0xFD, 0x61, 0x62, 0x63, 0x02, 0x23, 0xB0, 0xB3}));
  EXPECT_EQ(Build(253, {0x61, 0x62, 0x63}, false),
            (Bytes{0xA0, 0xA2, 0x04, 0x00, 0xFD, 0x61, 0x62, 0x63, 0x23, 0x02, 0xB0, 0xB3}));
  EXPECT_EQ(Build(2, {}, false), (Bytes{0xA0, 0xA2, 0x01, 0x00, 0x02, 0x02, 0x00, 0xB0, 0xB3}));
}

// SendCommand and SendCommandByte each write their whole frame at once, 9 and 10 bytes; SendFrame
// writes header with id (5), payload (6) and checksum with trailer (4) separately.
TEST(SendOperations, WriteTheExactBytesInTheRightNumberOfWrites) {
  test::ScriptedLink link;
  SendCommand(activePort, 1);
  SendCommandByte(activePort, 5, 6);
  const Bytes payload = {0x00, 0x00, 0x01, 0x00, 0x00, 0x20};
  EXPECT_EQ(SendFrame(activePort, 4, payload.data(), 6), 0);

  Bytes expected = {0xA0, 0xA2, 0x01, 0x00, 0x01, 0x01, 0x00, 0xB0, 0xB3,
                    0xA0, 0xA2, 0x02, 0x00, 0x05, 0x06, 0x0B, 0x00, 0xB0, 0xB3};
  const Bytes frame = Build(4, payload, false);
  expected.insert(expected.end(), frame.begin(), frame.end());
  EXPECT_EQ(link.script->written, expected);
  EXPECT_EQ(link.script->writeSizes, (std::vector<size_t>{9, 10, 5, 6, 4}));
}

TEST(SendOperations, ARefusedWriteDoesNotHangAndIsReportedByWritePort) {
  test::ScriptedLink link;
  link.script->refuseWrites = true;
  const uint8_t byte = 0x55;
  EXPECT_FALSE(WritePort(activePort, &byte, 1));
  EXPECT_EQ(SendFrame(activePort, 12, &byte, 1), 0);  // always success; the wait tells
  EXPECT_FALSE(WritePort(nullptr, &byte, 1));
}

// Each read succeeds only when all its bytes lie inside the six. Offsets near SIZE_MAX must fail
// instead of wrapping when the width is added, and a failed U32 leaves its output untouched.
// Values are little-endian: bytes 3 4 5 6 give 06050403h.
TEST(PayloadReader, ReadsOnlyInsideThePayloadWhateverTheOffset) {
  const uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
  const PayloadReader payload(bytes, sizeof bytes);
  struct Case {
    size_t offset;
    bool u8, u16, u32;
  };
  const size_t huge = SIZE_MAX;
  for (const Case& c : {Case{0, true, true, true}, Case{2, true, true, true},
                        Case{3, true, true, false}, Case{5, true, false, false},
                        Case{6, false, false, false}, Case{huge, false, false, false},
                        Case{huge - 1, false, false, false}, Case{huge - 3, false, false, false}}) {
    uint8_t v8 = 0xEE;
    uint16_t v16 = 0xEEEE;
    uint32_t v32 = 0xEEEEEEEE;
    EXPECT_EQ(payload.U8(c.offset, v8), c.u8) << c.offset;
    EXPECT_EQ(payload.U16(c.offset, v16), c.u16) << c.offset;
    EXPECT_EQ(payload.U32(c.offset, v32), c.u32) << c.offset;
    if (!c.u32) {
      EXPECT_EQ(v32, 0xEEEEEEEEu) << c.offset;
    }
  }
  uint32_t v = 0;
  ASSERT_TRUE(payload.U32(2, v));
  EXPECT_EQ(v, 0x06050403u);
  EXPECT_EQ(payload.Text(huge, 10), "");
}

}  // namespace
}  // namespace zq37
