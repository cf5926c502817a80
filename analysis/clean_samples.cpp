#include "analysis/clean_samples.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "analysis/speed_rules.h"
#include "analysis/utc_millis.h"
#include "logdata/sbp_sessions.h"

namespace zq37::analysis {

namespace {

std::optional<int64_t> TimeOf(const SbpRecord& r) { return FixTimeMillis(r.utc, r.msec); }

// A record with a fix good enough to be judged: its time and its Doppler speed.
struct Candidate {
  uint32_t record;
  int64_t timeMs;
  double speed;
};

bool WithinAllowance(double from, double to, int64_t ms) {
  return std::fabs(to - from) <= kMaxAcceleration * static_cast<double>(ms) / 1000.0 + kSpeedNoise;
}

// Cleans the records of one session and appends its samples, segments and
// counts to the log.
class SessionCleaner {
 public:
  SessionCleaner(const SbpRecord* records, CleanLog& log, Session& session)
      : records_(records), log_(log), session_(session) {
    holeLimitMs_ = static_cast<int64_t>(kHoleIntervals *
                                        static_cast<double>(session.typicalIntervalMs));
  }

  void Run() {
    FindCandidates();
    session_.segmentBegin = log_.segments.size();
    session_.sampleBegin = log_.samples.size();
    for (size_t k = 0; k < candidates_.size(); ++k) Judge(k);
    if (log_.segments.size() > session_.segmentBegin) {
      log_.segments.back().end = log_.samples.size();
    }
    session_.segmentEnd = log_.segments.size();
    session_.sampleEnd = log_.samples.size();
  }

 private:
  void FindCandidates() {
    bool breakPending = false;  // a track break on a record that was left out
    for (uint32_t i = session_.recordBegin; i < session_.recordEnd; ++i) {
      const SbpRecord& r = records_[i];
      breakPending = breakPending || (r.eeVel & kTrackBreakFlag) != 0;
      const std::optional<int64_t> time = TimeOf(r);
      if (!time) {
        ++log_.discarded.badTime;
      } else if (r.hdop > kMaxHdopField) {
        ++log_.discarded.poorHdop;
      } else if (r.svCount < kMinSatellites) {
        ++log_.discarded.fewSatellites;
      } else {
        candidates_.push_back({i, *time, r.sog / 100.0});
        breaks_.push_back(breakPending);
        breakPending = false;
      }
    }
  }

  // True when the candidates from k on agree with each other, one after the
  // other and without a hole, for kSettleMs.
  bool SteadyFrom(size_t k) const {
    for (size_t j = k + 1; j < candidates_.size(); ++j) {
      const Candidate& before = candidates_[j - 1];
      const Candidate& now = candidates_[j];
      const int64_t step = now.timeMs - before.timeMs;
      if (step <= 0 || step > holeLimitMs_ || !WithinAllowance(before.speed, now.speed, step)) {
        return false;
      }
      if (now.timeMs - candidates_[k].timeMs >= kSettleMs) return true;
    }
    return false;
  }

  Sample MakeSample(const Candidate& c) const {
    const SbpRecord& r = records_[c.record];
    Sample s;
    s.timeMs = c.timeMs;
    s.speed = c.speed;
    s.course = static_cast<float>(r.cog % 36000) / 100.0f;
    s.lat = r.lat;
    s.lon = r.lon;
    s.record = c.record;
    return s;
  }

  void StartSegment(Sample s) {
    if (log_.segments.size() > session_.segmentBegin) log_.segments.back().end = log_.samples.size();
    s.creditMs = 0;
    s.distance = log_.samples.empty() ? 0 : log_.samples.back().distance;
    log_.segments.push_back({log_.samples.size(), log_.samples.size()});
    log_.samples.push_back(s);
  }

  void Judge(size_t k) {
    const Candidate& c = candidates_[k];
    const int64_t sincePrevious = k > 0 ? c.timeMs - candidates_[k - 1].timeMs : 0;
    Sample s = MakeSample(c);
    if (log_.samples.size() == session_.sampleBegin) {
      StartSegment(s);
      return;
    }
    const Sample& last = log_.samples.back();
    const int64_t step = c.timeMs - last.timeMs;
    if (breaks_[k]) ++log_.trackBreaks;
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
      if (!unseen || !SteadyFrom(k)) {
        ++log_.discarded.spikes;
        return;
      }
    }
    if (step > log_.gapMs) ++log_.gaps;
    s.creditMs = step <= holeLimitMs_ ? step : session_.typicalIntervalMs;
    s.distance = last.distance + s.speed * static_cast<double>(s.creditMs) / 1000.0;
    log_.samples.push_back(s);
  }

  const SbpRecord* records_;
  CleanLog& log_;
  Session& session_;
  int64_t holeLimitMs_ = 0;
  std::vector<Candidate> candidates_;
  std::vector<bool> breaks_;  // a track break since the candidate before
};

}  // namespace

int64_t TypicalInterval(const SbpRecord* records, size_t begin, size_t end) {
  std::vector<int64_t> steps;
  steps.reserve(end - begin);
  std::optional<int64_t> previous;
  for (size_t i = begin; i < end; ++i) {
    const std::optional<int64_t> time = TimeOf(records[i]);
    if (time && previous && *time > *previous) steps.push_back(*time - *previous);
    previous = time;
  }
  if (steps.empty()) return 1000;
  auto middle = steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2);
  std::nth_element(steps.begin(), middle, steps.end());
  return *middle;
}

CleanLog CleanSamples(const SbpRecord* records, size_t count) {
  CleanLog log;
  log.recordCount = static_cast<uint32_t>(count);
  log.typicalIntervalMs = TypicalInterval(records, 0, count);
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

  log.samples.reserve(count);
  for (Session& session : log.sessions) {
    session.typicalIntervalMs = TypicalInterval(records, session.recordBegin, session.recordEnd);
    SessionCleaner(records, log, session).Run();
  }
  return log;
}

}  // namespace zq37::analysis
