// The log a simulated watch carries: a windsurfing session off a beach,
// one fix a second. Legs on a broad reach with gusts and accelerations, gybes
// and tacks between them (speed drops, heading swings through 180 degrees),
// now and then a stop in the water. Built from a seed, so every run and every
// test sees the same records.
#pragma once

#include <cstdint>
#include <vector>

namespace zq37::sim {

inline constexpr uint32_t kLogRecordSize = 32;

// One log record as the watch writes it (little-endian fields).
struct LogFix {
  uint8_t hdop = 0;        // HDOP x 5
  uint8_t svCount = 0;
  uint16_t msec = 0;
  uint32_t utc = 0;        // packed UTC
  uint32_t svidList = 0;   // one bit per satellite used
  int32_t lat = 0;         // 1e-7 degree
  int32_t lon = 0;
  int32_t alt = 0;         // cm
  uint16_t sog = 0;        // cm/s
  uint16_t cog = 0;        // 0.01 degree
  int16_t climbRate = 0;   // cm/s
  uint8_t eeVel = 0;       // bit 3: the track starts here
  uint8_t eeCr = 0;
};

void EncodeLogFix(const LogFix& fix, uint8_t* out32);
LogFix DecodeLogFix(const uint8_t* in32);

// How the session is logged, beyond one clean fix a second.
struct SailingStyle {
  // What real logs hold: smart logging that stops while the board lies still,
  // fixes lost for 2 to 6 s now and then (the watch under water), and once,
  // behind four fixes of only 4 satellites, a one-fix Doppler spike to
  // 38 m/s with 5 satellites and an altitude of -547 m.
  bool realWorld = false;
  // `msec` counts the milliseconds of the minute (second x 1000 + ms), as
  // some loggers write it, instead of those of the second.
  bool msecOfMinute = false;
};

// `points` records, oldest first, points x 32 bytes.
std::vector<uint8_t> BuildSailingLog(uint32_t seed, uint32_t points,
                                     const SailingStyle& style = {});

}  // namespace zq37::sim
