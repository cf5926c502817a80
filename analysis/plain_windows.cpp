#include "analysis/plain_windows.h"

#include "analysis/distance_windows.h"
#include "analysis/speed_rules.h"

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
  return s[i].speed * static_cast<double>(s[i].timeMs - s[i - 1].timeMs) / 1000.0;
}

void Keep(WindowResult& best, const WindowResult& w) {
  if (!best.found || w.speed > best.speed + kTieMargin) best = w;
}

}  // namespace

WindowResult PlainBestTimeWindow(const CleanLog& log, int64_t durationMs) {
  const std::vector<Sample>& s = log.samples;
  WindowResult best;
  for (const Segment& segment : log.segments) {
    for (size_t a = segment.begin; a < segment.end; ++a) {
      double distance = 0;
      for (size_t b = a + 1; b < segment.end; ++b) {
        distance += Step(s, b);
        if (s[b].timeMs - s[a].timeMs >= durationMs) {
          Keep(best, Window(s, a, b, distance));
          break;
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
