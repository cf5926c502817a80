// The watch answers every message of the catalogue with the right id and
// payload layout, and its state (identity, settings, POIs, flash, lists)
// changes the way the utility relies on.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "sim/sailing_session.h"
#include "tests/sim/sim_test_util.h"

namespace zq37::sim::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Gives the string's bytes, with a terminating zero unless nul is false.
Bytes Text(const std::string& s, bool nul = true) {
  Bytes b(s.begin(), s.end());
  if (nul) b.push_back(0);
  return b;
}

// One request and the ids of all the frames it gets, in order; an empty id list means that no
// answer may come.
struct CatalogueCase {
  const char* name;
  Bytes request;
  std::vector<uint8_t> answerIds;
  // Checks the last answer's payload; null when only its id matters.
  std::function<void(const Bytes&)> check;
};

Bytes Payload(std::initializer_list<uint8_t> b) { return Bytes(b); }

std::vector<CatalogueCase> Catalogue() {
  // These check helpers accept an empty payload, or one of exactly n bytes.
  auto empty = [](const Bytes& p) { EXPECT_TRUE(p.empty()); };
  auto length = [](size_t n) { return [n](const Bytes& p) { EXPECT_EQ(p.size(), n); }; };
  // Answer ids are the request id plus 128 (11 gives 139, 73 gives 201). Request 5 is answered
  // with its sub-code plus 128 (sub-code 2 gives 130). Id 2 is the plain acknowledgement that kAck
  // shows.
  std::vector<CatalogueCase> cases = {
      {"sync", Request(1), {2}, empty},
      {"pc_link_mode", Request(31), {2}, empty},
      {"set_serial", Request(5, {2, 0xFF, 0xC9, 0x9A, 0x3B}), {130},
       [](const Bytes& p) { EXPECT_EQ(p, Payload({0xFF, 0xC9, 0x9A, 0x3B})); }},
      {"set_user_name",
       Request(5, {3, 'a', 'n', 'n', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), {131},
       [](const Bytes& p) {
         ASSERT_EQ(p.size(), 16u);
         EXPECT_EQ(std::string(p.begin(), p.begin() + 4), std::string("ann\0", 4));
       }},
      {"quick_erase", Request(5, {4}), {2, 132}, empty},
      {"logger_status", Request(5, {5}), {133},
       [](const Bytes& p) {
         // The default watch reports 1234 records, a 400000h area and serial 12345, followed by
         // its zero-terminated name.
         ASSERT_EQ(p.size(), 16u);
         EXPECT_EQ(Get32(p, 0), 1234u);
         EXPECT_EQ(Get32(p, 4), 0x400000u);
         EXPECT_EQ(Get32(p, 8), 12345u);
         EXPECT_EQ(Bytes(p.begin() + 12, p.end()), Text("kim"));
       }},
      {"firmware", Request(5, {6}), {134}, [](const Bytes& p) { EXPECT_EQ(p, Text("V1.4Z0104O")); }},
      {"full_erase", Request(5, {11}), {2, 139}, empty},
      {"read_memory", ReadMemory(0, 4096), {132}, length(4096)},
      {"read_settings", Request(11), {139},
       [](const Bytes& p) { EXPECT_EQ(p, Payload({0x00, 0x00, 0x00, 0x10})); }},
      {"write_settings", Request(12, {0, 16, 0, 0x12}), {2}, empty},
      {"factory_reset", Request(15), {2}, empty},
      {"self_test", Request(19, {0x3B, 0, 0, 0x05}), {2, 147},
       [](const Bytes& p) { EXPECT_EQ(p, Payload({0x3B, 0, 0, 0x05})); }},
      {"track_write", Request(29, {0, 0, 0, 0, 2, 0, 0x12, 0x34}), {2}, empty},
      {"track_sector_erase", Request(30, {0, 0x10, 0, 0}), {2}, empty},
      {"read_poi", Request(48, {0}), {176}, length(8)},
      {"write_poi", Request(49, {3, 1, 0, 0, 0, 2, 0, 0, 0}), {2}, empty},
      {"delete_poi", Request(50, {1}), {2}, empty},
      {"battery", Request(52), {180},
       [](const Bytes& p) {
         ASSERT_EQ(p.size(), 4u);
         EXPECT_GT(Get16(p, 0), 350);  // a live lithium cell, in 0.01 V
         EXPECT_LT(Get16(p, 0), 430);
       }},
      {"track_write_240_probe", Request(53), {2}, empty},
      {"track_tag_delete", Request(55, {1}), {2}, empty},
      {"gps_signal", Request(65), {193}, length(2)},
      {"versions", Request(67), {195},
       [](const Bytes& p) { EXPECT_EQ(p, Text("TS2.10,B,GN_3.84_3187")); }},
      {"read_top_speeds", Request(73), {201}, length(40)},
      {"clear_top_speeds", Request(74), {2}, empty},
      {"log_area_info", Request(75), {203},
       [](const Bytes& p) {
         // The log starts at the area start, and the blank byte lies 1234 records of 32 bytes past
         // it.
         ASSERT_EQ(p.size(), 16u);
         EXPECT_EQ(Get32(p, 0), 0x10000u);
         EXPECT_EQ(Get32(p, 4), 0x400000u);
         EXPECT_EQ(Get32(p, 8), 0x10000u);
         EXPECT_EQ(Get32(p, 12), 0x10000u + 1234u * 32u);
       }},
      {"sbp_header", Request(76), {204},
       [](const Bytes& p) {
         // The header is 64 bytes. The 16-bit word at 0 is the text length plus 9, the
         // comma-separated text starts at byte 7, and the last byte is FFh.
         ASSERT_EQ(p.size(), 64u);
         const std::string text = "kim,000012345,1,V1.4Z0104O";
         EXPECT_EQ(Get16(p, 0), text.size() + 9);
         EXPECT_EQ(p[2], 0xA0);
         EXPECT_EQ(p[6], 0xFD);
         EXPECT_EQ(std::string(p.begin() + 7, p.begin() + 7 + text.size()), text);
         EXPECT_EQ(p[63], 0xFF);
       }},
      {"end_of_connection_is_not_answered", Request(14), {}, nullptr},
      {"unknown_id_is_not_answered", Request(99), {}, nullptr},
      {"unknown_sub_code_is_not_answered", Request(5, {9}), {}, nullptr},
  };
  // Each of these ten service ids is only acknowledged.
  for (uint8_t id : {20, 21, 22, 23, 24, 25, 26, 27, 64, 66})
    cases.push_back({"service_command", Request(id), {2}, empty});
  return cases;
}

TEST(WatchCatalogue, EveryRequestGetsItsAnswer) {
  for (const CatalogueCase& c : Catalogue()) {
    // Byte 4 of a request frame is its message id.
    SCOPED_TRACE(std::string(c.name) + " id " + std::to_string(c.request[4]));
    // Every case gets a fresh watch, so an erase or a new serial in one case cannot change the
    // answers of a later case.
    WatchModel watch(UnpacedConfig());
    const std::vector<WireFrame> frames = Ask(watch, c.request);
    std::vector<uint8_t> ids;
    for (const WireFrame& f : frames) {
      EXPECT_TRUE(f.checksumOk);
      ids.push_back(f.id);
    }
    EXPECT_EQ(ids, c.answerIds);
    // Only the last frame is checked. For quick_erase, that is the 132 frame after the
    // acknowledgement.
    if (c.check && !frames.empty()) c.check(frames.back().payload);
  }
}

TEST(WatchCatalogue, FrameWithBadChecksumIsIgnored) {
  WatchModel watch(UnpacedConfig());
  Bytes sync = Request(1);
  // Flipping one bit after the id byte breaks the checksum. The frame is still recorded in
  // Requests(), but it gets no answer.
  sync[5] ^= 0x01;
  EXPECT_TRUE(Ask(watch, sync).empty());
  EXPECT_EQ(watch.Requests().size(), 1u);
}

// Firmware V1.20G makes the settings record 7 bytes long instead of the default 4. Written
// settings must read back unchanged until request 15 restores the defaults.
TEST(WatchState, SettingsRecordLengthFollowsFirmwareAndSurvivesWriteAndReset) {
  WatchConfig c = UnpacedConfig();
  c.firmwareVersion = "V1.20G";
  WatchModel watch(c);
  EXPECT_EQ(Ask(watch, Request(11))[0].payload, Payload({0, 0, 0, 0x10, 0, 10, 0}));

  const Bytes written = {5, 0x1A, 2, 0x3F, 40, 30, 0x73};
  EXPECT_EQ(Ask(watch, Request(12, written))[0].id, 2);
  EXPECT_EQ(Ask(watch, Request(11))[0].payload, written);

  EXPECT_EQ(Ask(watch, Request(15))[0].id, 2);
  EXPECT_EQ(Ask(watch, Request(11))[0].payload, Payload({0, 0, 0, 0x10, 0, 10, 0}));
}

TEST(WatchState, NewIdentityShowsInLoggerStatusAndHeader) {
  WatchModel watch(UnpacedConfig());
  Ask(watch, Request(5, {2, 0x40, 0xE2, 0x01, 0}));  // 123456
  Ask(watch, Request(5, {3, 'R', 'I', 'D', 'E', 'R', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
  const Bytes status = Ask(watch, Request(5, {5}))[0].payload;
  EXPECT_EQ(Get32(status, 8), 123456u);
  EXPECT_EQ(Bytes(status.begin() + 12, status.end()), Text("RIDER"));
  const Bytes header = Ask(watch, Request(76))[0].payload;
  // In the header the serial appears with nine digits, zero-padded after the name.
  EXPECT_EQ(std::string(header.begin() + 7, header.begin() + 7 + 15), "RIDER,000123456");
}

// A POI write carries a slot byte and two 32-bit words. Reading a slot returns the 8 bytes,
// deleting it zeroes them, and slot 4 gets no answer at all.
TEST(WatchState, PoiSlotsKeepWhatIsWrittenAndEmptyOnDelete) {
  WatchModel watch(UnpacedConfig());
  Bytes poi = {2};
  Le32(poi, static_cast<uint32_t>(-335012345));
  Le32(poi, 1216457805u);
  Ask(watch, Request(49, poi));
  const Bytes read = Ask(watch, Request(48, {2}))[0].payload;
  EXPECT_EQ(static_cast<int32_t>(Get32(read, 0)), -335012345);
  EXPECT_EQ(Get32(read, 4), 1216457805u);
  Ask(watch, Request(50, {2}));
  EXPECT_EQ(Ask(watch, Request(48, {2}))[0].payload, Bytes(8, 0));
  EXPECT_TRUE(Ask(watch, Request(48, {4})).empty()) << "there are only four slots";
}

// The 40-byte answer holds ten 16-bit best speeds, then ten averages from byte 20 on. Each list
// falls from rank to rank, and every average is at most the top speed.
TEST(WatchState, TopSpeedsAreRankedFromTheLogAndClear) {
  WatchModel watch(UnpacedConfig());
  const Bytes p = Ask(watch, Request(73))[0].payload;
  for (int rank = 0; rank < 10; ++rank) {
    SCOPED_TRACE(rank);
    EXPECT_GT(Get16(p, 2 * rank), 0);
    EXPECT_GT(Get16(p, 20 + 2 * rank), 0);
    EXPECT_LE(Get16(p, 20 + 2 * rank), Get16(p, 0)) << "an average never beats the best speed";
    if (rank > 0) {
      EXPECT_LE(Get16(p, 2 * rank), Get16(p, 2 * rank - 2));
      EXPECT_LE(Get16(p, 20 + 2 * rank), Get16(p, 20 + 2 * rank - 2));
    }
  }
  Ask(watch, Request(74));
  EXPECT_EQ(Ask(watch, Request(73))[0].payload, Bytes(40, 0));
}

TEST(WatchState, TopSpeedsCanBeGivenAndPowerOffSilencesTheWatch) {
  WatchConfig c = UnpacedConfig();
  TopSpeeds given;
  given.best[0] = 1000;
  given.bestAverage[9] = 65535;
  c.topSpeeds = given;
  WatchModel watch(c);
  const Bytes p = Ask(watch, Request(73))[0].payload;
  EXPECT_EQ(Get16(p, 0), 1000);
  // bestAverage[9] sits at 20 + 2 × 9 = 38.
  EXPECT_EQ(Get16(p, 38), 65535);
  // Request 64 is one of the service commands. It is acknowledged, and from then on the watch is
  // silent.
  EXPECT_EQ(Ask(watch, Request(64))[0].id, 2);
  EXPECT_TRUE(Ask(watch, Request(1)).empty()) << "switched off, the watch answers nothing";
}

TEST(WatchState, GpsVersionIsNilForTheFirstQueries) {
  WatchConfig c = UnpacedConfig();
  c.gpsNilAnswers = 2;
  WatchModel watch(c);
  // Only the first gpsNilAnswers version queries report NIL instead of the receiver's version.
  EXPECT_EQ(Ask(watch, Request(67))[0].payload, Text("TS2.10,B,NIL"));
  EXPECT_EQ(Ask(watch, Request(67))[0].payload, Text("TS2.10,B,NIL"));
  EXPECT_EQ(Ask(watch, Request(67))[0].payload, Text("TS2.10,B,GN_3.84_3187"));
}

TEST(WatchState, GpsSignalAppearsOnlyAfterTheReceiverHasWarmedUp) {
  WatchConfig c = UnpacedConfig();
  c.gpsWarmupMs = 8000;
  WatchModel watch(c);
  // The signal reads zero before request 66 and again 4.9 s after it. At 8.2 s, beyond the 8000 ms
  // warm-up, it must show a real level.
  EXPECT_EQ(Ask(watch, Request(65), 0, 10'000).at(0).payload, Payload({0, 0}));
  Ask(watch, Request(66), 100'000, 10'000);
  EXPECT_EQ(Ask(watch, Request(65), 5'000'000, 10'000).at(0).payload, Payload({0, 0}));
  const Bytes signal = Ask(watch, Request(65), 8'200'000, 10'000).at(0).payload;
  EXPECT_GE(signal[0], 40) << "a receiver with a clear sky";
  EXPECT_NE(signal[1], 0);
}

TEST(WatchState, SelfTestReportsFailedItems) {
  WatchConfig c = UnpacedConfig();
  c.selfTestFailBits = 0x08;  // flash id
  WatchModel watch(c);
  const std::vector<WireFrame> frames = Ask(watch, Request(19, {0x3B, 0, 0, 0}));
  ASSERT_EQ(frames.size(), 2u);
  // The requested mask 3Bh without the failed bit 08h gives 33h in the result frame that follows
  // the acknowledgement.
  EXPECT_EQ(Get32(frames[1].payload, 0), 0x33u);
}

TEST(WatchState, TrackMemoryErasesProgramsAndLosesTags) {
  WatchModel watch(UnpacedConfig());
  // Track 2 starts at 8000h with a recorded point.
  EXPECT_NE(Get32(Ask(watch, ReadMemory(0x8000, 16))[0].payload, 0), 0xFFFFFFFFu);
  // Request 30 erases the 4096-byte sector at 8000h. The next sector, at 9000h, keeps its points.
  Ask(watch, Request(30, {0x00, 0x80, 0, 0}));
  EXPECT_EQ(Ask(watch, ReadMemory(0x8000, 4096))[0].payload, Bytes(4096, 0xFF));
  EXPECT_NE(Ask(watch, ReadMemory(0x9000, 16))[0].payload, Bytes(16, 0xFF))
      << "only one sector is erased";

  // The payload is the address 8010h in four bytes, a 16-bit count of 3 and the data. The read
  // from 800Fh shows FFh on both sides of the three written bytes.
  Ask(watch, Request(29, {0x10, 0x80, 0, 0, 3, 0, 0x11, 0x22, 0x33}));
  EXPECT_EQ(Ask(watch, ReadMemory(0x800F, 5))[0].payload, Payload({0xFF, 0x11, 0x22, 0x33, 0xFF}));

  Ask(watch, Request(55, {0}));
  EXPECT_EQ(Get32(Ask(watch, ReadMemory(0, 4))[0].payload, 0), 0u) << "a zero time ends track 1";
}

// After a quick erase, the first logged byte equals the first blank byte, the record count is zero
// and the log area reads as erased flash.
TEST(WatchState, ErasedLogIsEmptyAndReadsErased) {
  WatchModel watch(UnpacedConfig());
  Ask(watch, Request(5, {4}));
  const Bytes info = Ask(watch, Request(75))[0].payload;
  EXPECT_EQ(Get32(info, 8), Get32(info, 12));
  EXPECT_EQ(Get32(Ask(watch, Request(5, {5}))[0].payload, 0), 0u);
  EXPECT_EQ(Ask(watch, ReadMemory(0x10000, 64))[0].payload, Bytes(64, 0xFF));
}

}  // namespace
}  // namespace zq37::sim::test
