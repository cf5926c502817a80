// From log records to the samples a careful rider would trust: records with
// an impossible time, a poor fix or too few satellites are left out, and so
// are Doppler spikes; what remains is cut into segments wherever the log is not
// continuous. Every record left out is counted under its reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "logdata/sbp_record.h"

namespace zq37::analysis {

struct Sample {
  int64_t timeMs = 0;  // fix time, milliseconds since 1970 (UTC)
  double speed = 0;    // Doppler speed over ground, m/s
  // Doppler distance sailed from the log's first sample to this one; it grows
  // by speed * dt at each sample except the first of a segment, so the
  // distance between two samples of one segment is a difference of two values.
  double distance = 0;
  float course = 0;  // degrees, 0..360
  int32_t lat = 0;   // 1e-7 degree, as logged
  int32_t lon = 0;
  uint32_t record = 0;  // index of the record in the log
};

// Samples [begin, end) of a stretch of log without a gap, a backward or
// repeated time, or a track break.
struct Segment {
  size_t begin = 0;
  size_t end = 0;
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
  DiscardCounts discarded;
  uint32_t recordCount = 0;
  int64_t typicalIntervalMs = 0;  // median time between neighbouring records
  int64_t gapMs = 0;              // a longer step between samples is a gap
  // Where the segments were cut.
  uint32_t gaps = 0;
  uint32_t timeSteps = 0;  // a time repeated or running backwards
  uint32_t trackBreaks = 0;
};

CleanLog CleanSamples(const SbpRecord* records, size_t count);

}  // namespace zq37::analysis
