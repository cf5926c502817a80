/*
 * Cuts the samples in a time span down to the slowest and fastest of each pixel column, using two
 * binary searches and one pass over the span.
 */
#include "analysis/speed_envelope.h"

#include <algorithm>

namespace zq37::analysis {

std::vector<PlotPoint> SpeedEnvelope(const std::vector<Sample>& samples, int64_t fromMs,
                                     int64_t toMs, int columns) {
  std::vector<PlotPoint> points;
  if (samples.empty() || toMs <= fromMs || columns <= 0) return points;
  const auto byTime = [](const Sample& s, int64_t t) { return s.timeMs < t; };
  size_t first = static_cast<size_t>(
      std::lower_bound(samples.begin(), samples.end(), fromMs, byTime) - samples.begin());
  size_t end = static_cast<size_t>(
      std::lower_bound(samples.begin(), samples.end(), toMs + 1, byTime) - samples.begin());
  if (first > 0) --first;
  // One extra sample on each side lets the drawn line carry on past the span's edges.
  if (end < samples.size()) ++end;
  points.reserve(static_cast<size_t>(columns) * 2 + 4);

  const double span = static_cast<double>(toMs - fromMs);
  auto columnOf = [&](int64_t t) {
    return static_cast<int64_t>((static_cast<double>(t - fromMs) / span) * columns);
  };
  size_t i = first;
  while (i < end) {
    const int64_t column = columnOf(samples[i].timeMs);
    size_t low = i;
    size_t high = i;
    size_t j = i + 1;
    for (; j < end && columnOf(samples[j].timeMs) == column; ++j) {
      if (samples[j].speed < samples[low].speed) low = j;
      if (samples[j].speed > samples[high].speed) high = j;
    }
    // Low and high go out in the order they were logged, so the line falls then rises, or rises
    // then falls, as the samples did. A sample that is both goes out once.
    const size_t a = std::min(low, high);
    const size_t b = std::max(low, high);
    points.push_back({samples[a].timeMs, samples[a].speed});
    if (b != a) points.push_back({samples[b].timeMs, samples[b].speed});
    i = j;
  }
  return points;
}

}  // namespace zq37::analysis
