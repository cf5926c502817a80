// What a drawing of a track needs to know of it first: the box its fixes
// lie in (1e-7 degree), how much narrower a degree of longitude is there,
// and the top speed its colours run to.
#pragma once

#include <vector>

#include "analysis/speed_results.h"

namespace zq37::analysis {

struct TrackExtent {
  double minEast = 0, maxEast = 1, minNorth = 0, maxNorth = 1;
  double eastScale = 1;  // cosine of the mean latitude
  double topSpeed = 1;   // m/s
};

// The defaults above for no samples.
TrackExtent MeasureTrack(const std::vector<Sample>& samples);

}  // namespace zq37::analysis
