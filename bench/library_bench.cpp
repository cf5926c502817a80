// The session library on a few seasons of logs: 1,000 generated logs of one
// hour at 5 Hz (18,000 records each) are added to an empty library, then
// added again (all known), then listed and ranked; beside it, `zq37 speeds`
// on the same files one by one, in the same run. Every figure is a run of the
// real zq37 program: wall time, processor time (this machine is shared, so
// wall time counts other programs' turns too) and peak memory.
//
//   library_bench ZQ37 [LOGS]   default 1,000 logs
//
// Targets: first add <= 1.3 x the speeds runs; second add < 2 s; list and
// best < 50 ms each; peak memory < 100 MB.
#include <spawn.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_summary.h"
#include "library/library_open.h"
#include "library/library_queries.h"
#include "logdata/sbp_header.h"
#include "sim/packed_utc.h"
#include "sim/sailing_session.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kSecondsPerLog = 3600;
constexpr int kHz = 5;

struct ChildRun {
  int status = -1;
  double wallSeconds = 0;
  double cpuSeconds = 0;
  long peakKb = 0;
};

// Runs argv with standard output to /dev/null; its times and peak memory.
ChildRun Run(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  ChildRun run;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) {
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.cpuSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
    run.peakKb = usage.ru_maxrss;
  }
  run.wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  posix_spawn_file_actions_destroy(&actions);
  return run;
}

// The simulated watch's 1 Hz session of `seed`, brought to 5 Hz (four
// samples on the straight line and speed ramp between every two), on day
// `day` after 2024-01-01 10:00 UTC.
std::vector<uint8_t> FiveHertzLog(uint32_t seed, int day) {
  const std::vector<uint8_t> coarse = zq37::sim::BuildSailingLog(seed, kSecondsPerLog + 1);
  const zq37::sim::UtcTime start = zq37::sim::AddSeconds({2024, 1, 1, 10, 0, 0}, day * 86400);
  std::array<uint8_t, zq37::kSbpHeaderSize> header;
  zq37::BuildSbpHeader({"RIDER", 12345678, 2, "V1.4Z0104O"}, header);
  std::vector<uint8_t> bytes(header.begin(), header.end());
  bytes.resize(header.size() + size_t{kSecondsPerLog} * kHz * 32);
  uint8_t* out = bytes.data() + header.size();
  for (uint32_t second = 0; second < kSecondsPerLog; ++second) {
    const zq37::sim::LogFix a = zq37::sim::DecodeLogFix(&coarse[second * 32]);
    const zq37::sim::LogFix b = zq37::sim::DecodeLogFix(&coarse[(second + 1) * 32]);
    for (int k = 0; k < kHz; ++k) {
      zq37::sim::LogFix fix = a;
      fix.utc = zq37::sim::PackUtc(zq37::sim::AddSeconds(start, second));
      fix.msec = static_cast<uint16_t>(k * 1000 / kHz);
      fix.lat = a.lat + (b.lat - a.lat) * k / kHz;
      fix.lon = a.lon + (b.lon - a.lon) * k / kHz;
      fix.sog = static_cast<uint16_t>(a.sog + (b.sog - a.sog) * k / kHz);
      if (k > 0 || second > 0) fix.eeVel = 0;
      zq37::sim::EncodeLogFix(fix, out);
      out += 32;
    }
  }
  return bytes;
}

double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// list and best inside this process, as `zq37 library list` and `best` run
// them (the quick open), without starting a program: wall and processor ms.
void TimeQueries(const std::string& library) {
  using Steady = std::chrono::steady_clock;
  const auto ms = [](Steady::time_point a, Steady::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
  };
  const auto start = Steady::now();
  const double cpuStart = CpuMs();
  zq37::library::OpenedLibrary opened =
      zq37::library::OpenLibrary(library, 0, zq37::library::OpenCheck::kHeaderOnly);
  const auto openedAt = Steady::now();
  const double cpuOpened = CpuMs();
  std::vector<zq37::library::SessionRow> sessions;
  zq37::library::ListSessions(opened.db, {}, sessions);
  const auto listed = Steady::now();
  const double cpuListed = CpuMs();
  std::vector<zq37::library::BestRow> best;
  zq37::library::BestResults(opened.db, std::nullopt, best);
  const auto ranked = Steady::now();
  const double cpuRanked = CpuMs();
  std::printf("  in-process (wall/cpu ms): open %.1f/%.1f, list %.1f/%.1f (%zu sessions), "
              "best %.1f/%.1f (%zu results)\n",
              ms(start, openedAt), cpuOpened - cpuStart, ms(openedAt, listed),
              cpuListed - cpuOpened, sessions.size(), ms(listed, ranked), cpuRanked - cpuListed,
              best.size());
}

