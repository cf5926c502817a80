// Best mean speeds over windows of a given time (2 s, 10 s, 1 h): for every
// start sample, the window ends at the first sample at least that long after
// it. Both ends move forward only, so a pass over n samples costs O(n).
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/clean_samples.h"
#include "analysis/window_result.h"

namespace zq37::analysis {

// The best window within samples [begin, end), which must lie in one segment.
WindowResult BestTimeWindow(const std::vector<Sample>& samples, size_t begin, size_t end,
                            int64_t durationMs);

// The best window of the whole log; no window crosses from one segment into
// the next.
WindowResult BestTimeWindow(const CleanLog& log, int64_t durationMs);

// Fills in the times, distance and speed of the stretch from sample a to b.
WindowResult Stretch(const std::vector<Sample>& samples, size_t a, size_t b);

}  // namespace zq37::analysis
