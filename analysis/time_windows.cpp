#include "analysis/time_windows.h"

namespace zq37::analysis {

WindowResult Stretch(const std::vector<Sample>& samples, size_t a, size_t b) {
  WindowResult w;
  w.found = true;
  w.first = a;
  w.last = b;
  w.startMs = samples[a].timeMs;
  w.endMs = samples[b].timeMs;
  w.distance = samples[b].distance - samples[a].distance;
  w.speed = w.distance * 1000.0 / static_cast<double>(w.endMs - w.startMs);
  return w;
}

WindowResult BestTimeWindow(const std::vector<Sample>& samples, size_t begin, size_t end,
                            int64_t durationMs) {
  WindowResult best;
  size_t b = begin;
  for (size_t a = begin; a < end; ++a) {
    while (b < end && samples[b].timeMs - samples[a].timeMs < durationMs) ++b;
    if (b == end) break;
    const double distance = samples[b].distance - samples[a].distance;
    const double speed =
        distance * 1000.0 / static_cast<double>(samples[b].timeMs - samples[a].timeMs);
    if (!best.found || speed > best.speed + kTieMargin) best = Stretch(samples, a, b);
  }
  return best;
}

WindowResult BestTimeWindow(const CleanLog& log, int64_t durationMs) {
  WindowResult best;
  for (const Segment& segment : log.segments) {
    const WindowResult w = BestTimeWindow(log.samples, segment.begin, segment.end, durationMs);
    if (w.found && (!best.found || w.speed > best.speed + kTieMargin)) best = w;
  }
  return best;
}

}  // namespace zq37::analysis
