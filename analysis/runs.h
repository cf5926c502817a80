// Cutting a log into runs: the stretches a rider sails in one direction
// between two turns or stops. The 5 x 10 s result takes one window per run.
#pragma once

#include <vector>

#include "analysis/clean_samples.h"
#include "analysis/window_result.h"

namespace zq37::analysis {

struct Run {
  size_t begin = 0;  // samples [begin, end), all in one segment
  size_t end = 0;
};

// A run ends at a sample slower than kRunMinSpeed (a stop), at a gap, or at a
// sample whose course differs by more than kTurnDegrees from the circular mean
// course of the run's last kCourseMeanMs (a turn; that sample starts the next
// run). Runs never cross a segment's end. One pass, O(n).
std::vector<Run> CutRuns(const CleanLog& log);

// The best 10-second window of each run, fastest first; runs without one are
// left out.
std::vector<WindowResult> BestWindowPerRun(const CleanLog& log, const std::vector<Run>& runs,
                                           int64_t durationMs);

}  // namespace zq37::analysis
