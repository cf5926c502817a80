// "Log Convert" on the largest log the loader takes: 262,144 records (8 MiB,
// no header) of a sailing session, in a scratch folder.
//
//   1. NMEA + PLT + CSV: the whole export with a converter that does nothing,
//      so the figure is our own writers (and two program starts);
//   2. GPSBabel alone, reading that NMEA file and writing GPX, with TZ unset,
//      TZ=UTC and TZ=:/etc/localtime; then the two runs of a Log Convert
//      (GPX and KML, Split Log, TZ=UTC) one after the other and at once;
//   3. the whole "Log Convert" with the real GPSBabel, as the user runs it
//      (GPX and KML at once), beside the old order (one after the other).
//
// Each figure is the best and the median of RUNS runs, side by side in one
// run of the program. It also tells whether the GPSBabel outputs differ with
// the time zone setting (its GPX creation time left out).
//
//   convert_bench [RUNS] [--ours-only]
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "bench/bench_summary.h"
#include "export/gpsbabel_log.h"
#include "export/sbp_export.h"
#include "export/side_by_side_runs.h"
#include "link/program_run.h"
#include "link/ui.h"
#include "logdata/sbp_loader.h"
#include "sim/sailing_session.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t kRecords = zq37::kMaxSbpFileBytes / 32;

struct Figures {
  double best = 0;
  double median = 0;
};

