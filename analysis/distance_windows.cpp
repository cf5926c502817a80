#include "analysis/distance_windows.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "analysis/speed_rules.h"
#include "analysis/time_windows.h"

namespace zq37::analysis {

namespace {

constexpr double kEarthRadius = 6371008.8;  // mean radius, metres
constexpr double kRadiansPerUnit = 1e-7 * std::numbers::pi / 180.0;

// The difference of two longitudes, the short way round.
double LongitudeStep(int32_t from, int32_t to) {
  double step = static_cast<double>(to) - static_cast<double>(from);
  if (step > 1800000000.0) step -= 3600000000.0;
  if (step < -1800000000.0) step += 3600000000.0;
  return step;
}

// Leaves room for rounding and for the small difference between one long
// chord and the chords of the track beside it, so no start is skipped wrongly.
constexpr double kSkipSlack = 0.5;

}  // namespace

double PositionDistance(const Sample& a, const Sample& b) {
  const double midLat = (static_cast<double>(a.lat) + b.lat) * 0.5 * kRadiansPerUnit;
  const double north = (static_cast<double>(b.lat) - a.lat) * kRadiansPerUnit;
  const double east = LongitudeStep(a.lon, b.lon) * kRadiansPerUnit * std::cos(midLat);
  return kEarthRadius * std::sqrt(north * north + east * east);
}

WindowResult BestDistanceWindow(const CleanLog& log, const Session& session, double minDistance) {
  const std::vector<Sample>& s = log.samples;
  WindowResult best;
  for (const Segment& segment : SegmentsOf(log, session)) {
    size_t b = segment.begin;
    for (size_t a = segment.begin; a < segment.end; ++a) {
      while (b < segment.end && s[b].distance - s[a].distance < minDistance) ++b;
      if (b == segment.end) break;
      const double speed =
          (s[b].distance - s[a].distance) * 1000.0 / static_cast<double>(s[b].timeMs - s[a].timeMs);
      if (!best.found || speed > best.speed + kTieMargin) best = Stretch(s, a, b);
    }
  }
  return best;
}

WindowResult BestDistanceWindow(const CleanLog& log, double minDistance) {
  WindowResult best;
  for (const Session& session : log.sessions) {
    KeepBetter(best, BestDistanceWindow(log, session, minDistance));
  }
  return best;
}

WindowResult BestAlpha(const CleanLog& log) {
  WindowResult best;
  for (const Session& session : log.sessions) KeepBetter(best, BestAlpha(log, session));
  return best;
}

WindowResult BestAlpha(const CleanLog& log, const Session& session) {
  const std::vector<Sample>& s = log.samples;
  WindowResult best;
  // Per sample of the segment: metres north and east of the equator and the
  // zero meridian (the east scale still to be multiplied by the cosine of the
  // latitude), that cosine, and the track length along the positions.
  std::vector<double> north, east, cosLat, track;
  auto apartSquared = [&](size_t i, size_t j) {
    const double dn = north[j] - north[i];
    double de = east[j] - east[i];
    if (de > kEarthRadius * std::numbers::pi) de -= 2 * kEarthRadius * std::numbers::pi;
    if (de < -kEarthRadius * std::numbers::pi) de += 2 * kEarthRadius * std::numbers::pi;
    de *= (cosLat[i] + cosLat[j]) * 0.5;
    return dn * dn + de * de;
  };
  for (const Segment& segment : SegmentsOf(log, session)) {
    const size_t n = segment.end - segment.begin;
    north.resize(n);
    east.resize(n);
    cosLat.resize(n);
    track.assign(n, 0.0);
    for (size_t i = 0; i < n; ++i) {
      const Sample& sample = s[segment.begin + i];
      north[i] = kEarthRadius * sample.lat * kRadiansPerUnit;
      east[i] = kEarthRadius * sample.lon * kRadiansPerUnit;
      cosLat[i] = std::cos(sample.lat * kRadiansPerUnit);
      if (i > 0) track[i] = track[i - 1] + std::sqrt(apartSquared(i - 1, i));
    }
    // Indices from here on are within the segment.
    auto sailed = [&](size_t from, size_t to) {
      return s[segment.begin + to].distance - s[segment.begin + from].distance;
    };
    size_t lo = 0;  // first start with at most the maximum sailed
    size_t hi = 0;  // first start with less than the minimum sailed
    for (size_t b = 0; b < n; ++b) {
      while (sailed(lo, b) > kAlphaMaxDistance) ++lo;
      while (hi <= b && sailed(hi, b) >= kAlphaMinDistance) ++hi;
      size_t a = lo;
      while (a < hi) {
        const double squared = apartSquared(a, b);
        if (squared <= kAlphaProximity * kAlphaProximity) {
          const double speed =
              sailed(a, b) * 1000.0 /
              static_cast<double>(s[segment.begin + b].timeMs - s[segment.begin + a].timeMs);
          if (!best.found || speed > best.speed + kTieMargin) {
            best = Stretch(s, segment.begin + a, segment.begin + b);
          }
          ++a;
          continue;
        }
        // No start before the track has come (distance - proximity) further
        // can lie within the proximity of the end.
        const double needed = track[a] + std::sqrt(squared) - kAlphaProximity - kSkipSlack;
        const auto from = track.begin() + static_cast<std::ptrdiff_t>(a + 1);
        const auto to = track.begin() + static_cast<std::ptrdiff_t>(hi);
        a = static_cast<size_t>(std::lower_bound(from, to, needed) - track.begin());
      }
    }
  }
  return best;
}

}  // namespace zq37::analysis
