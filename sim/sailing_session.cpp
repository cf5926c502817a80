#include "sim/sailing_session.h"

#include <algorithm>
#include <cmath>

#include "sim/packed_utc.h"
#include "sim/sim_random.h"

namespace zq37::sim {

namespace {

void Put16(uint8_t* at, uint16_t v) {
  at[0] = static_cast<uint8_t>(v);
  at[1] = static_cast<uint8_t>(v >> 8);
}
void Put32(uint8_t* at, uint32_t v) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(v >> (8 * i));
}
uint16_t Get16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | (at[1] << 8)); }
uint32_t Get32(const uint8_t* at) {
  return uint32_t{at[0]} | (uint32_t{at[1]} << 8) | (uint32_t{at[2]} << 16) |
         (uint32_t{at[3]} << 24);
}

constexpr double kPi = 3.14159265358979323846;
constexpr double kMetresPerDegree = 111320.0;

// Off the beach at the spot; the wind blows from the west-south-west, so the
// board runs on a broad reach towards 160 or 340 degrees and turns between.
constexpr double kSpotLat = 36.0105;
constexpr double kSpotLon = -5.6130;
constexpr double kReachCourse = 160.0;
// Legs are turned back once this far from the start, as a sailor stays near
// the beach.
constexpr double kMaxRangeMetres = 1800.0;

double Wrap360(double deg) {
  deg = std::fmod(deg, 360.0);
  return deg < 0 ? deg + 360.0 : deg;
}

enum class Phase { Ride, Turn, Slowing, Stopped };

// The satellites in view, in the order the receiver picks them.
constexpr uint8_t kSatellites[] = {2, 5, 7, 9, 13, 15, 18, 20, 21, 26, 29, 30};

}  // namespace

void EncodeLogFix(const LogFix& f, uint8_t* out) {
  out[0] = f.hdop;
  out[1] = f.svCount;
  Put16(out + 2, f.msec);
  Put32(out + 4, f.utc);
  Put32(out + 8, f.svidList);
  Put32(out + 12, static_cast<uint32_t>(f.lat));
  Put32(out + 16, static_cast<uint32_t>(f.lon));
  Put32(out + 20, static_cast<uint32_t>(f.alt));
  Put16(out + 24, f.sog);
  Put16(out + 26, f.cog);
  Put16(out + 28, static_cast<uint16_t>(f.climbRate));
  out[30] = f.eeVel;
  out[31] = f.eeCr;
}

LogFix DecodeLogFix(const uint8_t* in) {
  LogFix f;
  f.hdop = in[0];
  f.svCount = in[1];
  f.msec = Get16(in + 2);
  f.utc = Get32(in + 4);
  f.svidList = Get32(in + 8);
  f.lat = static_cast<int32_t>(Get32(in + 12));
  f.lon = static_cast<int32_t>(Get32(in + 16));
  f.alt = static_cast<int32_t>(Get32(in + 20));
  f.sog = Get16(in + 24);
  f.cog = Get16(in + 26);
  f.climbRate = static_cast<int16_t>(Get16(in + 28));
  f.eeVel = in[30];
  f.eeCr = in[31];
  return f;
}

