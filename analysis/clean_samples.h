// From log records to the samples a careful rider would trust: records with
// an impossible time, a poor fix or too few satellites are left out, and so
// are Doppler spikes. Each trusted sample is credited for the time before it
// that it stands for (never for a hole). The log is cut into sessions where
// it stops for more than an hour, and into segments where its time does not
// move forward. Every record left out is counted under its reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "logdata/sbp_record.h"

namespace zq37::analysis {

struct Sample {
  int64_t timeMs = 0;  // fix time, milliseconds since 1970 (UTC)
  double speed = 0;    // Doppler speed over ground, m/s
  // The time before timeMs over which `speed` is credited: the step from the
  // trusted sample before, but one typical interval after a hole, and 0 for
  // the first sample of a segment.
  int32_t creditMs = 0;
  // Doppler distance credited from the log's first sample up to this one:
  // it grows by speed * creditMs at each sample, so the distance between two
  // samples is a difference of two values, holes counting 0 m.
  double distance = 0;
  float course = 0;  // degrees, 0..360
  int32_t lat = 0;   // 1e-7 degree, as logged
  int32_t lon = 0;
};

// Samples [begin, end) of a stretch of log whose time moves forward.
struct Segment {
  size_t begin = 0;
  size_t end = 0;
};

// The records [recordBegin, recordEnd) between two stops of more than an
// hour; their trusted samples form segments [segmentBegin, segmentEnd). A
// session without one trusted sample has no segment.
struct Session {
  uint32_t recordBegin = 0;
  uint32_t recordEnd = 0;
  size_t segmentBegin = 0;
  size_t segmentEnd = 0;
  size_t sampleBegin = 0;  // its samples, [sampleBegin, sampleEnd)
  size_t sampleEnd = 0;
  int64_t typicalIntervalMs = 0;  // the median step between its records
  bool Empty() const { return sampleBegin == sampleEnd; }
};

// Why a record was left out; each record counts once, under the first of
// these reasons that applies.
struct DiscardCounts {
  uint32_t badTime = 0;        // no real date and time
  uint32_t poorHdop = 0;       // HDOP above the limit
  uint32_t fewSatellites = 0;  // fewer satellites than the minimum
  uint32_t spikes = 0;         // speed changed faster than a rider can
  uint32_t Total() const { return badTime + poorHdop + fewSatellites + spikes; }
};

struct CleanLog {
  std::vector<Sample> samples;
  std::vector<Segment> segments;
  std::vector<Session> sessions;  // every piece of the log, in order
  DiscardCounts discarded;
  uint32_t recordCount = 0;
  int64_t typicalIntervalMs = 0;  // median time between neighbouring records
  int64_t gapMs = 0;              // a longer step between samples is a gap
  uint32_t gaps = 0;              // steps longer than gapMs (each counted as 0 m)
  uint32_t timeSteps = 0;         // a time repeated or running backwards (cuts the log)
  uint32_t trackBreaks = 0;
};

// The segments of one session.
inline std::span<const Segment> SegmentsOf(const CleanLog& log, const Session& session) {
  return std::span<const Segment>(log.segments)
      .subspan(session.segmentBegin, session.segmentEnd - session.segmentBegin);
}

CleanLog CleanSamples(const SbpRecord* records, size_t count);

}  // namespace zq37::analysis
