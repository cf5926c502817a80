#include "analysis/clean_samples.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <optional>

#include "analysis/large_buffer.h"
#include "analysis/speed_rules.h"
#include "analysis/utc_millis.h"
#include "logdata/sbp_sessions.h"

namespace zq37::analysis {

namespace {

// No real instant.
constexpr int64_t kNoTime = INT64_MIN;

// The fix time of every record (kNoTime where there is none). Records of one
// day share its date bits, so the calendar is worked out once a day: the rest
// is the seconds of the day, the same arithmetic FixTimeMillis does.
std::vector<int64_t> FixTimes(const SbpRecord* records, size_t count) {
  std::vector<int64_t> times;
  ReserveLarge(times, count);
  times.assign(count, kNoTime);
  constexpr uint32_t kTimeOfDayBits = 0x1FFFF;  // second, minute, hour
  uint32_t dayBits = 0;
  std::optional<int64_t> dayStart;  // the day's midnight, when the day is real
  bool haveDay = false;
  for (size_t i = 0; i < count; ++i) {
    const SbpRecord& r = records[i];
    const uint32_t bits = r.utc & ~kTimeOfDayBits;
    if (!haveDay || bits != dayBits) {
      haveDay = true;
      dayBits = bits;
      dayStart = FixTimeMillis(bits, 0);
    }
    if (!dayStart) continue;
    const uint32_t second = r.utc & 0x3F;
    const uint32_t minute = (r.utc >> 6) & 0x3F;
    const uint32_t hour = (r.utc >> 12) & 0x1F;
    if (second > 59 || minute > 59 || hour > 23) continue;
    times[i] = *dayStart + (hour * 3600 + minute * 60 + second) * int64_t{1000} + r.msec % 1000;
  }
  return times;
}

// The median of the forward steps between neighbouring records of
// [begin, end). Steps are held as int32 (half the memory of a long log);
// one longer than 24 days counts as 24 days, which leaves any median that
// matters unchanged.
int64_t MedianStep(const std::vector<int64_t>& times, size_t begin, size_t end) {
  std::vector<int32_t> steps;
  ReserveLarge(steps, end - begin);
  for (size_t i = begin + 1; i < end; ++i) {
    if (times[i] != kNoTime && times[i - 1] != kNoTime && times[i] > times[i - 1]) {
      steps.push_back(static_cast<int32_t>(std::min<int64_t>(times[i] - times[i - 1], INT32_MAX)));
    }
  }
  if (steps.empty()) return 1000;
  auto middle = steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2);
  std::nth_element(steps.begin(), middle, steps.end());
  return *middle;
}

bool WithinAllowance(double from, double to, int64_t ms) {
  return std::fabs(to - from) <= kMaxAcceleration * static_cast<double>(ms) / 1000.0 + kSpeedNoise;
}

double SpeedOf(const SbpRecord& r) { return r.sog / 100.0; }

// Cleans the records of one session and appends its samples, segments and
// counts to the log, in one pass over the records.
class SessionCleaner {
 public:
  SessionCleaner(const SbpRecord* records, const std::vector<int64_t>& times, CleanLog& log,
                 Session& session)
      : records_(records), times_(times), log_(log), session_(session) {
    holeLimitMs_ =
        static_cast<int64_t>(kHoleIntervals * static_cast<double>(session.typicalIntervalMs));
  }

  void Run() {
    session_.segmentBegin = log_.segments.size();
    session_.sampleBegin = log_.samples.size();
    bool breakPending = false;  // a track break on a record that was left out
    int64_t previousMs = 0;     // the last record good enough to be judged
    bool havePrevious = false;
    for (uint32_t i = session_.recordBegin; i < session_.recordEnd; ++i) {
      const SbpRecord& r = records_[i];
      breakPending = breakPending || (r.eeVel & kTrackBreakFlag) != 0;
      if (!Judgeable(i, true)) continue;
      Judge(i, havePrevious ? times_[i] - previousMs : 0, breakPending);
      breakPending = false;
      previousMs = times_[i];
      havePrevious = true;
    }
    if (log_.segments.size() > session_.segmentBegin) {
      log_.segments.back().end = log_.samples.size();
    }
    session_.segmentEnd = log_.segments.size();
    session_.sampleEnd = log_.samples.size();
  }

 private:
  // A record with a real time, a good HDOP and enough satellites; the others
  // are counted (once) under the first reason that applies.
  bool Judgeable(uint32_t i, bool count) {
    const SbpRecord& r = records_[i];
    if (times_[i] == kNoTime) {
      if (count) ++log_.discarded.badTime;
      return false;
    }
    if (r.hdop > kMaxHdopField) {
      if (count) ++log_.discarded.poorHdop;
      return false;
    }
    if (r.svCount < kMinSatellites) {
      if (count) ++log_.discarded.fewSatellites;
      return false;
    }
    return true;
  }

