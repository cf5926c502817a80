#include "analysis/plain_windows.h"

#include <algorithm>

#include "analysis/distance_windows.h"
#include "analysis/speed_rules.h"
#include "analysis/time_windows.h"

namespace zq37::analysis {

namespace {

WindowResult Window(const std::vector<Sample>& s, size_t a, size_t b, double distance) {
  WindowResult w;
  w.found = true;
  w.first = a;
  w.last = b;
  w.startMs = s[a].timeMs;
  w.endMs = s[b].timeMs;
  w.distance = distance;
  w.speed = distance * 1000.0 / static_cast<double>(w.endMs - w.startMs);
  return w;
}

double Step(const std::vector<Sample>& s, size_t i) {
  return s[i].speed * static_cast<double>(s[i].creditMs) / 1000.0;
}

void Keep(WindowResult& best, const WindowResult& w) {
  if (!best.found || w.speed > best.speed + kTieMargin) best = w;
}

// The window [from, to] of one segment, its distance summed sample by sample
// from the overlap of each credited interval with it.
WindowResult OverlapWindow(const std::vector<Sample>& s, const Segment& segment, int64_t from,
                           int64_t to) {
  WindowResult w;
  w.found = true;
  w.startMs = from;
  w.endMs = to;
  const auto after = std::partition_point(
      s.begin() + static_cast<std::ptrdiff_t>(segment.begin),
      s.begin() + static_cast<std::ptrdiff_t>(segment.end),
      [from](const Sample& x) { return x.timeMs <= from; });
  w.first = static_cast<size_t>(after - s.begin()) - 1;
  for (size_t i = w.first + 1; i < segment.end; ++i) {
    const int64_t overlap =
        std::min(s[i].timeMs, to) - std::max(s[i].timeMs - s[i].creditMs, from);
    if (overlap > 0) w.distance += s[i].speed * static_cast<double>(overlap) / 1000.0;
    w.last = i;
    if (s[i].timeMs >= to) break;
  }
  w.speed = w.distance * 1000.0 / static_cast<double>(to - from);
  return w;
}

}  // namespace

WindowResult PlainBestTimeWindow(const CleanLog& log, int64_t durationMs) {
  const std::vector<Sample>& s = log.samples;
  WindowResult best;
  for (const Segment& segment : log.segments) {
    const int64_t first = s[segment.begin].timeMs;
    const int64_t last = s[segment.end - 1].timeMs;
    for (size_t i = segment.begin; i < segment.end; ++i) {
      for (const int64_t edge : {s[i].timeMs - s[i].creditMs, s[i].timeMs}) {
        if (edge >= first && edge + durationMs <= last) {
          KeepBetter(best, OverlapWindow(s, segment, edge, edge + durationMs));
        }
        if (edge - durationMs >= first) {
          KeepBetter(best, OverlapWindow(s, segment, edge - durationMs, edge));
        }
      }
    }
  }
  return best;
}

WindowResult PlainBestDistanceWindow(const CleanLog& log, double minDistance) {
  const std::vector<Sample>& s = log.samples;
  WindowResult best;
  for (const Segment& segment : log.segments) {
    for (size_t a = segment.begin; a < segment.end; ++a) {
      double distance = 0;
      for (size_t b = a + 1; b < segment.end; ++b) {
        distance += Step(s, b);
        if (distance >= minDistance) {
          Keep(best, Window(s, a, b, distance));
          break;
        }
      }
    }
  }
  return best;
}

WindowResult PlainBestAlpha(const CleanLog& log) {
  const std::vector<Sample>& s = log.samples;
  WindowResult best;
  for (const Segment& segment : log.segments) {
    for (size_t a = segment.begin; a < segment.end; ++a) {
      double distance = 0;
      for (size_t b = a + 1; b < segment.end; ++b) {
        distance += Step(s, b);
        if (distance > kAlphaMaxDistance) break;
        if (distance >= kAlphaMinDistance && PositionDistance(s[a], s[b]) <= kAlphaProximity) {
          Keep(best, Window(s, a, b, distance));
        }
      }
    }
  }
  return best;
}

}  // namespace zq37::analysis
