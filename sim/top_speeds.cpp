/*
 * Decodes each record's speed, builds a trailing moving average over averageSeconds records, and
 * picks the ten best separate runs from each series. Bytes after the last whole 32-byte record are
 * ignored.
 */
#include "sim/top_speeds.h"

#include <algorithm>
#include <cstdlib>
#include <numeric>

#include "sim/sailing_session.h"

namespace zq37::sim {

namespace {

// Fixes within this many seconds of a better one count as the same run.
constexpr int64_t kRunSeparation = 60;

// Ranks indices by value, with ties keeping the earlier index, and skips any index within 60
// records of one already taken. If the best three are at 100, 130 and 200, it keeps 100 and 200.
// Unfilled places stay 0.
std::array<uint16_t, 10> BestOfRuns(const std::vector<uint16_t>& values) {
  std::vector<uint32_t> order(values.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t a, uint32_t b) { return values[a] > values[b]; });
  std::array<uint16_t, 10> out{};
  std::vector<uint32_t> taken;
  for (uint32_t index : order) {
    if (taken.size() == out.size() || values[index] == 0) break;
    const bool sameRun = std::any_of(taken.begin(), taken.end(), [&](uint32_t t) {
      return std::llabs(int64_t{t} - int64_t{index}) < kRunSeparation;
    });
    if (sameRun) continue;
    out[taken.size()] = values[index];
    taken.push_back(index);
  }
  return out;
}

}  // namespace

TopSpeeds ComputeTopSpeeds(const std::vector<uint8_t>& records, uint32_t averageSeconds) {
  const size_t n = records.size() / kLogRecordSize;
  std::vector<uint16_t> sog(n);
  for (size_t i = 0; i < n; ++i) sog[i] = DecodeLogFix(records.data() + i * kLogRecordSize).sog;

  const size_t window = std::max<uint32_t>(1, averageSeconds);
  std::vector<uint16_t> average(n, 0);
  uint64_t sum = 0;
  for (size_t i = 0; i < n; ++i) {
    sum += sog[i];
    if (i >= window) sum -= sog[i - window];
    // The first window-1 averages stay 0, so they are never picked.
    if (i + 1 >= window) average[i] = static_cast<uint16_t>(sum / window);
  }
  TopSpeeds top;
  top.best = BestOfRuns(sog);
  top.bestAverage = BestOfRuns(average);
  return top;
}

}  // namespace zq37::sim
