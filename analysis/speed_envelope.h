// What a speed plot needs to draw of a long log: for each pixel column of the
// visible time span, the slowest and the fastest sample in it, in the order
// they were logged. A plot of 262,144 samples then draws about two points per
// column and looks exactly like the full line, at any zoom.
#pragma once

#include <cstdint>
#include <vector>

#include "analysis/clean_samples.h"

namespace zq37::analysis {

struct PlotPoint {
  int64_t timeMs = 0;
  double speed = 0;  // m/s
};

// Samples with fromMs <= time <= toMs, reduced to at most two per column
// (plus the neighbours just outside the span, so the line reaches its edges).
// O(log n + samples in the span).
std::vector<PlotPoint> SpeedEnvelope(const std::vector<Sample>& samples, int64_t fromMs,
                                     int64_t toMs, int columns);

}  // namespace zq37::analysis
