// The settings record, its boxes, and the read, write and reset exchanges.
#include "device/device_settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "link/frame.h"
#include "tests/support/scripted_link.h"
#include "tests/support/simulated_link.h"

namespace zq37 {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

using Bytes = std::vector<uint8_t>;

// Each test gets a fresh simulated link, and the watch in it records every request frame it
// receives, so a test can check the exact bytes a call sent.
class DeviceSettingsTest : public ::testing::Test {
 protected:
  // currentSettings is shared outside the fixture and serves as the base that SettingsFromBoxes
  // builds on, so it is reset here to keep values read or chosen by an earlier test out of the
  // record a write sends.
  void SetUp() override { currentSettings = DeviceSettings{}; }
  // Needs at least one request to have been sent, since back() is taken on the recorded list.
  const Bytes& LastRequest() const { return link.watch->Requests().back(); }
  test::SimulatedLink link;
};

// The boxes chosen in the window, as item indices.
SettingsBoxIndices Boxes(int log, int minSpeed, int unit, int utc, int avg = 9, int genie = 0,
                         int action = 0, int font = 0, int history = 0, int scroll = 0) {
  // Fields keep the parameter order, log mode first; in the cases below an average index of 59
  // packs as 60 seconds.
  return {log, minSpeed, unit, utc, avg, genie, action, font, history, scroll};
}

// Short form (extended false): the choice is built on currentSettings, so any field without a box
// here comes from the last read, which after SetUp is the default.
TEST_F(DeviceSettingsTest, WriteSendsTheShortRecordOfTheBoxes) {
  // +08:00, KM, 1HZ, minimum speed 2.
  const DeviceSettings chosen = SettingsFromBoxes(Boxes(1, 2, 0, 40), false, currentSettings);
  // Read, write and reset all return 0 on success and 1 on failure.
  EXPECT_EQ(WriteDeviceSettings(chosen, false), 0);
  // Compared as a whole frame, so any change in header, length, payload order or checksum fails
  // this check.
  EXPECT_EQ(LastRequest(),
            (Bytes{0xA0, 0xA2, 0x05, 0x00, 0x0C, 0x00, 0x10, 0x00, 0x12, 0x2E, 0x00, 0xB0, 0xB3}));
  EXPECT_THAT(link.ui.memoLines, ElementsAre("Settings updated successfully."));
}

// Each case encodes the long record from box indices, checks one byte, then decodes it and maps it
// back to indices, so the packing and the box tables must be exact inverses for these values.
TEST(SettingsRecord, FieldsPackIntoTheirBits) {
  struct Case {
    const char* name;
    SettingsBoxIndices boxes;
    size_t byte;
    uint8_t value;
  };
  const Case cases[] = {
      {"+13:00", Boxes(0, 0, 0, 50), 1, 0x1A},
      {"-12:00", Boxes(0, 0, 0, 0), 1, 0xE8},
      {"SMART, 15", Boxes(3, 15, 0, 24), 3, 0x3F},
      {"scroll 3, history, NS AVG, BIG", Boxes(0, 0, 0, 24, 9, 0, 1, 1, 1, 3), 6, 0x73},
      {"60 s average", Boxes(0, 0, 0, 24, 59), 5, 60},
      {"genie 63", Boxes(0, 0, 0, 24, 9, 63), 4, 63},
  };
  for (const Case& c : cases) {
    // Zero-filled and sized for the long form, so bits that no field sets stay 0.
    uint8_t record[kLongSettingsSize] = {};
    // The base is a default DeviceSettings, so nothing from currentSettings can reach the record.
    EncodeSettingsRecord(SettingsFromBoxes(c.boxes, true, DeviceSettings{}), true, record);
    EXPECT_EQ(record[c.byte], c.value) << c.name;
    // And back: the record selects the same boxes.
    DeviceSettings decoded;
    DecodeSettingsRecord(record, true, decoded);
    EXPECT_EQ(BoxIndicesOf(decoded), c.boxes) << c.name;
  }
}

// Decoding the short form must set only what the short record carries and leave speedAvg and
// scrollSec as they were set before.
TEST(SettingsRecord, ShortRecordLeavesTheLongFieldsAlone) {
  DeviceSettings s;
  s.speedAvg = 20;
  s.scrollSec = 2;
  // The bytes past the short part are all set, so any read of them in the short form would change
  // speedAvg or scrollSec.
  const uint8_t record[kLongSettingsSize] = {3, 0xE8, 2, 0x3F, 0xFF, 0xFF, 0xFF};
  DecodeSettingsRecord(record, false, s);
  EXPECT_EQ(s.language, 3);
  EXPECT_EQ(s.utcOffset, -24);
  EXPECT_EQ(s.unit, 2);
  EXPECT_EQ(s.logMode, 3);
  EXPECT_EQ(s.minSpeed, 15);
  EXPECT_EQ(s.speedAvg, 20);
  EXPECT_EQ(s.scrollSec, 2);
  // Never read in the long form: the average box has no item for 0 seconds.
  EXPECT_EQ(BoxIndicesOf(DeviceSettings{})[kBoxSpeedAvg], -1);
  EXPECT_EQ(BoxIndicesOf(s)[kBoxUtcOffset], 0);  // E8h selects "-12:00"
}

// SettingsFromBoxes takes an index of -1 as no selection and keeps the base's value, while a
// selected box overrides it: minSpeed 4 becomes 7.
TEST(SettingsRecord, BoxWithoutSelectionKeepsTheValueLastRead) {
  DeviceSettings read;
  read.utcOffset = 16;
  read.speedAvg = 10;
  read.minSpeed = 4;
  SettingsBoxIndices boxes = BoxIndicesOf(read);
  boxes[kBoxUtcOffset] = -1;
  boxes[kBoxSpeedAvg] = -1;
  boxes[kBoxMinSpeed] = 7;
  const DeviceSettings chosen = SettingsFromBoxes(boxes, true, read);
  EXPECT_EQ(chosen.utcOffset, 16);
  EXPECT_EQ(chosen.speedAvg, 10);
  EXPECT_EQ(chosen.minSpeed, 7);
}

// Uses its own link configured with a firmware text ending in G rather than the fixture's.
TEST(DeviceSettingsLong, ReadTakesTheRecordAndWriteSendsItsLanguageBack) {
  sim::WatchConfig longRecord;
  longRecord.firmwareVersion = "1.20G";
  test::SimulatedLink link(longRecord);
  currentSettings = DeviceSettings{};
  auto LastRequest = [&] { return link.watch->Requests().back(); };
  // A write before any read sends language 0.
  WriteDeviceSettings(SettingsFromBoxes(Boxes(1, 0, 0, 24), false, currentSettings), false);
  EXPECT_EQ(LastRequest()[5], 0);

  ASSERT_EQ(
      WriteDeviceSettings(
          SettingsFromBoxes(Boxes(2, 3, 1, 26, 19, 5, 1, 1, 0, 2), true, currentSettings), true),
      0);
  EXPECT_EQ(LastRequest()[2], 8);  // length: id + 7 bytes
  // Cleared before the read, so the check below passes only if the read took the values from the
  // watch rather than from what the write left behind.
  currentSettings = DeviceSettings{};
  ASSERT_EQ(ReadDeviceSettings(true), 0);
  EXPECT_EQ(BoxIndicesOf(currentSettings), Boxes(2, 3, 1, 26, 19, 5, 1, 1, 0, 2));
  EXPECT_EQ(link.ui.memoLines.back(), "Settings read successfully.");
}

// Success is reported both as a box and as a memo line.
TEST_F(DeviceSettingsTest, FactoryResetAcknowledged) {
  EXPECT_EQ(FactoryResetSettings(), 0);
  EXPECT_EQ(LastRequest(), (Bytes{0xA0, 0xA2, 0x01, 0x00, 0x0F, 0x0F, 0x00, 0xB0, 0xB3}));
  EXPECT_THAT(link.ui.messages, ElementsAre("Settings reset successfully."));
  EXPECT_THAT(link.ui.memoLines, ElementsAre("Settings reset successfully."));
}

// Each failing operation returns 1, shows exactly one box and adds nothing to the memo.
TEST(SettingsFailures, EachOperationSaysWhatFailed) {
  struct Case {
    const char* name;
    bool portOpen;
    std::function<int()> run;
    const char* box;
  };
  const Case cases[] = {
      {"read, no port", false, [] { return ReadDeviceSettings(false); },
       "Com port not open Error!"},
      {"write, no port", false, [] { return WriteDeviceSettings({}, false); },
       " Com port not open Error!"},
      {"reset, no port", false, [] { return FactoryResetSettings(); }, "Com port not open Error!"},
      {"read, no answer", true, [] { return ReadDeviceSettings(false); }, "Settings read failed!"},
      {"write, no answer", true, [] { return WriteDeviceSettings({}, false); },
       "Settings updated failed!"},
      {"reset, no answer", true, [] { return FactoryResetSettings(); }, "Factory reset failed,"},
  };
  for (const Case& c : cases) {
    sim::WatchConfig silent;
    silent.faults.dropAnswer = 1;
    // With portOpen false the call fails before anything goes out; with the port open, dropAnswer
    // 1 drops the watch's first answer, so the single request never gets one.
    test::SimulatedLink link(silent, c.portOpen);
    currentSettings = DeviceSettings{};
    // Set to a non-default value so that a failed read copying anything into currentSettings would
    // show in the check below.
    currentSettings.unit = 2;
    EXPECT_EQ(c.run(), 1) << c.name;
    EXPECT_THAT(link.ui.messages, ElementsAre(c.box)) << c.name;
    EXPECT_TRUE(link.ui.memoLines.empty()) << c.name;
    // rfind from position 0 is a prefix test, so only the read cases check currentSettings.
    if (std::string(c.name).rfind("read", 0) == 0) {
      EXPECT_EQ(currentSettings.unit, 2) << c.name;  // nothing taken from a failed read
    }
  }
}

// The settings answer 139 with this payload, as the watch would frame it.
Bytes SettingsAnswer(const Bytes& payload) {
  // Sized as the payload plus kFrameOverhead, the room BuildFrame needs for the framing around it;
  // an empty payload gives a frame of only that overhead.
  Bytes frame(payload.size() + kFrameOverhead);
  BuildFrame(139, payload.data(), static_cast<uint16_t>(payload.size()), frame.data(), false);
  return frame;
}

// A good long read first fills the receive buffer; a later answer shorter than the form asks for
// must fail and leave currentSettings as it was instead of being completed from the stale bytes.
TEST(SettingsShortAnswer, IsAFailedReadThatTakesNothing) {
  struct Case {
    const char* name;
    bool extended;
    Bytes payload;
  };
  const Case cases[] = {
      {"empty, short form", false, {}},
      {"empty, long form", true, {}},
      {"three bytes, short form", false, {1, 2, 3}},
      {"short form where the long is kept", true, {1, 2, 1, 0x12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    test::ScriptedLink link;
    // A good long record first leaves its bytes in the receive buffer.
    link.ArriveIn(1, SettingsAnswer({3, 0xF8, 1, 0x25, 2, 7, 0x33}));
    ASSERT_EQ(ReadDeviceSettings(true), 0);
    const DeviceSettings before = currentSettings;
    // Arrives 1 ms after the request, as the first answer did, so only the payload length decides
    // the outcome.
    link.ArriveIn(1, SettingsAnswer(c.payload));
    EXPECT_EQ(ReadDeviceSettings(c.extended), 1);
    EXPECT_THAT(link.ui.messages, ElementsAre("Settings read failed!"));
    EXPECT_EQ(link.ui.memoLines.size(), 1u);  // only the first read's line
    EXPECT_EQ(BoxIndicesOf(currentSettings), BoxIndicesOf(before));
    EXPECT_EQ(currentSettings.language, before.language);
  }
}

}  // namespace
}  // namespace zq37
