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

namespace {

// The plane geometry of the samples an alpha can still use: metres north and
// east of the equator and the zero meridian (the east scale still to be
// multiplied by the cosine of the latitude), that cosine, and the track
// length along the positions. Only the samples from the earliest start still
// in reach are held, so a long log costs no more memory than its longest
// 500 m.
class AlphaGeometry {
 public:
  AlphaGeometry(const std::vector<Sample>& s, size_t begin) : s_(s), begin_(begin) {}

  // Adds sample `i` (within the segment), the one after the last added.
  void Add(size_t i) {
    const Sample& sample = s_[begin_ + i];
    const Point p{kEarthRadius * sample.lat * kRadiansPerUnit,
                  kEarthRadius * sample.lon * kRadiansPerUnit,
                  std::cos(sample.lat * kRadiansPerUnit), 0.0};
    points_.push_back(p);
    if (i > 0) points_.back().track = At(i - 1).track + std::sqrt(ApartSquared(i - 1, i));
  }

  // Forgets the samples before `i`, once they are as many as those kept.
  void DropBefore(size_t i) {
    const size_t dead = i - first_;
    if (dead < 4096 || dead < points_.size() - dead) return;
    points_.erase(points_.begin(), points_.begin() + static_cast<std::ptrdiff_t>(dead));
    first_ = i;
  }

  double ApartSquared(size_t i, size_t j) const {
    const Point& a = At(i);
    const Point& b = At(j);
    const double dn = b.north - a.north;
    double de = b.east - a.east;
    if (de > kEarthRadius * std::numbers::pi) de -= 2 * kEarthRadius * std::numbers::pi;
    if (de < -kEarthRadius * std::numbers::pi) de += 2 * kEarthRadius * std::numbers::pi;
    de *= (a.cosLat + b.cosLat) * 0.5;
    return dn * dn + de * de;
  }

  double Track(size_t i) const { return At(i).track; }

  // The first i in [from, to) whose track reaches `needed` (`to` if none).
  size_t FirstReaching(size_t from, size_t to, double needed) const {
    const auto track = [](const Point& p, double value) { return p.track < value; };
    const auto at = std::lower_bound(points_.begin() + Offset(from), points_.begin() + Offset(to),
                                     needed, track);
    return first_ + static_cast<size_t>(at - points_.begin());
  }

 private:
  struct Point {
    double north;
    double east;
    double cosLat;
    double track;
  };
  std::ptrdiff_t Offset(size_t i) const { return static_cast<std::ptrdiff_t>(i - first_); }
  const Point& At(size_t i) const { return points_[i - first_]; }

  const std::vector<Sample>& s_;
  size_t begin_;
  size_t first_ = 0;  // the segment index of points_[0]
  std::vector<Point> points_;
};

}  // namespace

WindowResult BestAlpha(const CleanLog& log, const Session& session) {
  const std::vector<Sample>& s = log.samples;
  WindowResult best;
  for (const Segment& segment : SegmentsOf(log, session)) {
    const size_t n = segment.end - segment.begin;
    AlphaGeometry geometry(s, segment.begin);
    // Indices from here on are within the segment.
    auto sailed = [&](size_t from, size_t to) {
      return s[segment.begin + to].distance - s[segment.begin + from].distance;
    };
    size_t lo = 0;  // first start with at most the maximum sailed
    size_t hi = 0;  // first start with less than the minimum sailed
    for (size_t b = 0; b < n; ++b) {
      geometry.Add(b);
      while (sailed(lo, b) > kAlphaMaxDistance) ++lo;
      while (hi <= b && sailed(hi, b) >= kAlphaMinDistance) ++hi;
      geometry.DropBefore(lo);
      size_t a = lo;
      while (a < hi) {
        const double squared = geometry.ApartSquared(a, b);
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
        const double needed = geometry.Track(a) + std::sqrt(squared) - kAlphaProximity - kSkipSlack;
        a = geometry.FirstReaching(a + 1, hi, needed);
      }
    }
  }
  return best;
}

}  // namespace zq37::analysis
