// How long `zq37 table` takes for the largest file the loader takes: an SBP
// file of 262,144 records (8 MiB, no header) of a sailing session.
// The CSV goes to /dev/null; the figure is the wall time of the whole
// process, the best and the median of a few runs.
//
//   table_cli_bench ZQ37_PROGRAM [RUNS]
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_summary.h"
#include "logdata/sbp_loader.h"
#include "sim/sailing_session.h"

extern char** environ;

namespace {

constexpr uint32_t kRecords = zq37::kMaxSbpFileBytes / 32;
constexpr double kTargetSeconds = 0.15;

std::string WriteSbpFile() {
  const std::string path = (std::filesystem::temp_directory_path() /
                            ("zq37_table_bench_" + std::to_string(getpid()) + ".sbp"))
                               .string();
  const std::vector<uint8_t> records = zq37::sim::BuildSailingLog(7, kRecords);
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return {};
  std::fwrite(records.data(), 1, records.size(), f);
  std::fclose(f);
  return path;
}

// Runs `program table path` with its output to /dev/null; the wall seconds,
// or a negative value when it failed.
double TimedRun(const std::string& program, const std::string& path) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  std::string table = "table";
  char* argv[] = {const_cast<char*>(program.c_str()), table.data(), const_cast<char*>(path.c_str()),
                  nullptr};
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  int status = -1;
  const bool started = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ) == 0;
  if (started) waitpid(pid, &status, 0);
  const auto end = std::chrono::steady_clock::now();
  posix_spawn_file_actions_destroy(&actions);
  if (!started || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
  return std::chrono::duration<double>(end - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: table_cli_bench ZQ37_PROGRAM [RUNS]\n");
    return 2;
  }
  const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  const std::string path = WriteSbpFile();
  if (path.empty()) {
    std::fprintf(stderr, "table_cli_bench: cannot write the SBP file\n");
    return 1;
  }
  std::vector<double> seconds;
  for (int i = 0; i < runs; ++i) {
    const double s = TimedRun(argv[1], path);
    if (s < 0) {
      std::fprintf(stderr, "table_cli_bench: zq37 table failed\n");
      std::filesystem::remove(path);
      return 1;
    }
    seconds.push_back(s);
  }
  std::filesystem::remove(path);
  std::sort(seconds.begin(), seconds.end());
  std::printf(
      "zq37 table, %u records (8 MiB) to /dev/null: best %.3f s, median %.3f s of %d runs"
      " (target %.2f s)\n",
      kRecords, seconds.front(), seconds[seconds.size() / 2], runs, kTargetSeconds);
  const double median = seconds[seconds.size() / 2];
  zq37::bench::AddToSummary("zq37 table, 8 MiB log to /dev/null (median)",
                            zq37::bench::Format("%.3f s", median),
                            zq37::bench::Format("<= %.2f s", kTargetSeconds),
                            median <= kTargetSeconds);
  return 0;
}
