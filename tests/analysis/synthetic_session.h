// Sailing sessions made to measure, with answers known exactly: legs at a
// constant speed and course, logged at any rate. A sample's speed is the speed
// of the time since the previous sample, and every leg lasts whole seconds, so
// a session logged at 1 Hz and at 5 Hz has the same distance at every second.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "logdata/sbp_record.h"
#include "sim/packed_utc.h"
#include "sim/sailing_session.h"

namespace zq37::test {

inline uint16_t KnotsToSog(double knots) {
  return static_cast<uint16_t>(std::lround(knots * 1852.0 / 36.0));
}

class SyntheticSession {
 public:
  // The first sample: the rider is already sailing at `knots` on `course`,
  // at 43.5 N and `longitude` degrees east, `startSeconds` after kStartMs.
  explicit SyntheticSession(int hz, double knots = 20, double course = 0, double longitude = 4.1,
                            int64_t startSeconds = 0)
      : hz_(hz), timeMs_(startSeconds * 1000), lon_(longitude) {
    Emit(KnotsToSog(knots), course);
  }

  // Sails `seconds` at `knots` on `course`, one sample every 1/hz second.
  SyntheticSession& Sail(int seconds, double knots, double course) {
    for (int i = 0; i < seconds * hz_; ++i) Step(KnotsToSog(knots), course);
    return *this;
  }
  // One sample of `knots` (a spike: the position does not jump with it).
  SyntheticSession& Spike(double knots) {
    timeMs_ += 1000 / hz_;
    LogFix fix = Fix(KnotsToSog(knots), course_);
    fixes_.push_back(fix);
    return *this;
  }
  // `seconds` without samples while the rider sails on.
  SyntheticSession& Hole(int seconds) {
    Move(speed_ / 100.0 * seconds);
    timeMs_ += seconds * 1000;
    return *this;
  }
  // Changes the last sample as the watch might have logged it.
  sim::LogFix& Last() { return fixes_.back(); }

  std::vector<SbpRecord> Records() const {
    std::vector<SbpRecord> records;
    for (const sim::LogFix& fix : fixes_) {
      uint8_t bytes[32];
      sim::EncodeLogFix(fix, bytes);
      records.push_back(DecodeSbpRecord(bytes));
    }
    return records;
  }
  std::vector<uint8_t> Bytes() const {
    std::vector<uint8_t> bytes(fixes_.size() * 32);
    for (size_t i = 0; i < fixes_.size(); ++i) sim::EncodeLogFix(fixes_[i], &bytes[i * 32]);
    return bytes;
  }

  // 2024-06-01 12:00:00 UTC, in milliseconds since 1970.
  static constexpr int64_t kStartMs = 1717243200000;

 private:
  using LogFix = sim::LogFix;

  void Step(uint16_t sog, double course) {
    timeMs_ += 1000 / hz_;
    speed_ = sog;
    course_ = course;
    Move(sog / 100.0 / hz_);
    Emit(sog, course);
  }
  void Emit(uint16_t sog, double course) {
    speed_ = sog;
    course_ = course;
    fixes_.push_back(Fix(sog, course));
  }
  LogFix Fix(uint16_t sog, double course) const {
    LogFix fix;
    fix.hdop = 5;
    fix.svCount = 9;
    fix.msec = static_cast<uint16_t>(timeMs_ % 1000);
    fix.utc = sim::PackUtc(sim::AddSeconds({2024, 6, 1, 12, 0, 0}, timeMs_ / 1000));
    fix.lat = static_cast<int32_t>(std::lround(lat_ * 1e7));
    fix.lon = static_cast<int32_t>(std::lround(lon_ * 1e7));
    fix.sog = sog;
    fix.cog = static_cast<uint16_t>(std::lround(course * 100)) % 36000;
    return fix;
  }
  void Move(double metres) {
    constexpr double kEarthRadius = 6371008.8;
    const double radians = course_ * std::numbers::pi / 180.0;
    lat_ += metres * std::cos(radians) / kEarthRadius * 180.0 / std::numbers::pi;
    lon_ += metres * std::sin(radians) /
            (kEarthRadius * std::cos(lat_ * std::numbers::pi / 180.0)) * 180.0 / std::numbers::pi;
    // Across the 180th meridian, as the watch logs it.
    if (lon_ > 180.0) lon_ -= 360.0;
    if (lon_ <= -180.0) lon_ += 360.0;
  }

  int hz_;
  int64_t timeMs_ = 0;
  double lat_ = 43.5;
  double lon_;
  uint16_t speed_ = 0;
  double course_ = 0;
  std::vector<LogFix> fixes_;
};

}  // namespace zq37::test
