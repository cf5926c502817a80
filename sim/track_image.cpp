/*
 * Builds a 64 KB image holding three synthetic tracks, each in its own 16384-byte area with all
 * unused bytes left at FFh, and counts the points of one area back the way a reader would. Every
 * value comes from one SimRandom, drawn in a fixed order: the three counts, then per track a start
 * offset, a position and the points. Moving any draw changes every value after it.
 */
#include "sim/track_image.h"

#include <cmath>

#include "sim/packed_utc.h"
#include "sim/sim_random.h"

namespace zq37::sim {

namespace {

constexpr double kPi = 3.14159265358979323846;
// A reader stops after this many points even when the area is full.
constexpr uint32_t kMaxTrackPoints = 1000;

// Little-endian, lowest byte first, matching the reads in CountTrackPoints.
void Put32(uint8_t* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}

// The ZQ19 stores the course in one byte of whole degrees; these tracks run
// along a 40/220 degree line so that every course fits that byte.
void WriteTrack(uint8_t* area, uint32_t points, const UtcTime& start, double lat, double lon,
                SimRandom& rng) {
  double heading = 40.0;
  double kmh = 0.0;
  int legLeft = rng.Between(20, 40);
  for (uint32_t i = 0; i < points; ++i) {
    if (--legLeft <= 0) {
      // Each new leg reverses the course and restarts at 8 km/h; with the ±8 degree jitter h stays
      // within 32..48 or 212..228, so lround(h) fits in p[14].
      heading = heading < 130.0 ? 220.0 : 40.0;
      kmh = 8.0;
      legLeft = rng.Between(20, 40);
    }
    // Clamped to 0..45 km/h; the -3..+4 step drifts upward on average, and 45 still fits in p[15].
    kmh = std::fmin(45.0, std::fmax(0.0, kmh + rng.Uniform(-3.0, 4.0)));
    const double h = heading + rng.Uniform(-8.0, 8.0);
    // One point every 5 seconds.
    const double metres = kmh / 3.6 * 5.0;
    // The metre step becomes degree offsets; the longitude step is divided by cos(lat) because a
    // degree of longitude shrinks away from the equator.
    lat += metres * std::cos(h * kPi / 180.0) / 111320.0;
    lon += metres * std::sin(h * kPi / 180.0) / (111320.0 * std::cos(lat * kPi / 180.0));

    uint8_t* p = area + i * kTrackPointSize;
    Put32(p, PackUtc(AddSeconds(start, int64_t{i} * 5)));
    Put32(p + 4, static_cast<uint32_t>(static_cast<int32_t>(std::lround(lat * 1e7))));
    Put32(p + 8, static_cast<uint32_t>(static_cast<int32_t>(std::lround(lon * 1e7))));
    const uint16_t altPlus1000 = static_cast<uint16_t>(1000 + rng.Between(1, 6));
    p[12] = static_cast<uint8_t>(altPlus1000);
    p[13] = static_cast<uint8_t>(altPlus1000 >> 8);
    p[14] = static_cast<uint8_t>(std::lround(h));
    p[15] = static_cast<uint8_t>(std::lround(kmh));
  }
}

}  // namespace

std::vector<uint8_t> BuildTrackImage(uint32_t seed) {
  std::vector<uint8_t> image(kTrackImageSize, 0xFF);
  SimRandom rng(0x2019ull + seed);
  // At most 900 points of 16 bytes (14400) fit inside a 16384-byte area, so the FFh time word
  // after the last point ends each list, and area 3 is never written.
  const uint32_t counts[3] = {static_cast<uint32_t>(rng.Between(150, 400)),
                              static_cast<uint32_t>(rng.Between(60, 200)),
                              static_cast<uint32_t>(rng.Between(500, 900))};
  UtcTime day;
  day.year = 2013;
  day.month = 8;
  day.day = 17;
  day.hour = 13;
  for (uint32_t t = 0; t < 3; ++t) {
    const UtcTime start = AddSeconds(day, int64_t{t} * 86400 + rng.Between(0, 7200));
    WriteTrack(image.data() + t * kTrackAreaSize, counts[t], start,
               36.0105 + rng.Uniform(-0.003, 0.003), -5.6130 + rng.Uniform(-0.003, 0.003), rng);
  }
  return image;
}

uint32_t CountTrackPoints(const std::vector<uint8_t>& image, uint32_t t) {
  if (image.size() < (t + 1) * kTrackAreaSize) return 0;
  const uint8_t* area = image.data() + t * kTrackAreaSize;
  uint32_t n = 0;
  // An area has room for 1024 points, but the scan gives up at 1000.
  while (n < kMaxTrackPoints) {
    const uint8_t* p = area + n * kTrackPointSize;
    const uint32_t utc = uint32_t{p[0]} | (uint32_t{p[1]} << 8) | (uint32_t{p[2]} << 16) |
                         (uint32_t{p[3]} << 24);
    if (utc == 0 || utc == 0xFFFFFFFFu) break;
    ++n;
  }
  return n;
}

}  // namespace zq37::sim
