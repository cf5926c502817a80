/*
 * One pass over the samples gathers the box of their raw coordinates in 1e-7 degree, the sum of
 * their latitudes and the top speed; no samples keep the defaults.
 */
#include "analysis/track_extent.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zq37::analysis {

TrackExtent MeasureTrack(const std::vector<Sample>& samples) {
  TrackExtent e;
  if (samples.empty()) return e;
  double latSum = 0;
  e.minEast = e.maxEast = samples.front().lon;
  e.minNorth = e.maxNorth = samples.front().lat;
  for (const Sample& s : samples) {
    e.minEast = std::min<double>(e.minEast, s.lon);
    e.maxEast = std::max<double>(e.maxEast, s.lon);
    e.minNorth = std::min<double>(e.minNorth, s.lat);
    e.maxNorth = std::max<double>(e.maxNorth, s.lat);
    latSum += s.lat;
    e.topSpeed = std::max(e.topSpeed, s.speed);
  }
  // The mean latitude x 1e-7 is in degrees, x pi / 180 in radians.
  e.eastScale =
      std::cos(latSum / static_cast<double>(samples.size()) * 1e-7 * std::numbers::pi / 180.0);
  return e;
}

}  // namespace zq37::analysis