  // True when the judgeable records from i on agree with each other, one
  // after the other and without a hole, for kSettleMs.
  bool SteadyFrom(uint32_t i) {
    uint32_t before = i;
    for (uint32_t j = i + 1; j < session_.recordEnd; ++j) {
      if (!Judgeable(j, false)) continue;
      const int64_t step = times_[j] - times_[before];
      if (step <= 0 || step > holeLimitMs_ ||
          !WithinAllowance(SpeedOf(records_[before]), SpeedOf(records_[j]), step)) {
        return false;
      }
      if (times_[j] - times_[i] >= kSettleMs) return true;
      before = j;
    }
    return false;
  }

  Sample MakeSample(uint32_t i) const {
    const SbpRecord& r = records_[i];
    Sample s;
    s.timeMs = times_[i];
    s.speed = SpeedOf(r);
    s.course = static_cast<float>(r.cog % 36000) / 100.0f;
    s.lat = r.lat;
    s.lon = r.lon;
    return s;
  }

  void StartSegment(Sample s) {
    if (log_.segments.size() > session_.segmentBegin)
      log_.segments.back().end = log_.samples.size();
    s.creditMs = 0;
    s.distance = log_.samples.empty() ? 0 : log_.samples.back().distance;
    log_.segments.push_back({log_.samples.size(), log_.samples.size()});
    log_.samples.push_back(s);
  }

  // sincePrevious: the time since the record judged before (0 for the first).
  void Judge(uint32_t i, int64_t sincePrevious, bool trackBreak) {
    Sample s = MakeSample(i);
    if (log_.samples.size() == session_.sampleBegin) {
      StartSegment(s);
      return;
    }
    const Sample& last = log_.samples.back();
    const int64_t step = s.timeMs - last.timeMs;
    if (trackBreak) ++log_.trackBreaks;
    if (step <= 0) {
      ++log_.timeSteps;
      StartSegment(s);
      return;
    }
    if (!WithinAllowance(last.speed, s.speed, std::min(step, holeLimitMs_))) {
      const bool segmentHasOne = log_.segments.back().begin + 1 == log_.samples.size();
      if (segmentHasOne && sincePrevious <= holeLimitMs_) {
        // The segment's first sample had nothing to be checked against: when
        // the next one disagrees, it is the first that goes.
        ++log_.discarded.spikes;
        log_.samples.pop_back();
        log_.segments.pop_back();
        StartSegment(s);
        return;
      }
      const bool unseen = sincePrevious > holeLimitMs_ || step > kSettleMs;
      if (!unseen || !SteadyFrom(i)) {
        ++log_.discarded.spikes;
        return;
      }
    }
    if (step > log_.gapMs) ++log_.gaps;
    // Both are steps within one session, so well under an int32's range.
    s.creditMs = static_cast<int32_t>(step <= holeLimitMs_ ? step : session_.typicalIntervalMs);
    s.distance = last.distance + s.speed * static_cast<double>(s.creditMs) / 1000.0;
    log_.samples.push_back(s);
  }

  const SbpRecord* records_;
  const std::vector<int64_t>& times_;
  CleanLog& log_;
  Session& session_;
  int64_t holeLimitMs_ = 0;
};

}  // namespace

CleanLog CleanSamples(const SbpRecord* records, size_t count) {
  CleanLog log;
  log.recordCount = static_cast<uint32_t>(count);
  const std::vector<int64_t> times = FixTimes(records, count);
  log.typicalIntervalMs = MedianStep(times, 0, count);
  log.gapMs = std::clamp(kGapIntervals * log.typicalIntervalMs, kMinGapMs, kMaxGapMs);

  SessionCut cut;
  for (uint32_t i = 0; i < count; ++i) {
    const bool starts = cut.StartsSession(records[i].utc);
    if (i == 0 || starts) {
      if (!log.sessions.empty()) log.sessions.back().recordEnd = i;
      log.sessions.push_back({});
      log.sessions.back().recordBegin = i;
    }
  }
  if (!log.sessions.empty()) log.sessions.back().recordEnd = log.recordCount;

  ReserveLarge(log.samples, count);
  for (Session& session : log.sessions) {
    session.typicalIntervalMs = log.sessions.size() == 1
                                    ? log.typicalIntervalMs
                                    : MedianStep(times, session.recordBegin, session.recordEnd);
    SessionCleaner(records, times, log, session).Run();
  }
  return log;
}

}  // namespace zq37::analysis