Figures Time(int runs, const std::function<bool()>& job) {
  std::vector<double> seconds;
  for (int i = 0; i < runs; ++i) {
    const auto start = std::chrono::steady_clock::now();
    if (!job()) {
      std::fprintf(stderr, "a run failed\n");
      std::exit(1);
    }
    seconds.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  std::sort(seconds.begin(), seconds.end());
  return {seconds.front(), seconds[seconds.size() / 2]};
}

void Print(const char* what, const Figures& f) {
  std::printf("  %-58s best %6.3f s  median %6.3f s\n", what, f.best, f.median);
}

double CpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec +
         (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) * 1e-6;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The GPX without its creation time, which differs from run to run.
std::string WithoutCreationTime(std::string gpx) {
  const size_t at = gpx.find("<time>");
  if (at != std::string::npos) gpx.erase(at, gpx.find("</time>", at) + 7 - at);
  return gpx;
}

bool RunGpsBabel(const std::vector<std::string>& arguments, const char* tz) {
  zq37::ProgramRun run;
  run.arguments = arguments;
  if (tz != nullptr) run.environment = {{"TZ", tz}};
  run.timeLimitMs = 600000;
  const zq37::ProgramResult result = zq37::RunProgram(run);
  if (!result.Succeeded()) std::fprintf(stderr, "gpsbabel: %s\n", result.output.c_str());
  return result.Succeeded();
}

std::vector<std::string> GpxCommand(const std::string& out, bool split) {
  std::vector<std::string> a = {"gpsbabel", "-t", "-i", "nmea", "-f", "log.nmea"};
  if (split) a.insert(a.end(), {"-x", "track,split=1h,title=ZQ37LOG#%c"});
  a.insert(a.end(), {"-o", "gpx", "-F", out});
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  const int runs = argc > 1 ? std::max(1, std::atoi(argv[1])) : 3;
  char pattern[] = "/tmp/zq37-convert-bench-XXXXXX";
  if (mkdtemp(pattern) == nullptr) return 1;
  const fs::path folder = pattern;
  fs::current_path(folder);
  {
    const std::vector<uint8_t> log = zq37::sim::BuildSailingLog(7, kRecords);
    std::ofstream("log.sbp", std::ios::binary)
        .write(reinterpret_cast<const char*>(log.data()), static_cast<std::streamsize>(log.size()));
  }
  zq37::SilentUi ui;
  const char* tzNow = std::getenv("TZ");
  std::printf("Log Convert of %u records (8 MiB), %d runs each (TZ %s%s):\n", kRecords, runs,
              tzNow != nullptr ? "=" : "unset", tzNow != nullptr ? tzNow : "");

  // 1. Our writers: a converter that does nothing stands first on PATH.
  const std::string realPath = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
  fs::create_directory("no-op");
  std::ofstream("no-op/gpsbabel") << "#!/bin/sh\nexit 0\n";
  chmod("no-op/gpsbabel", 0755);
  setenv("PATH", (folder / "no-op").string().append(":").append(realPath).c_str(), 1);
  const Figures ours = Time(runs, [&] {
    zq37::RunSbpExport("log.sbp", {}, ui);
    return fs::file_size("log.csv") > 0 && fs::file_size("log.plt") > 0;
  });
  // On a busy machine the wall time says more about the neighbours than
  // about the code: the processor time of one more run is printed too.
  const double before = CpuSeconds();
  zq37::RunSbpExport("log.sbp", {}, ui);
  const double cpuSeconds = CpuSeconds() - before;
  setenv("PATH", realPath.c_str(), 1);
  std::printf("  NMEA %.1f MB, PLT %.1f MB, CSV %.1f MB\n", fs::file_size("log.nmea") / 1e6,
              fs::file_size("log.plt") / 1e6, fs::file_size("log.csv") / 1e6);
  Print("NMEA + PLT + CSV (the export, converter doing nothing)", ours);
  std::printf("  the same, processor time of one run (user + system): %.3f s\n", cpuSeconds);
  if (argc > 2 && std::string(argv[2]) == "--ours-only") {
    fs::current_path("/");
    fs::remove_all(folder);
    return 0;
  }

  // 2. GPSBabel alone on our NMEA file.
  const Figures unset =
      Time(runs, [&] { return RunGpsBabel(GpxCommand("unset.gpx", false), nullptr); });
  Print("GPSBabel NMEA -> GPX, TZ as ours", unset);
  const Figures utc = Time(runs, [&] { return RunGpsBabel(GpxCommand("utc.gpx", false), "UTC"); });
  Print("GPSBabel NMEA -> GPX, TZ=UTC", utc);
  const Figures file =
      Time(runs, [&] { return RunGpsBabel(GpxCommand("file.gpx", false), ":/etc/localtime"); });
  Print("GPSBabel NMEA -> GPX, TZ=:/etc/localtime", file);
  std::printf(
      "  ours vs GPSBabel (TZ as ours): %.1fx faster; vs GPSBabel as we run it (TZ=UTC): %.1fx\n",
      unset.median / ours.median, utc.median / ours.median);
  const std::string plain = WithoutCreationTime(ReadFile("unset.gpx"));
  std::printf("  GPX identical: TZ=UTC %s, TZ=:/etc/localtime %s\n",
              plain == WithoutCreationTime(ReadFile("utc.gpx")) ? "yes" : "NO",
              plain == WithoutCreationTime(ReadFile("file.gpx")) ? "yes" : "NO");
  // The track titles (%c) are local times: for a user east of Greenwich,
  // TZ=UTC changes them.
  RunGpsBabel(GpxCommand("taipei.gpx", true), "Asia/Taipei");
  RunGpsBabel(GpxCommand("split-utc.gpx", true), "UTC");
  std::printf(
      "  split tracks, user in Asia/Taipei: TZ=UTC output %s\n",
      WithoutCreationTime(ReadFile("taipei.gpx")) == WithoutCreationTime(ReadFile("split-utc.gpx"))
          ? "identical"
          : "differs (track titles)");

  // The two runs of a Log Convert, alone: one after the other, then at once.
  auto converterRuns = [&](size_t atOnce) {
    std::vector<zq37::ProgramRun> both;
    for (const auto output : {zq37::GpsBabelLogOutput::kGpx, zq37::GpsBabelLogOutput::kKml}) {
      zq37::ProgramRun run;
      run.arguments = zq37::GpsBabelLogArguments(output, "log", true);
      run.environment = {{"TZ", "UTC"}};
      run.timeLimitMs = 600000;
      both.push_back(run);
    }
    for (const zq37::ProgramResult& result : zq37::RunProgramsSideBySide(both, atOnce, ui)) {
      if (!result.Succeeded()) return false;
    }
    return true;
  };
  const Figures babelInTurn = Time(runs, [&] { return converterRuns(1); });
  Print("GPSBabel GPX then KML (Split Log, TZ=UTC), one after other", babelInTurn);
  const Figures babelAtOnce = Time(runs, [&] { return converterRuns(zq37::kConverterRunsAtOnce); });
  Print("GPSBabel GPX and KML at once", babelAtOnce);

  // 3. The whole Log Convert with the real converter, as the user runs it,
  // and in the old order, alternating so that both meet the same neighbours.
  zq37::SbpExportOptions oldOrder;
  oldOrder.converterRunsAtOnce = 1;
  std::vector<double> atOnceSeconds;
  std::vector<double> inTurnSeconds;
  auto convert = [&](const zq37::SbpExportOptions& options, std::vector<double>& seconds) {
    fs::remove("log.gpx");
    fs::remove("log.kml");
    const auto start = std::chrono::steady_clock::now();
    zq37::RunSbpExport("log.sbp", options, ui);
    seconds.push_back(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    if (!fs::exists("log.gpx") || !fs::exists("log.kml")) {
      std::fprintf(stderr, "a run failed\n");
      std::exit(1);
    }
  };
  for (int i = 0; i < runs; ++i) {
    convert({}, atOnceSeconds);
    convert(oldOrder, inTurnSeconds);
  }
  auto figures = [](std::vector<double> seconds) {
    std::sort(seconds.begin(), seconds.end());
    return Figures{seconds.front(), seconds[seconds.size() / 2]};
  };
  const Figures whole = figures(atOnceSeconds);
  const Figures old = figures(inTurnSeconds);
  Print("whole Log Convert with GPSBabel (GPX and KML at once)", whole);
  Print("whole Log Convert, old order (GPX, then KML)", old);
  std::printf(
      "  whole Log Convert now / old order: %.2f (median), %.2f (best); target 0.6 or less\n",
      whole.median / old.median, whole.best / old.best);
  zq37::bench::AddToSummary("Log Convert of 8 MiB, GPSBabel included (median)",
                            zq37::bench::Format("%.2f s", whole.median), "-",
                            zq37::bench::Verdict::kNoTarget);
  zq37::bench::AddToSummary("Log Convert now / old order (median)",
                            zq37::bench::Format("%.2f", whole.median / old.median), "<= 0.6",
                            whole.median / old.median <= 0.6 ? zq37::bench::Verdict::kMet
                                                             : zq37::bench::Verdict::kMissed);

  fs::current_path("/");
  fs::remove_all(folder);
  return 0;
}