void Report(const char* what, const ChildRun& run) {
  std::printf("  %-34s %8.3f s wall %8.3f s cpu %7.1f MB peak%s\n", what, run.wallSeconds,
              run.cpuSeconds, static_cast<double>(run.peakKb) / 1024.0,
              run.status == 0 ? "" : "  (FAILED)");
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: library_bench ZQ37 [LOGS]\n");
    return 2;
  }
  const std::string zq37 = argv[1];
  const int logs = argc > 2 ? std::atoi(argv[2]) : 1000;
  char pattern[] = "/tmp/zq37-library-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const fs::path dir = pattern;
  const fs::path logDir = dir / "logs";
  fs::create_directories(logDir);
  std::vector<std::string> files;
  for (int i = 0; i < logs; ++i) {
    const std::vector<uint8_t> bytes = FiveHertzLog(static_cast<uint32_t>(i + 1), i);
    const fs::path file = logDir / ("log" + std::to_string(10000 + i) + ".sbp");
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    files.push_back(file.string());
  }
  const std::string library = (dir / "library.sqlite3").string();
  std::printf("session library: %d logs of %u s at %d Hz (%u records each)\n", logs,
              kSecondsPerLog, kHz, kSecondsPerLog * kHz);

  // The files are read once first, so both sides find them in the page cache.
  ChildRun speeds;
  long speedsPeak = 0;
  for (const std::string& file : files) {
    const ChildRun one = Run({zq37, "speeds", "--csv", file});
    speeds.wallSeconds += one.wallSeconds;
    speeds.cpuSeconds += one.cpuSeconds;
    speedsPeak = std::max(speedsPeak, one.peakKb);
    if (one.status != 0) speeds.status = one.status;
  }
  if (speeds.status == -1) speeds.status = 0;
  speeds.peakKb = speedsPeak;

  const ChildRun first = Run({zq37, "library", "add", "--library", library, logDir.string()});
  const ChildRun second = Run({zq37, "library", "add", "--library", library, logDir.string()});
  const ChildRun list = Run({zq37, "library", "list", "--library", library});
  const ChildRun best = Run({zq37, "library", "best", "--library", library});
  const ChildRun listCsv = Run({zq37, "library", "list", "--csv", "--library", library});

  Report("zq37 speeds, each file (sum)", speeds);
  Report("library add, empty library", first);
  Report("library add, all known", second);
  Report("library list (table)", list);
  Report("library list --csv", listCsv);
  Report("library best", best);
  std::printf("  first add / speeds: %.2f wall, %.2f cpu (target <= 1.3)\n",
              first.wallSeconds / speeds.wallSeconds, first.cpuSeconds / speeds.cpuSeconds);
  TimeQueries(library);
  using zq37::bench::AddToSummary;
  using zq37::bench::Format;
  const double ratio = first.wallSeconds / speeds.wallSeconds;
  AddToSummary("Library, first add of the logs against zq37 speeds", Format("%.2f x", ratio),
               "<= 1.3 x", ratio <= 1.3);
  AddToSummary("  the second add (all known)", Format("%.3f s", second.wallSeconds), "< 2 s",
               second.wallSeconds < 2);
  AddToSummary("  library list", Format("%.3f s", list.wallSeconds), "< 0.05 s",
               list.wallSeconds < 0.05);
  AddToSummary("  library best", Format("%.3f s", best.wallSeconds), "< 0.05 s",
               best.wallSeconds < 0.05);
  const long peakKb = std::max({first.peakKb, second.peakKb, list.peakKb, best.peakKb});
  AddToSummary("  peak memory of library add, list and best",
               Format("%.1f MB", static_cast<double>(peakKb) / 1024.0), "< 100 MB",
               peakKb < 100 * 1024);
  std::printf("  library file: %.1f MB\n",
              static_cast<double>(fs::file_size(library)) / 1048576.0);
  std::error_code ignored;
  fs::remove_all(dir, ignored);
  return first.status == 0 && second.status == 0 && list.status == 0 && best.status == 0 ? 0 : 1;
}
