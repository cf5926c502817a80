// What the simulated watch holds: its log read back the way the utility reads
// it (also across the wrap of the ring), a believable sailing session, and
// the ZQ19 track image.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdlib>

#include "sim/sailing_session.h"
#include "tests/sim/sim_test_util.h"
#include "sim/track_image.h"

namespace zq37::sim::test {
namespace {

using Bytes = std::vector<uint8_t>;

// The four 32-bit words of the answer to request 75, read by Get32 at offsets 0, 4, 8 and 12: the
// log area's start and size, the first logged byte and the first blank byte.
struct AreaInfo {
  uint32_t addr, size, cycStart, cycBlank;
};

// Uses only the first answer frame; .at(0) throws when the watch stays silent, so a missing answer
// fails the test instead of reading an empty payload.
AreaInfo LogInfo(WatchModel& watch) {
  const Bytes p = Ask(watch, Request(75)).at(0).payload;
  return {Get32(p, 0), Get32(p, 4), Get32(p, 8), Get32(p, 12)};
}

// Reads the log the way the utility's download does: blocks of at most 8192
// bytes from cyc_start, never past the end of the area, going on at 10000h.
Bytes DownloadLog(WatchModel& watch) {
  const AreaInfo info = LogInfo(watch);
  // When the blank byte lies behind the start, the ring has wrapped. Example: size 400000h, start
  // 310000h and blank 30000h give 400000h + 30000h - 310000h = 120000h logged bytes.
  const uint32_t logged = info.cycBlank >= info.cycStart ? info.cycBlank - info.cycStart
                                                         : info.size + info.cycBlank - info.cycStart;
  Bytes out;
  uint32_t address = info.cycStart;
  // Only whole 32-byte records are fetched: 100 logged bytes give 96.
  uint32_t left = logged / 32 * 32;
  while (left > 0) {
    // A block is also cut at the end of the area. Example: with the area ending at 410000h and
    // address 40F000h, at most 4096 bytes are asked for, even though 8192 are allowed.
    const uint32_t n = std::min({8192u, left, info.size + info.addr - address});
    const std::vector<WireFrame> frames = Ask(watch, ReadMemory(address, static_cast<uint16_t>(n)));
    EXPECT_EQ(frames.size(), 1u);
    // A missing or short answer ends the download with what has been read so far, so the caller's
    // comparison fails instead of the loop repeating the same address.
    if (frames.size() != 1 || frames[0].payload.size() != n) return out;
    out.insert(out.end(), frames[0].payload.begin(), frames[0].payload.end());
    address += n;
    // The read resumes at 10000h, the area start that log_area_info reports in these tests, not at
    // info.addr.
    if (address >= info.addr + info.size) address = 0x10000;
    left -= n;
  }
  return out;
}

// Seconds since 2000-01-01 of a packed time; December is month count 12 of
// its own year.
int64_t Seconds(uint32_t packed) {
  // Bits 22 and up count months, with 1 for January 2000. A count of 12 gives year 2000, month 12,
  // and a count of 13 gives year 2001, month 1.
  const int months = static_cast<int>(packed >> 22);
  const int year = 2000 + (months - 1) / 12;
  const int month = (months - 1) % 12 + 1;
  auto leap = [](int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; };
  static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  int64_t days = 0;
  for (int y = 2000; y < year; ++y) days += leap(y) ? 366 : 365;
  // February gets its leap day only when the fix's own year is a leap year; earlier years are
  // handled by the loop above.
  for (int m = 1; m < month; ++m) days += kDays[m - 1] + (m == 2 && leap(year) ? 1 : 0);
  // The day field in bits 17 to 21 starts at 1, hence the minus one. Hours sit in bits 12 to 16,
  // minutes in bits 6 to 11 and seconds in bits 0 to 5.
  days += ((packed >> 17) & 31) - 1;
  return days * 86400 + ((packed >> 12) & 31) * 3600 + ((packed >> 6) & 63) * 60 + (packed & 63);
}

TEST(WatchLog, BlockReadOf8192BytesReturnsTheLogBytesThenErasedFlash) {
  WatchModel watch(UnpacedConfig());
  const Bytes log = BuildSailingLog(37, 1234);
  const std::vector<WireFrame> block = Ask(watch, ReadMemory(0x10000, 8192));
  ASSERT_EQ(block.size(), 1u);
  EXPECT_EQ(block[0].payload, Bytes(log.begin(), log.begin() + 8192));

  // The blank byte follows 1234 records of 32 bytes from 10000h. A 32-byte read that starts 16
  // bytes before it must give the log's last 16 bytes, then 16 erased FFh bytes.
  const uint32_t blank = 0x10000 + 1234 * 32;
  const Bytes edge = Ask(watch, ReadMemory(blank - 16, 32)).at(0).payload;
  EXPECT_EQ(Bytes(edge.begin(), edge.begin() + 16), Bytes(log.end() - 16, log.end()));
  EXPECT_EQ(Bytes(edge.begin() + 16, edge.end()), Bytes(16, 0xFF));
}

// With a wrapped log, DownloadLog has to cross the area's end and go on at 10000h; the bytes must
// still come back as one session in order.
TEST(WatchLog, WrappedLogReadsBackInOrderAcrossTheEnd) {
  WatchConfig c = UnpacedConfig();
  c.wrappedLog = true;
  c.logPoints = 1000;
  WatchModel watch(c);
  const AreaInfo info = LogInfo(watch);
  EXPECT_LT(info.cycBlank, info.cycStart);
  EXPECT_EQ(DownloadLog(watch), BuildSailingLog(c.seed, 1000));
}

TEST(WatchLog, EmptyLogReadsAsErasedFlash) {
  WatchConfig c = UnpacedConfig();
  c.logPoints = 0;
  WatchModel watch(c);
  EXPECT_EQ(Ask(watch, ReadMemory(0x10000, 64)).at(0).payload, Bytes(64, 0xFF));
  const AreaInfo info = LogInfo(watch);
  EXPECT_EQ(info.cycBlank, info.cycStart);
}

// 131072 records of 32 bytes are 4 << 20 bytes, the whole 400000h area. Word 0 of the logger
// status reports the record count.
TEST(WatchLog, FullLogOfFourMebibytesDownloadsWhole) {
  WatchConfig c = UnpacedConfig();
  c.logPoints = 131072;
  WatchModel watch(c);
  EXPECT_EQ(Get32(Ask(watch, Request(5, {5})).at(0).payload, 0), 131072u);
  const Bytes log = DownloadLog(watch);
  EXPECT_EQ(log.size(), 4u << 20);
  EXPECT_EQ(log, BuildSailingLog(c.seed, 131072));
}

TEST(WatchLog, SessionLooksLikeSailing) {
  const uint32_t points = 20000;
  const Bytes log = BuildSailingLog(37, points);
  ASSERT_EQ(log.size(), points * 32u);
  EXPECT_EQ(log, BuildSailingLog(37, points)) << "the same seed gives the same session";
  EXPECT_NE(log, BuildSailingLog(38, points));

  const int64_t first = Seconds(DecodeLogFix(log.data()).utc);
  uint16_t top = 0;
  int longestStop = 0;
  int stop = 0;
  int turns = 0;
  for (uint32_t i = 0; i < points; ++i) {
    const LogFix f = DecodeLogFix(log.data() + i * 32);
    SCOPED_TRACE(i);
    // Each fix must be exactly one second after the one before, counted from the first fix.
    ASSERT_EQ(Seconds(f.utc) - first, int64_t{i})
        << "one fix a second";
    ASSERT_EQ(std::popcount(f.svidList), f.svCount);
    ASSERT_GE(f.hdop, 4);
    ASSERT_LE(f.hdop, 10);
    ASSERT_LT(f.cog, 36000);
    ASSERT_LT(std::abs(f.lat - 360105000), 500000) << "within a few km of the beach";
    ASSERT_LT(std::abs(f.lon + 56130000), 500000);
    top = std::max(top, f.sog);
    // The stop counter counts consecutive zero speeds and resets on any nonzero speed.
    stop = f.sog == 0 ? stop + 1 : 0;
    longestStop = std::max(longestStop, stop);
    if (i >= 10) {
      const LogFix before = DecodeLogFix(log.data() + (i - 10) * 32);
      // Compares the course with the course 10 fixes earlier. Taking the shorter way round the
      // circle means courses of 35000 and 1000 give 34000, then 2000, which is no turn. Only every
      // tenth fix is counted, so one turn is not counted ten times.
      const int swing = std::abs(f.cog - before.cog) % 36000;
      const bool turned = std::min(swing, 36000 - swing) > 15000 && before.sog > 300;
      if (turned && i % 10 == 0) ++turns;
    }
    if (i > 0) {
      const LogFix prev = DecodeLogFix(log.data() + (i - 1) * 32);
      ASSERT_LT(std::abs(f.sog - prev.sog), 250) << "no jumps beyond a board's acceleration";
    }
  }
  EXPECT_GT(top, 1200) << "planing speeds above 12 m/s";
  EXPECT_LT(top, 2000);
  EXPECT_GE(longestStop, 60) << "a rest in the water";
  EXPECT_GT(turns, 10) << "gybes and tacks";
  EXPECT_EQ(DecodeLogFix(log.data()).eeVel & 0x08, 0x08) << "the first fix starts a track";
}

TEST(WatchTracks, ImageHoldsThreeTracksAndAnErasedFourth) {
  WatchModel watch(UnpacedConfig());
  Bytes image;
  // Reads the first 64 KiB in 16 blocks of 4096 bytes. Each track has a 16384-byte slot, and each
  // point is 16 bytes: word 0 holds the packed time, word 4 a coordinate and byte 15 a speed.
  for (uint32_t a = 0; a < 65536; a += 4096) {
    const Bytes block = Ask(watch, ReadMemory(a, 4096)).at(0).payload;
    image.insert(image.end(), block.begin(), block.end());
  }
  ASSERT_EQ(image, BuildTrackImage(37));
  for (uint32_t t = 0; t < 3; ++t) {
    SCOPED_TRACE(t);
    const uint32_t n = CountTrackPoints(image, t);
    EXPECT_GT(n, 20u);
    EXPECT_LT(n, 1000u);
    int64_t previous = -1;
    for (uint32_t i = 0; i < n; ++i) {
      const Bytes point(image.begin() + t * 16384 + i * 16, image.begin() + t * 16384 + i * 16 + 16);
      const int64_t s = Seconds(Get32(point, 0));
      EXPECT_GT(s, previous);
      previous = s;
      EXPECT_LT(std::abs(static_cast<int32_t>(Get32(point, 4)) - 360105000), 500000);
      EXPECT_LT(point[15], 60) << "km/h";
    }
  }
  EXPECT_EQ(CountTrackPoints(image, 3), 0u);
  // The fourth slot's first time word is still erased.
  EXPECT_EQ(Get32(image, 3 * 16384), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace zq37::sim::test
