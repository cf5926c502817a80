// The SBP file's layout: the record, the header and where the records start.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "logdata/sbp_header.h"
#include "logdata/sbp_loader.h"
#include "logdata/sbp_record.h"
#include "tests/logdata/record_bytes.h"

namespace zq37 {
namespace {

using Header = std::array<uint8_t, kSbpHeaderSize>;

TEST(SbpRecord, DecodesEveryFieldLittleEndianWhateverTheAlignment) {
  const test::RecordBytes bytes = test::EncodeRecord(test::WorkedExampleFix());
  // One byte off any natural alignment, as records sit after a header in a
  // byte buffer.
  std::vector<uint8_t> shifted(1, 0);
  shifted.insert(shifted.end(), bytes.begin(), bytes.end());
  const SbpRecord r = DecodeSbpRecord(shifted.data() + 1);
  EXPECT_EQ(r.hdop, 7);
  EXPECT_EQ(r.svCount, 9);
  EXPECT_EQ(r.msec, 200);
  EXPECT_EQ(r.utc, 0x2ACAC8B8u);
  EXPECT_EQ(r.svidList, 0x0434A2A4u);
  EXPECT_EQ(r.lat, 225012345);
  EXPECT_EQ(r.lon, -1133456789);
  EXPECT_EQ(r.alt, -1234);
  EXPECT_EQ(r.sog, 1000);
  EXPECT_EQ(r.cog, 12345);
  EXPECT_EQ(r.climbRate, -17);
  EXPECT_EQ(r.eeVel, 0x08);
  EXPECT_EQ(r.eeCr, 200);
}

TEST(SbpHeader, WorkedExampleByteForByte) {
  Header header;
  const uint16_t used = BuildSbpHeader({"RIDER", 12345678, 1, "V1.4Z0104O"}, header);
  const std::string text = "RIDER,012345678,1,V1.4Z0104O";
  ASSERT_EQ(text.size(), 28u);

  std::vector<uint8_t> expected = {37, 0, 0xA0, 0xA2, 0x00, 29, 0xFD};
  expected.insert(expected.end(), text.begin(), text.end());
  const std::vector<uint8_t> tail = {0x07, 0x53, 0xB0, 0xB3};  // checksum high byte first
  expected.insert(expected.end(), tail.begin(), tail.end());
  expected.resize(kSbpHeaderSize, 0xFF);  // 25 bytes of FFh at 39..63

  EXPECT_EQ(used, 39);
  EXPECT_EQ(std::vector<uint8_t>(header.begin(), header.end()), expected);
  EXPECT_TRUE(HasSbpHeader(header.data(), header.size()));
}

TEST(SbpHeader, IdentityTextFormatsSerialAndMode) {
  EXPECT_EQ(FormatIdentityText({"kim", 12345, 1, "V1.4Z0104O"}), "kim,000012345,1,V1.4Z0104O");
  EXPECT_EQ(FormatIdentityText({"", -5, 3, "X"}), ",-00000005,3,X");
}

// A 51-character text fills the header to byte 61; a longer one is cut to
// 51 characters so that the frame keeps its checksum and end bytes inside
// the 64 bytes.
TEST(SbpHeader, TextFillsAtMost51CharactersAndTheFrameStaysWhole) {
  const std::string firmware = "V1.4Z0104O";
  const std::string user51(51 - std::string(",000000001,2,").size() - firmware.size(), 'U');
  for (const std::string& user : {user51, user51 + "TOO LONG BY FAR"}) {
    SCOPED_TRACE(user.size());
    Header header;
    const SbpIdentity identity{user, 1, 2, firmware};
    const std::string text = FormatIdentityText(identity);
    ASSERT_EQ(text.size(), 51u);
    EXPECT_EQ(text, (user + ",000000001,2," + firmware).substr(0, 51));

    EXPECT_EQ(BuildSbpHeader(identity, header), 62);
    EXPECT_EQ(header[0], 60);
    EXPECT_EQ(header[1], 0);
    EXPECT_EQ(std::string(header.begin() + 7, header.begin() + 58), text);
    EXPECT_EQ(header[60], 0xB0);
    EXPECT_EQ(header[61], 0xB3);
    EXPECT_EQ(header[62], 0xFF);
    EXPECT_EQ(header[63], 0xFF);
  }
}

TEST(SbpHeader, DetectedByFrameStartAndMarkerOnly) {
  struct Case {
    std::vector<uint8_t> bytes;
    bool header;
  };
  for (const Case& c :
       {Case{{0, 0, 0xA0, 0xA2, 0, 0, 0xFD}, true},
        Case{{0, 0, 0xA0, 0xA2, 0, 0}, false},  // fewer than 7 bytes
        Case{{0, 0, 0xA0, 0xA2, 0, 0, 0x04}, false}, Case{{0, 0, 0xA2, 0xA0, 0, 0, 0xFD}, false}}) {
    EXPECT_EQ(HasSbpHeader(c.bytes.data(), c.bytes.size()), c.header)
        << ::testing::PrintToString(c.bytes);
  }
}

TEST(SbpRecords, StartAfterAHeaderAndIgnoreTrailingBytes) {
  struct Case {
    const char* name;
    uint32_t size;
    bool header;
    uint32_t recordBytes;
    uint32_t count;
  };
  for (const Case& c : {Case{"header_only", 64, true, 0, 0}, Case{"short_header", 40, true, 0, 0},
                        Case{"header_and_two", 64 + 64 + 5, true, 69, 2},
                        Case{"no_header_100_bytes", 100, false, 100, 3}}) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> file(c.size, 0x11);
    if (c.header) {
      Header header;
      BuildSbpHeader({"kim", 1, 1, "V1"}, header);
      std::copy_n(header.begin(), std::min<size_t>(c.size, header.size()), file.begin());
    }
    const SbpRecords records = FindSbpRecords(file.data(), c.size);
    // Never past the end of the buffer, even for a file cut inside its header.
    EXPECT_EQ(records.first, file.data() + (c.header ? std::min<uint32_t>(c.size, 64) : 0));
    EXPECT_EQ(records.byteCount, c.recordBytes);
    EXPECT_EQ(records.count, c.count);
  }
}

}  // namespace
}  // namespace zq37
