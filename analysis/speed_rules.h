// The rules by which a log becomes speedsurfing results, kept in one place so
// that a rule the community changes is changed here alone. README and
// `zq37 speeds --help` state the same rules in words.
//
// Speeds and distances come from the Doppler speed of each fix, never from the
// positions: the sample at time t_i stands for the interval (t_(i-1), t_i], so
// the distance sailed between two samples a < b is the sum of v_i * dt_i for
// i = a+1..b, and the mean speed over that stretch is that distance divided by
// t_b - t_a. Windows are measured in time (milliseconds of the fix times), so
// 1 Hz, 5 Hz, 10 Hz and smart logging give the same answers.
#pragma once

#include <cstdint>

namespace zq37::analysis {

inline constexpr double kMetresPerSecondPerKnot = 1852.0 / 3600.0;
inline constexpr double kMetresPerSecondPerKmh = 1.0 / 3.6;

// Raised whenever a rule below changes a result, so that results stored with
// older rules (the session library) are computed again.
inline constexpr int kResultRulesVersion = 2;

// --- Which samples count -----------------------------------------------------

// HDOP is stored x 5; above HDOP 5 a fix is too poor for speed results.
inline constexpr uint8_t kMaxHdopField = 25;
// Fewer satellites than this give Doppler speeds that are not trusted.
inline constexpr uint8_t kMinSatellites = 5;
// A speed may change between two trusted samples by at most
//   kMaxAcceleration * dt + kSpeedNoise.
// 8 m/s^2 is about 0.8 g, more than a board or a kite achieves even when it
// catches a gust or crashes; the noise term lets the per-sample jitter of the
// Doppler speed through at 5 and 10 Hz, where dt is small. A sample that breaks
// the limit is a spike, and so is every following one until the speed is
// plausible again against the last trusted sample.
inline constexpr double kMaxAcceleration = 8.0;  // m/s^2
inline constexpr double kSpeedNoise = 0.5;       // m/s

// --- Where the log is not continuous -------------------------------------------

// Two neighbouring kept samples further apart than this many typical sample
// intervals (the median of the log), or than kMinGapMs, lie on two sides of a
// gap; no result spans it. A time that does not move forward (repeated or
// backwards) and the watch's track-break flag also cut the log.
inline constexpr int64_t kGapIntervals = 5;
inline constexpr int64_t kMinGapMs = 2000;
// Whatever the median says, a minute without a fix is a gap. A tiny log (or
// one of slow logging with long pauses) can have a median of hours; a rider
// is not trusted to have sailed on unseen for that long, and a minute is
// still longer than any pause of smart logging on the water.
inline constexpr int64_t kMaxGapMs = 60000;

// --- Runs ----------------------------------------------------------------------

// A run ends where the rider turns: the course differs by more than
// kTurnDegrees from its circular mean over the run's last kCourseMeanMs; or
// where the rider stops: the speed falls below kRunMinSpeed. The next run
// starts at the first sample back above kRunMinSpeed.
inline constexpr double kTurnDegrees = 90.0;
inline constexpr int64_t kCourseMeanMs = 10000;
inline constexpr double kRunMinSpeed = 5.0 * kMetresPerSecondPerKnot;

// --- Results -----------------------------------------------------------------------

inline constexpr int64_t k2sMs = 2000;
inline constexpr int64_t k10sMs = 10000;
inline constexpr int64_t k1hMs = 3600000;
inline constexpr int kFiveRunCount = 5;
inline constexpr double k500m = 500.0;
inline constexpr double kNauticalMile = 1852.0;
// Alpha: at most 500 m sailed, at least 250 m, and the end within 50 m (in a
// straight line, from the positions) of the start: a gybe and back.
inline constexpr double kAlphaMaxDistance = 500.0;
inline constexpr double kAlphaMinDistance = 250.0;
inline constexpr double kAlphaProximity = 50.0;
// The distance result counts only what was sailed faster than this.
inline constexpr double kDistanceMinSpeed = 5.0 * kMetresPerSecondPerKnot;

}  // namespace zq37::analysis
