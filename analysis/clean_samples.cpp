#include "analysis/clean_samples.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "analysis/speed_rules.h"
#include "analysis/utc_millis.h"

namespace zq37::analysis {

namespace {

// The median step between neighbouring records with real times: the log's
// sample interval whatever its rate, and robust to the pauses of smart logging.
int64_t TypicalInterval(const std::vector<std::optional<int64_t>>& times) {
  std::vector<int64_t> steps;
  steps.reserve(times.size());
  for (size_t i = 1; i < times.size(); ++i) {
    if (times[i] && times[i - 1] && *times[i] > *times[i - 1]) {
      steps.push_back(*times[i] - *times[i - 1]);
    }
  }
  if (steps.empty()) return 1000;
  auto middle = steps.begin() + static_cast<std::ptrdiff_t>(steps.size() / 2);
  std::nth_element(steps.begin(), middle, steps.end());
  return *middle;
}

}  // namespace

CleanLog CleanSamples(const SbpRecord* records, size_t count) {
  CleanLog log;
  log.recordCount = static_cast<uint32_t>(count);

  std::vector<std::optional<int64_t>> times(count);
  for (size_t i = 0; i < count; ++i) times[i] = FixTimeMillis(records[i].utc, records[i].msec);
  log.typicalIntervalMs = TypicalInterval(times);
  log.gapMs = std::clamp(kGapIntervals * log.typicalIntervalMs, kMinGapMs, kMaxGapMs);

  log.samples.reserve(count);
  bool breakPending = false;  // a track break on a record that was left out
  for (size_t i = 0; i < count; ++i) {
    const SbpRecord& r = records[i];
    breakPending = breakPending || (r.eeVel & kTrackBreakFlag) != 0;
    if (!times[i]) {
      ++log.discarded.badTime;
      continue;
    }
    if (r.hdop > kMaxHdopField) {
      ++log.discarded.poorHdop;
      continue;
    }
    if (r.svCount < kMinSatellites) {
      ++log.discarded.fewSatellites;
      continue;
    }
    Sample s;
    s.timeMs = *times[i];
    s.speed = r.sog / 100.0;
    s.course = static_cast<float>(r.cog % 36000) / 100.0f;
    s.lat = r.lat;
    s.lon = r.lon;
    s.record = static_cast<uint32_t>(i);

    bool newSegment = log.samples.empty();
    if (!newSegment) {
      // Measured against the last trusted sample, so a spike of several
      // records is left out whole, until the speed fits again.
      const Sample& last = log.samples.back();
      const int64_t step = s.timeMs - last.timeMs;
      if (breakPending) {
        ++log.trackBreaks;
        newSegment = true;
      } else if (step <= 0) {
        ++log.timeSteps;
        newSegment = true;
      } else if (step > log.gapMs) {
        ++log.gaps;
        newSegment = true;
      } else if (std::fabs(s.speed - last.speed) >
                 kMaxAcceleration * static_cast<double>(step) / 1000.0 + kSpeedNoise) {
        ++log.discarded.spikes;
        if (log.segments.back().begin + 1 < log.samples.size()) continue;
        // The segment's first sample has nothing to be checked against: when
        // the next one disagrees, it is the first that goes, and the segment
        // starts again here.
        log.samples.pop_back();
        s.distance = log.samples.empty() ? 0 : log.samples.back().distance;
      } else {
        s.distance = last.distance + s.speed * static_cast<double>(step) / 1000.0;
      }
    }
    breakPending = false;
    if (newSegment) {
      if (!log.samples.empty()) {
        s.distance = log.samples.back().distance;
        log.segments.back().end = log.samples.size();
      }
      log.segments.push_back({log.samples.size(), log.samples.size()});
    }
    log.samples.push_back(s);
  }
  if (!log.segments.empty()) log.segments.back().end = log.samples.size();
  return log;
}

}  // namespace zq37::analysis
