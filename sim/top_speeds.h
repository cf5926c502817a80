// The watch's two top-ten lists, worked out from its log the way the watch
// keeps them: the best speed of each run (fixes closer than a minute to a
// better one belong to the same run) and the best averages over the
// averaging time, in cm/s, best first, 0 where fewer runs exist.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace zq37::sim {

struct TopSpeeds {
  std::array<uint16_t, 10> best{};
  std::array<uint16_t, 10> bestAverage{};
};

TopSpeeds ComputeTopSpeeds(const std::vector<uint8_t>& records, uint32_t averageSeconds);

}  // namespace zq37::sim