std::vector<uint8_t> BuildSailingLog(uint32_t seed, uint32_t points, const SailingStyle& style) {
  std::vector<uint8_t> out(size_t{points} * kLogRecordSize);
  SimRandom rng(0x5A11ull * 1000003ull + seed);
  // The real-world events draw from a random source of their own, so that the
  // sailing itself is the same with and without them.
  SimRandom events(0xE7E7ull * 1000003ull + seed);
  int holeLeft = 0;            // seconds still without a fix
  int64_t elapsed = 0;         // seconds since the start
  const uint32_t spikeAt = points * 2 / 5;  // the record of the spike (real world)

  // A recent, fixed morning: programs that guess the GPS week number from a
  // fix's date (it rolls over every 1024 weeks) read a recent date right.
  UtcTime start;
  start.year = 2025;
  start.month = 6;
  start.day = 14;
  start.hour = 10;
  start = AddSeconds(start, int64_t{60} * (seed % 240));

  double lat = kSpotLat + rng.Uniform(-0.002, 0.002);
  double lon = kSpotLon + rng.Uniform(-0.002, 0.002);
  const double homeLat = lat;
  const double homeLon = lon;
  double heading = rng.Chance(0.5) ? kReachCourse : Wrap360(kReachCourse + 180.0);
  double speed = 0.0;          // m/s
  double target = 9.0;         // m/s the gusts push the board towards
  double turnRate = 0.0;       // deg/s while turning
  int phaseLeft = rng.Between(40, 150);
  int gustLeft = 0;
  int legsSinceStop = 0;
  Phase phase = Phase::Ride;
  int svCount = 9;
  int hdop = 5;
  double prevAlt = 300.0;

  // Seconds advance with the record index; the calendar is recomputed only when
  // the minute rolls over, which keeps 4 MiB of records cheap to build.
  UtcTime clock = start;

  for (uint32_t i = 0; i < points; ++elapsed) {
    switch (phase) {
      case Phase::Ride: {
        if (--gustLeft <= 0) {
          target = rng.Uniform(7.0, 14.5);
          gustLeft = rng.Between(6, 20);
        }
        const double dv = std::clamp(target - speed, -1.2, 0.9) + rng.Uniform(-0.15, 0.15);
        speed = std::max(0.0, speed + dv);
        heading = Wrap360(heading + rng.Uniform(-2.0, 2.0));
        const double north = (lat - homeLat) * kMetresPerDegree;
        const double east = (lon - homeLon) * kMetresPerDegree * std::cos(lat * kPi / 180.0);
        const double away = north * std::cos(heading * kPi / 180.0) +
                            east * std::sin(heading * kPi / 180.0);
        if (--phaseLeft <= 0 || away > kMaxRangeMetres) {
          ++legsSinceStop;
          if (legsSinceStop >= 4 && rng.Chance(0.3)) {
            phase = Phase::Slowing;
          } else {
            // A gybe swings through downwind, a tack through the wind.
            phase = Phase::Turn;
            phaseLeft = rng.Between(6, 10);
            const double sign = rng.Chance(0.75) ? 1.0 : -1.0;
            turnRate = sign * 180.0 / phaseLeft;
          }
        }
        break;
      }
      case Phase::Turn:
        heading = Wrap360(heading + turnRate);
        speed = std::max(1.5, speed * 0.88 + rng.Uniform(-0.1, 0.1));
        if (--phaseLeft <= 0) {
          phase = Phase::Ride;
          phaseLeft = rng.Between(40, 150);
          gustLeft = 0;
        }
        break;
      case Phase::Slowing:
        speed = std::max(0.0, speed - 1.5);
        if (speed == 0.0) {
          phase = Phase::Stopped;
          phaseLeft = rng.Between(60, 180);
        }
        break;
      case Phase::Stopped:
        speed = 0.0;
        if (--phaseLeft <= 0) {
          phase = Phase::Ride;
          legsSinceStop = 0;
          phaseLeft = rng.Between(40, 150);
          heading = rng.Chance(0.5) ? kReachCourse : Wrap360(kReachCourse + 180.0);
          gustLeft = 0;
        }
        break;
    }

    const double rad = heading * kPi / 180.0;
    lat += speed * std::cos(rad) / kMetresPerDegree;
    lon += speed * std::sin(rad) / (kMetresPerDegree * std::cos(lat * kPi / 180.0));
    // The receiver wanders by a few centimetres even when the board lies still.
    const double jitter = rng.Uniform(-2e-7, 2e-7);

    if (i % 30 == 0) {
      svCount = std::clamp(svCount + rng.Between(-1, 1), 7, 12);
      hdop = std::clamp(hdop + rng.Between(-1, 1), 4, 8);
    }
    const double alt = 300.0 + 120.0 * std::sin(i / 37.0) + rng.Uniform(-40.0, 40.0);

    if (style.realWorld) {
      // Smart logging writes nothing while the board lies still, and a lost
      // fix writes nothing; the time goes on.
      if (holeLeft == 0 && phase == Phase::Ride && events.Chance(1.0 / 400)) {
        holeLeft = events.Between(2, 6);
      }
      const bool still = phase == Phase::Stopped;
      if (still || holeLeft > 0) {
        holeLeft = std::max(0, holeLeft - 1);
        clock = AddSeconds(start, elapsed + 1);
        continue;
      }
    }

    LogFix f;
    f.hdop = static_cast<uint8_t>(hdop);
    f.svCount = static_cast<uint8_t>(svCount);
    f.msec = 0;
    f.utc = PackUtc(clock);
    for (int s = 0; s < svCount; ++s) f.svidList |= 1u << kSatellites[s];
    f.lat = static_cast<int32_t>(std::lround((lat + jitter) * 1e7));
    f.lon = static_cast<int32_t>(std::lround((lon - jitter) * 1e7));
    f.alt = static_cast<int32_t>(std::lround(alt));
    f.sog = static_cast<uint16_t>(std::lround(speed * 100.0));
    f.cog = static_cast<uint16_t>(std::lround(heading * 100.0) % 36000);
    f.climbRate = static_cast<int16_t>(std::lround(alt - prevAlt));
    f.eeVel = static_cast<uint8_t>(rng.Between(1, 4) | (i == 0 ? 0x08 : 0));
    f.eeCr = static_cast<uint8_t>(rng.Between(1, 6));
    if (style.realWorld && i >= spikeAt && i < spikeAt + 5) {
      // Four fixes a rider must not trust, then a spike that looks trusted.
      f.svCount = i < spikeAt + 4 ? 4 : 5;
      if (i == spikeAt + 4) {
        f.sog = 3800;
        f.alt = -54700;
      }
    }
    if (style.msecOfMinute) f.msec = static_cast<uint16_t>(clock.second * 1000 + f.msec);
    EncodeLogFix(f, out.data() + size_t{i} * kLogRecordSize);
    prevAlt = alt;
    ++i;

    if (++clock.second == 60) clock = AddSeconds(start, elapsed + 1);
  }
  return out;
}

}  // namespace zq37::sim
