// Best mean speeds over windows of an exact length in time (2 s, 10 s, 1 h).
// The credited distance is a continuous, piecewise linear function of time
// (each sample's speed over its credited interval, 0 m in holes), so the best
// window starts or ends where a credited interval starts or ends: only those
// windows are measured, with two pointers that move forward only: O(n).
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/clean_samples.h"
#include "analysis/window_result.h"

namespace zq37::analysis {

// The best window within the time of samples [begin, end), which must lie in
// one segment: from the first sample's time to the last one's.
WindowResult BestTimeWindow(const std::vector<Sample>& samples, size_t begin, size_t end,
                            int64_t durationMs);

// The best window of a session; no window crosses from one segment into the
// next.
WindowResult BestTimeWindow(const CleanLog& log, const Session& session, int64_t durationMs);

// The best window of the whole log: the best of its sessions.
WindowResult BestTimeWindow(const CleanLog& log, int64_t durationMs);

// The credited distance from the log's first sample up to time x, where k is
// the first sample (of x's segment) whose time is x or later.
double DistanceAt(const std::vector<Sample>& samples, size_t k, int64_t x);

// Fills in the times, distance and speed of the stretch from sample a to b.
WindowResult Stretch(const std::vector<Sample>& samples, size_t a, size_t b);

// Keeps w when it is faster than best, or as fast and earlier.
void KeepBetter(WindowResult& best, const WindowResult& w);

}  // namespace zq37::analysis
