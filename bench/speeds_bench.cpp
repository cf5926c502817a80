// The speed results of a long session: 1,000,000 samples at 10 Hz (about
// 28 hours), all results computed from the records, and the plain search
// that tries every window start (as many tools do) against the fast one on a
// shorter session of the same kind, in the same run.
//
//   speeds_bench [SHORT_SAMPLES]   default 36,000 (one hour at 10 Hz)
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <sys/resource.h>
#include <vector>

#include "analysis/distance_windows.h"
#include "analysis/plain_windows.h"
#include "analysis/runs.h"
#include "analysis/speed_results.h"
#include "analysis/time_windows.h"
#include "bench/bench_summary.h"
#include "bench/ten_hertz_log.h"
#include "logdata/sbp_record.h"

namespace {

using namespace zq37;
using zq37::bench::TenHertzSession;

// Processor time of this process: the machine is shared, and wall time would
// count the other programs' turns too.
struct Clock {
  using time_point = double;
  static double now() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
  }
};

double Seconds(double since) { return Clock::now() - since; }

// Pages first touched so far: on a virtual machine each costs microseconds,
// so memory that is written once and thrown away shows in the time.
long PageFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

double TimeFast(const std::vector<SbpRecord>& records, analysis::SpeedAnalysis& out) {
  const auto start = Clock::now();
  out = analysis::AnalyseSpeeds(records.data(), records.size());
  return Seconds(start);
}

// The same results with every window searched by trying every start.
double TimePlain(const std::vector<SbpRecord>& records) {
  const auto start = Clock::now();
  const analysis::CleanLog log = analysis::CleanSamples(records.data(), records.size());
  const std::vector<analysis::Run> runs = analysis::CutRuns(log);
  volatile double sink = 0;
  sink = sink + analysis::PlainBestTimeWindow(log, analysis::k2sMs).speed;
  sink = sink + analysis::PlainBestTimeWindow(log, analysis::k10sMs).speed;
  sink = sink + analysis::PlainBestDistanceWindow(log, analysis::k500m).speed;
  sink = sink + analysis::PlainBestDistanceWindow(log, analysis::kNauticalMile).speed;
  sink = sink + analysis::PlainBestAlpha(log).speed;
  sink = sink + analysis::PlainBestTimeWindow(log, analysis::k1hMs).speed;
  sink = sink + static_cast<double>(runs.size());
  return Seconds(start);
}

void Print(const char* what, const analysis::SpeedAnalysis& a) {
  std::printf("  %s: %zu samples kept, %zu runs;", what, a.log.samples.size(), a.runs.size());
  for (const analysis::NamedResult& row : analysis::ResultRows(a.results)) {
    if (row.result->found && std::strstr(row.key, "_run") == nullptr) {
      std::printf(" %s %.2f", row.key, analysis::ToKnots(row.result->speed));
    }
  }
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  const uint32_t shortSamples = argc > 1 ? static_cast<uint32_t>(std::atol(argv[1])) : 36000;
  constexpr uint32_t kLongSamples = 1000000;

  const std::vector<SbpRecord> longSession = TenHertzSession(kLongSamples);
  analysis::SpeedAnalysis a;
  double best = 1e9;
  long fewestFaults = 0;
  for (int i = 0; i < 5; ++i) {
    const long faultsBefore = PageFaults();
    const double t = TimeFast(longSession, a);
    const long faults = PageFaults() - faultsBefore;
    if (t < best) best = t;
    if (i == 0 || faults < fewestFaults) fewestFaults = faults;
  }
  std::printf("speeds: all results of %u samples (10 Hz, %.1f h): %.3f s (target 0.3 s), "
              "%ld pages first touched\n",
              kLongSamples, kLongSamples / 36000.0, best, fewestFaults);
  zq37::bench::AddToSummary("Speed results of 1,000,000 samples", zq37::bench::Format("%.3f s", best),
                            "<= 0.3 s", best <= 0.3);
  Print("long", a);
  {
    // Where the time goes.
    auto t = Clock::now();
    const analysis::CleanLog log = analysis::CleanSamples(longSession.data(), longSession.size());
    std::printf("  cleaning %.3f s", Seconds(t));
    t = Clock::now();
    const std::vector<analysis::Run> runs = analysis::CutRuns(log);
    std::printf(", runs %.3f s", Seconds(t));
    t = Clock::now();
    analysis::BestTimeWindow(log, analysis::k10sMs);
    std::printf(", one time window %.3f s", Seconds(t));
    t = Clock::now();
    analysis::BestDistanceWindow(log, analysis::k500m);
    std::printf(", one distance window %.3f s", Seconds(t));
    t = Clock::now();
    analysis::BestAlpha(log);
    std::printf(", alpha %.3f s\n", Seconds(t));
  }

  const std::vector<SbpRecord> shortSession = TenHertzSession(shortSamples);
  analysis::SpeedAnalysis s;
  const double fast = TimeFast(shortSession, s);
  const double plain = TimePlain(shortSession);
  std::printf("speeds: %u samples: fast %.4f s, trying every start %.3f s: %.0f times faster\n",
              shortSamples, fast, plain, plain / fast);
  zq37::bench::AddToSummary("Speed results against trying every start",
                            zq37::bench::Format("%.0fx", plain / fast), ">= 100x",
                            plain / fast >= 100);
  Print("short", s);
  return 0;
}
