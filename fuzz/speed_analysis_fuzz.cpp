// The speed analysis on sessions the fuzzer sails: legs of any speed and
// course at 1, 2, 5 or 10 Hz, spikes, holes without fixes, fixes with too few
// satellites or a poor HDOP. Invariants: no result is NaN or infinite; each
// result's window lies inside the samples and inside one segment; the time
// results last exactly their time; the best 2 s is at least the best 10 s,
// and that at least the best 1 h; and on small sessions the 2 s and 10 s
// results equal what trying every window finds.
#include <cmath>
#include <vector>

#include "analysis/plain_windows.h"
#include "analysis/speed_results.h"
#include "fuzz/fuzz_input.h"
#include "tests/analysis/synthetic_session.h"

namespace zq37::fuzz {
namespace {

using analysis::CleanLog;
using analysis::WindowResult;

// Sessions up to this many samples are checked against trying every window.
constexpr size_t kPlainCheckSamples = 3000;
// Sums of a few thousand products carry rounding of this order (m/s).
constexpr double kSpeedTolerance = 1e-6;

// The distance sailed and the 5 x 10 s gather several stretches of the log;
// every other result is one window, which spans no gap.
void CheckWindow(const CleanLog& log, const WindowResult& r, const char* what,
                 bool oneWindow) {
  if (!r.found) return;
  Check(std::isfinite(r.speed) && std::isfinite(r.distance), what);
  Check(r.speed >= 0 && r.distance >= 0, what);
  Check(r.first <= r.last && r.last < log.samples.size(), what);
  Check(r.startMs <= r.endMs, what);
  if (!oneWindow) return;
  bool inOneSegment = false;
  for (const analysis::Segment& s : log.segments) {
    if (r.first >= s.begin && r.last < s.end) inOneSegment = true;
  }
  Check(inOneSegment, what);
}

}  // namespace
}  // namespace zq37::fuzz

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace zq37;
  using namespace zq37::fuzz;
  FuzzInput in(data, size);
  static constexpr int kRates[] = {1, 2, 5, 10};
  test::SyntheticSession session(kRates[in.Byte() % 4], in.Byte() % 41, in.Byte() * 360.0 / 256);
  size_t samples = 1;
  while (!in.Empty() && samples < 20000) {
    const uint8_t op = in.Byte();
    const uint8_t a = in.Byte();
    const uint8_t b = in.Byte();
    switch (op % 8) {
      case 0:
      case 1:
      case 2:
      case 3:  // a leg: up to a minute at up to 40 knots
        session.Sail(1 + a % 60, (b % 41) + (op >> 3) / 32.0, in.Byte() * 360.0 / 256);
        samples += 60;
        break;
      case 4:
        session.Spike(a % 80);
        ++samples;
        break;
      case 5:  // from a missed second to most of an hour without a fix
        session.Hole(1 + a * (b % 16));
        break;
      case 6:
        session.Last().svCount = a % 10;
        break;
      case 7:
        session.Last().hdop = a % 40;
        break;
    }
  }
  const std::vector<SbpRecord> records = session.Records();
  const analysis::SpeedAnalysis a = analysis::AnalyseSpeeds(records.data(), records.size());
  const analysis::SpeedResults& r = a.results;
  for (const analysis::NamedResult& row : analysis::ResultRows(r)) {
    const bool oneWindow = row.result != &r.distance && row.result != &r.fiveBy10s;
    CheckWindow(a.log, *row.result, row.key, oneWindow);
  }
  for (const WindowResult& run : r.fiveRuns) CheckWindow(a.log, run, "a run's 10 s", true);
  struct Timed {
    const WindowResult& result;
    int64_t ms;
  };
  for (const Timed t : {Timed{r.best2s, analysis::k2sMs}, Timed{r.best10s, analysis::k10sMs},
                        Timed{r.best1h, analysis::k1hMs}, Timed{r.fiveRuns[0], analysis::k10sMs}}) {
    Check(!t.result.found || t.result.endMs - t.result.startMs == t.ms,
          "a time result is not as long as it says");
  }
  // A 10 s window is five 2 s windows, one at least as fast as their mean.
  Check(!r.best10s.found || (r.best2s.found && r.best2s.speed >= r.best10s.speed - kSpeedTolerance),
        "the best 2 s is slower than the best 10 s");
  Check(!r.best1h.found || (r.best10s.found && r.best10s.speed >= r.best1h.speed - kSpeedTolerance),
        "the best 10 s is slower than the best 1 h");
  if (a.log.samples.size() <= kPlainCheckSamples) {
    const WindowResult plain2 = analysis::PlainBestTimeWindow(a.log, analysis::k2sMs);
    const WindowResult plain10 = analysis::PlainBestTimeWindow(a.log, analysis::k10sMs);
    Check(plain2.found == r.best2s.found, "2 s found where trying every window finds none");
    Check(plain10.found == r.best10s.found, "10 s found where trying every window finds none");
    if (plain2.found) {
      Check(std::fabs(plain2.speed - r.best2s.speed) <= kSpeedTolerance,
            "2 s differs from trying every window");
    }
    if (plain10.found) {
      Check(std::fabs(plain10.speed - r.best10s.speed) <= kSpeedTolerance,
            "10 s differs from trying every window");
    }
  }
  return 0;
}
