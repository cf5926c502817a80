/*
 * Brute-force searches for the best time window, distance window and Alpha over a cleaned log,
 * each restarting a running sum at every start and walking sample by sample. A sample covers the
 * credited interval that ends at its time, at its own speed. Small helpers build a WindowResult
 * from indices or from times and keep the faster result. Every search loops over the log's
 * segments one at a time, so no window crosses a segment's end.
 */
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
  // Mean speed in m/s is metres over milliseconds times 1000, so 50 m from 10000 ms to 12000 ms
  // gives 25 m/s.
  w.speed = distance * 1000.0 / static_cast<double>(w.endMs - w.startMs);
  return w;
}

// Sample i's credited distance is its speed over its creditMs: 10 m/s over 1000 ms gives 10 m.
double Step(const std::vector<Sample>& s, size_t i) {
  return s[i].speed * static_cast<double>(s[i].creditMs) / 1000.0;
}

void Keep(WindowResult& best, const WindowResult& w) {
  // A later window replaces the best only when it is faster by more than kTieMargin, so among
  // near-ties the first one found stays.
  if (!best.found || w.speed > best.speed + kTieMargin) best = w;
}

// The credited distance of sample i inside [from, to].
double Overlap(const Sample& x, int64_t from, int64_t to) {
  // Sample x covers (timeMs - creditMs, timeMs], and only its intersection with [from, to] counts:
  // a sample at 5000 ms with 1000 ms credit, in a window from 4500 to 7000, gives 500 ms.
  const int64_t overlap = std::min(x.timeMs, to) - std::max(x.timeMs - x.creditMs, from);
  return overlap > 0 ? x.speed * static_cast<double>(overlap) / 1000.0 : 0.0;
}

WindowResult Timed(int64_t from, int64_t to, size_t first, size_t last, double distance) {
  WindowResult w;
  w.found = true;
  w.startMs = from;
  w.endMs = to;
  w.first = first;
  w.last = last;
  w.distance = distance;
  w.speed = distance * 1000.0 / static_cast<double>(to - from);
  return w;
}

}  // namespace

WindowResult PlainBestTimeWindow(const CleanLog& log, int64_t durationMs) {
  const std::vector<Sample>& s = log.samples;
  WindowResult best;
  for (const Segment& segment : log.segments) {
    // A start must not come before the segment's first sample, since nothing before that sample is
    // credited in this segment.
    const int64_t first = s[segment.begin].timeMs;
    for (size_t i = segment.begin; i < segment.end; ++i) {
      for (const int64_t edge : {s[i].timeMs - s[i].creditMs, s[i].timeMs}) {
        // A window starting at the edge: add up the samples after it until
        // the window is long enough.
        if (edge >= first) {
          // An edge at the start of sample i's credit is where sample i-1 ends, so i-1 becomes the
          // window's first index; an edge at sample i's own time makes i the first.
          const size_t from = edge == s[i].timeMs ? i : i - 1;
          double distance = 0;
          for (size_t b = from + 1; b < segment.end; ++b) {
            distance += Overlap(s[b], edge, edge + durationMs);
            if (s[b].timeMs >= edge + durationMs) {
              KeepBetter(best, Timed(edge, edge + durationMs, from, b, distance));
              break;
            }
          }
        }
        // A window ending there: add up the samples before it.
        double distance = 0;
        // a runs down from i to segment.begin, and the a-- > begin test stops after begin without
        // wrapping the unsigned index below zero.
        for (size_t a = i + 1; a-- > segment.begin;) {
          // Once a sample's time is at or before the window's start, its credit lies wholly before
          // the window, so the sum is complete and a is the first index.
          if (s[a].timeMs <= edge - durationMs) {
            KeepBetter(best, Timed(edge - durationMs, edge, a, i, distance));
            break;
          }
          distance += Overlap(s[a], edge - durationMs, edge);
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
        // Distance only grows with b, so once it is past kAlphaMaxDistance no later end can
        // qualify.
        if (distance > kAlphaMaxDistance) break;
        // Unlike the distance window, every end in the distance range is tried, because the end
        // must come back near the start and a later end may qualify and be faster.
        if (distance >= kAlphaMinDistance && PositionDistance(s[a], s[b]) <= kAlphaProximity) {
          Keep(best, Window(s, a, b, distance));
        }
      }
    }
  }
  return best;
}

}  // namespace zq37::analysis
