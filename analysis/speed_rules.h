// The rules by which a log becomes speedsurfing results, kept in one place so
// that a rule the community changes is changed here alone. README,
// `zq37 speeds --help` and the Speeds window state the same rules in words.
//
// Speeds and distances come from the Doppler speed of each fix, never from
// the positions. A trusted sample at time t_i stands for the time before it:
// its speed is credited over (t_i - c_i, t_i], where c_i is the step from the
// sample before, but at most one typical interval of the log after a hole. Time
// without a trusted fix (a pause of smart logging, a fix lost under water, fixes
// left out below) therefore counts as 0 m: a hole or a pause can lower a
// result, never raise it, and results may span them.
//
// Time results (2 s, 10 s, 1 h) are exact-length windows in time: the best
// mean of the credited speed over exactly that many milliseconds, a sample
// cut by the window's edge counted pro rata. So a "2 s" is never longer than
// 2 s, and the best 2 s >= the best 10 s >= the best 1 h holds for every log:
// a 10-s window is five 2-s windows, and one of them is at least as fast as
// their mean (and a 1-h window is 360 10-s windows). Whole-sample windows of
// a variable length could not promise that. At a steady rate the windows
// start and end on fixes, as tools that count samples at a fixed rate do.
//
// Distance results (500 m, nautical mile, alpha) run from one fix to the
// first fix with at least the distance sailed since, over the time between
// the two fixes (holes included, at 0 m).
//
// A log is cut into sessions where it stops for more than an hour
// (logdata/sbp_sessions.h); no result combines two sessions. A file's result
// is the best of its sessions' results.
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

// A speed may change from the last trusted sample by at most
//   kMaxAcceleration * min(dt, kHoleIntervals typical intervals) + kSpeedNoise.
// 8 m/s^2 is about 0.8 g, more than a board or a kite achieves even when it
// catches a gust or crashes; the noise term lets the per-sample jitter of the
// Doppler speed through at 5 and 10 Hz, where dt is small. The time is capped
// so that the allowance does not grow with a hole: after four fixes dropped
// at 1 Hz it stays 12.5 m/s instead of 40.5 m/s, and a lone jump to 38 m/s
// behind them is a spike. A sample that breaks the limit is a spike, and so
// is every following one that still breaks it,
// unless the speed really changed while nobody saw it: when a sample breaks
// the limit after a hole, or after kSettleMs of samples left out as spikes,
// and the samples from it on agree with each other (each within the limit of
// the one before, no hole between) for kSettleMs, it is trusted and the speed
// is judged from it on. A rider who crashes under water comes back slow, and
// stays slow; a Doppler glitch does not last.
inline constexpr double kMaxAcceleration = 8.0;  // m/s^2
inline constexpr double kSpeedNoise = 0.5;       // m/s
inline constexpr int64_t kSettleMs = 2000;

// --- Holes ---------------------------------------------------------------------

// A step between two fixes of up to kHoleIntervals typical intervals (the
// median step of the session) is the log's own rhythm with some jitter and is
// credited whole; a longer one holds a hole, and the sample after it is
// credited one typical interval.
inline constexpr double kHoleIntervals = 1.5;

// Steps between trusted samples longer than kGapIntervals typical intervals,
// or than kMinGapMs (but any step over kMaxGapMs), are counted as gaps: they
// are reported, and they count as 0 m like any hole. A time that does not move
// forward (repeated or backwards) cuts the log: no result spans it. The
// watch's track-break flag is counted; the pause it marks is a hole.
inline constexpr int64_t kGapIntervals = 5;
inline constexpr int64_t kMinGapMs = 2000;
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
// The 1 h is the best mean over 3,600 s of time, stops included, as
// speedsurfing rankings count it.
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
