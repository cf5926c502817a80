// The straightforward way to find the best windows, as many tools do it: from
// every start, add up speed x time sample by sample until the window is long
// enough (for time windows, every start and every end where a credited
// interval starts or ends, adding up each sample's overlap with the window).
// O(n x window length). Kept as the reference that the fast
// searches are checked and measured against; the results never use it.
#pragma once

#include "analysis/clean_samples.h"
#include "analysis/window_result.h"

namespace zq37::analysis {

WindowResult PlainBestTimeWindow(const CleanLog& log, int64_t durationMs);
WindowResult PlainBestDistanceWindow(const CleanLog& log, double minDistance);
WindowResult PlainBestAlpha(const CleanLog& log);

}  // namespace zq37::analysis
