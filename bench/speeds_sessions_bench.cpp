// "Speeds" on a log of ten sessions and 1,000,000 samples at 10 Hz: the time
// from the records to the window shown with its chooser, table, track and
// plot (target 0.5 s), and of that the analysis of every session and the
// best of each. Processor time of this process: the machine is shared.
#include <QApplication>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

#include "analysis/file_speeds.h"
#include "app/speeds_window.h"
#include "bench/bench_summary.h"
#include "bench/ten_hertz_log.h"

namespace {

double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The best of three runs.
double BestSeconds(const std::function<void()>& work) {
  double best = 1e9;
  for (int i = 0; i < 3; ++i) {
    const double start = CpuSeconds();
    work();
    best = std::min(best, CpuSeconds() - start);
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  constexpr uint32_t kSamples = 1000000;
  constexpr uint32_t kSessions = 10;
  const std::vector<zq37::SbpRecord> records = zq37::bench::SessionsAtTenHertz(kSamples, kSessions);

  size_t sessions = 0;
  const double analysis = BestSeconds([&] {
    const zq37::analysis::FileSpeeds file =
        zq37::analysis::AnalyseFileSpeeds(records.data(), records.size());
    sessions = file.sessions.size();
  });
  // The window takes the records as the loader hands them over: moved in.
  std::vector<std::vector<zq37::SbpRecord>> copies(3, records);
  const double open = BestSeconds([&] {
    zq37::SpeedsWindow window(std::move(copies.back()), "bench.sbp");
    copies.pop_back();
    window.resize(1000, 760);
    window.show();
    QApplication::processEvents();
    window.grab();
  });
  std::printf(
      "speeds window on %u samples in %zu sessions: opened and painted in %.3f s "
      "(target 0.5 s), of which the analysis %.3f s\n",
      kSamples, sessions, open, analysis);
  zq37::bench::AddToSummary("Speeds window, 1,000,000 samples in ten sessions",
                            zq37::bench::Format("%.3f s", open), "<= 0.5 s", open <= 0.5);
  return 0;
}
