// The speedsurfing results of one log, computed from its records: 2 s, 10 s,
// 5 x 10 s, 500 m, nautical mile, alpha 500, 1 hour and the distance sailed,
// per session and the best of each over the sessions. A result the log has
// too few good samples for is absent, never 0.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "analysis/clean_samples.h"
#include "analysis/runs.h"
#include "analysis/speed_rules.h"
#include "analysis/window_result.h"
#include "logdata/sbp_record.h"

namespace zq37::analysis {

struct SpeedResults {
  WindowResult best2s;
  WindowResult best10s;
  // The mean of the five best 10-second windows of five different runs; its
  // times span the five, its distance is theirs together.
  WindowResult fiveBy10s;
  std::array<WindowResult, kFiveRunCount> fiveRuns;  // fastest first
  WindowResult best500m;
  WindowResult bestNauticalMile;
  WindowResult alpha500;
  WindowResult best1h;
  // Distance sailed faster than kDistanceMinSpeed, the mean speed while doing
  // so, from the first such sample's start to the last one's end.
  WindowResult distance;
};

struct SpeedAnalysis {
  CleanLog log;
  std::vector<Run> runs;
  // The results of each session of log.sessions (none for an empty one) ...
  std::vector<SpeedResults> sessionResults;
  // ... and the best of each over them, each naming its session.
  SpeedResults results;
};

SpeedAnalysis AnalyseSpeeds(const SbpRecord* records, size_t count);
// Every result of r names `session` (counted from 0) as its own.
void MarkSession(SpeedResults& r, uint32_t session);
// The best of each result over the sessions; the five runs come with the
// 5 x 10 s they make (or, where no session has five, with the fastest run).
SpeedResults BestOfSessions(const std::vector<SpeedResults>& sessions);

// The records of an SBP file's image (the header, if any, skipped).
SpeedAnalysis AnalyseSbpBytes(const uint8_t* fileBytes, uint32_t fileByteCount);

// The results in the order they are shown, each with its key (the CSV name)
// and its label for people.
struct NamedResult {
  const char* key;
  const char* label;
  const WindowResult* result;
};
std::vector<NamedResult> ResultRows(const SpeedResults& results);

double ToKnots(double metresPerSecond);
double ToKmh(double metresPerSecond);

}  // namespace zq37::analysis
