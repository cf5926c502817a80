// The sentences of ZQ19 track points and where a track's list of points ends.
#include "export/track_nmea.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "logdata/nmea_checksum.h"
#include "sim/packed_utc.h"

namespace zq37 {
namespace {

// Packs one track point little-endian: the packed UTC time at 0, latitude and longitude at 4 and
// 8, altitude plus 1000 at 12–13, then the course and km/h bytes. The cases give latitude in 1e-7
// degree, so 360105000 is 36.0105°, written as 3600.6300 (36° 0.63').
std::vector<uint8_t> PointBytes(const sim::UtcTime& time, int32_t lat, int32_t lon,
                                uint16_t altPlus1000, uint8_t course, uint8_t speedKmh) {
  std::vector<uint8_t> b(kTrkPointSize);
  const auto put32 = [&](size_t at, uint32_t v) {
    // Low byte first, so 0x01020304 is stored as 04 03 02 01.
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
  };
  put32(0, sim::PackUtc(time));
  // A negative latitude keeps its two's-complement bits, and the sentence then shows it as S (or W
  // for longitude).
  put32(4, static_cast<uint32_t>(lat));
  put32(8, static_cast<uint32_t>(lon));
  // The field holds the altitude plus 1000 m, so 1003 is 3.0 M and 0 is -1000.0 M.
  b[12] = static_cast<uint8_t>(altPlus1000);
  b[13] = static_cast<uint8_t>(altPlus1000 >> 8);
  b[14] = course;
  b[15] = speedKmh;
  return b;
}

// The sentence with its checksum and line end, from the text before "*".
std::string Sentence(std::string body) {
  AppendNmeaChecksum(body, NmeaLineEnd::kCrLf);
  return body;
}

TEST(TrackSentences, PointsBecomeGgaThenRmc) {
  struct Case {
    const char* what;
    std::vector<uint8_t> point;
    const char* gga;
    const char* rmc;
  };
  // Speeds go from km/h to knots by 0.54, so 10 km/h becomes 5.40. The time is hhmmss in GGA and
  // hhmmss.000 in RMC, and the date is ddmmyy.
  const Case cases[] = {
      {"a point off Tarifa at 10 km/h",
       PointBytes({2013, 8, 17, 9, 30, 15}, 360105000, -56130000, 1003, 41, 10),
       "$GPGGA,093015,3600.6300,N,00536.7800,W,1,04,,3.0,M,,,,",
       "$GPRMC,093015.000,A,3600.6300,N,00536.7800,W,5.40,41.00,170813,,"},
      {"altitude field 0 and standing still, half a degree south",
       PointBytes({2014, 1, 2, 0, 0, 0}, -5000000, 0, 0, 0, 0),
       "$GPGGA,000000,0030.0000,S,00000.0000,E,1,04,,-1000.0,M,,,,",
       "$GPRMC,000000.000,A,0030.0000,S,00000.0000,E,0.00,0.00,020114,,"},
      {"100 km/h is 54.00 knots; December; the largest course byte",
       PointBytes({2013, 12, 31, 23, 59, 59}, 0, 1800000000, 1000, 255, 100),
       "$GPGGA,235959,0000.0000,N,18000.0000,E,1,04,,0.0,M,,,,",
       "$GPRMC,235959.000,A,0000.0000,N,18000.0000,E,54.00,255.00,311213,,"},
      {"150 km/h is 81.00 knots with the watch's factor (80.99 with 1852 m)",
       PointBytes({2014, 3, 4, 5, 6, 7}, 10, -10, 2000, 1, 150),
       "$GPGGA,050607,0000.0001,N,00000.0001,W,1,04,,1000.0,M,,,,",
       "$GPRMC,050607.000,A,0000.0001,N,00000.0001,W,81.00,1.00,040314,,"},
  };
  for (const Case& c : cases) {
    char out[kTrkNmeaBufferBytes];
    // The count starts at 99, so the check shows that WriteTrkNmea sets it rather than leaving it
    // as it was.
    uint32_t points = 99;
    // The data holds exactly one point, so the list ends there although the caller allows 5.
    const size_t length = WriteTrkNmea(c.point.data(), kTrkPointSize, 5, out, points);
    EXPECT_EQ(std::string(out, length), Sentence(c.gga) + Sentence(c.rmc)) << c.what;
    EXPECT_EQ(points, 1u) << c.what;
  }
}

TEST(TrackSentences, ListEndsAtTheMarkerOrAfterAThousandPoints) {
  const std::vector<uint8_t> point = PointBytes({2013, 8, 17, 9, 0, 0}, 360000000, 0, 1000, 0, 0);
  // Builds a whole area: `valid` points, then `marker` (when set), the rest FFh.
  const auto area = [&](uint32_t valid, std::optional<uint32_t> marker) {
    std::vector<uint8_t> a(kTrkAreaSize, 0xFF);
    // Points sit 16 bytes apart, so point i starts at byte i * 16.
    for (uint32_t i = 0; i < valid; ++i) std::copy(point.begin(), point.end(), a.begin() + i * 16);
    if (marker) {
      // The marker word goes low byte first, directly after the last valid point; with 3 points it
      // starts at byte 48.
      for (int i = 0; i < 4; ++i) a[valid * 16 + i] = static_cast<uint8_t>(*marker >> (8 * i));
    }
    return a;
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> area;
    uint32_t maxPoints;
    uint32_t expected;
  };
  // The list ends at a word of 0 or FFFFFFFFh (as in an erased area) where the next point's time
  // would be. It also ends at 1000 points or at the caller's maximum, whichever comes first.
  const Case cases[] = {
      {"erased area", area(0, std::nullopt), 1000, 0},
      {"first word 0", area(0, 0u), 1000, 0},
      {"three points, then 0", area(3, 0u), 1000, 3},
      {"three points, then FFFFFFFFh", area(3, 0xFFFFFFFFu), 1000, 3},
      {"1001 points: the 1001st is never read", area(1001, std::nullopt), 1000, 1000},
      {"a full area of 1024 points", area(1024, std::nullopt), 1000, 1000},
      {"the caller's maximum", area(10, std::nullopt), 4, 4},
  };
  // One buffer serves every case; only the returned length of it is read.
  std::vector<char> out(kTrkNmeaBufferBytes);
  for (const Case& c : cases) {
    uint32_t points = 99;
    const size_t length = WriteTrkNmea(c.area.data(), kTrkAreaSize, c.maxPoints, out.data(), points);
    EXPECT_EQ(points, c.expected) << c.what;
    const std::string text(out.data(), length);
    // Each point becomes two CRLF-ended sentences, so 3 points give 6 newlines.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2 * c.expected) << c.what;
  }
}

}  // namespace
}  // namespace zq37
