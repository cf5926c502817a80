// The downloads under faults: RUNS downloads from zq37-sim, each with seeded
// random faults (lost, corrupted, wrong-length and noisy answers, answers
// that come late or twice, stalls, the watch unplugged between answers or
// halfway through one). Three runs in four download the log, one in four the
// ZQ19 track memory. Every run must end either with exit status 0 and a file
// equal to the watch's memory, or with a non-zero exit status, its failure
// messages and no file under the asked name. A wrong file reported as good
// (a silent corruption), a failure without a word, or a run that does not
// end (a hang) is counted as a fault.
//
//   fault_soak ZQ37 ZQ37_SIM [RUNS [PARALLEL]]     counts on stdout; exit 1 on any fault
//   RUNS defaults to 300.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_summary.h"
#include "sim/sim_process.h"
#include "sim/watch_memory.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// A run that has not ended after this long hangs: the longest honest run
// (every block retried to its limit) takes well under a minute.
constexpr auto kHangAfter = std::chrono::seconds(300);

struct Plan {
  bool tracks = false;  // the ZQ19 track memory instead of the log
  uint32_t points = 0;
  bool wrapped = false;
  std::vector<std::string> simOptions;
  std::string faults;  // for the report
};

// The faults of run `seed`: one or two, at answers a download reaches.
Plan MakePlan(uint32_t seed) {
  std::mt19937 rng(seed);
  auto pick = [&](uint32_t lo, uint32_t hi) {
    return std::uniform_int_distribution<uint32_t>(lo, hi)(rng);
  };
  Plan plan;
  plan.tracks = pick(0, 3) == 0;
  plan.points = pick(100, 3000);
  plan.wrapped = pick(0, 3) == 0;
  // Connecting takes about ten answers, then the log area and one per block
  // (sixteen blocks of the track memory).
  const uint32_t answers = plan.tracks ? 12 + 16 : 12 + plan.points * 32 / 8192 + 1;
  const char* kinds[] = {"--drop-answer",    "--corrupt-checksum", "--wrong-length",
                         "--noise",          "--false-starts",     "--stall-after",
                         "--vanish-after",   "--unplug-mid-answer", "--late-request",
                         "--double-request", "--late-request",      "--double-request"};
  const uint32_t count = pick(1, 2);
  for (uint32_t i = 0; i < count; ++i) {
    const std::string kind = kinds[pick(0, std::size(kinds) - 1)];
    uint32_t value = pick(1, answers);
    if (kind == "--noise") value = pick(1, 64);
    if (kind == "--false-starts") value = pick(1, 4);
    plan.simOptions.insert(plan.simOptions.end(), {kind, std::to_string(value)});
    plan.faults += kind + " " + std::to_string(value) + " ";
    if (kind == "--wrong-length") {
      const std::string n = std::to_string(pick(1, 6));
      plan.simOptions.insert(plan.simOptions.end(), {"--wrong-length-count", n});
      plan.faults += "--wrong-length-count " + n + " ";
    }
    if (kind == "--late-request") {
      // From just past a block's wait to well past the next few blocks.
      const std::string ms = std::to_string(pick(300, 4000));
      plan.simOptions.insert(plan.simOptions.end(), {"--late-ms", ms});
      plan.faults += "--late-ms " + ms + " ";
    }
  }
  plan.simOptions.insert(plan.simOptions.end(), {"--points", std::to_string(plan.points)});
  if (plan.wrapped) plan.simOptions.push_back("--wrapped");
  // Half the runs at the watch's own pace, half as fast as the pty goes.
  if (pick(0, 1) == 0) plan.simOptions.insert(plan.simOptions.end(), {"--bps", "46080"});
  return plan;
}

std::vector<uint8_t> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

enum class Verdict {
  kGoodFile,
  kCleanFailure,
  kWrongFileAsGood,
  kSilentFailure,
  kFileLeftOnFailure,
  kHang
};
const char* kVerdictNames[] = {"good file, exit 0",
                               "failure with its messages, no file",
                               "WRONG FILE REPORTED AS GOOD",
                               "FAILURE WITHOUT A MESSAGE",
                               "FILE LEFT UNDER ITS NAME ON FAILURE",
                               "HANG"};

// Runs zq37 with output to log; the exit status, or -1 when it had to be killed.
int RunWithDeadline(const std::vector<std::string>& words, const fs::path& log,
                    const fs::path& workFolder) {
  std::vector<char*> argv;
  std::vector<std::string> copy = words;
  for (std::string& w : copy) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  posix_spawn_file_actions_addchdir_np(&actions, workFolder.c_str());
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return -2;
  const auto deadline = Clock::now() + kHangAfter;
  int status = 0;
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (Clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      return -1;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -3;
}

struct Outcome {
  Verdict verdict;
  double seconds;
  std::string lastLine;
};

Outcome RunOne(const std::string& zq37, const std::string& simProgram, uint32_t seed,
               const fs::path& folder) {
  const Plan plan = MakePlan(seed);
  const auto start = Clock::now();
  zq37::sim::SimProcess watch(simProgram, plan.simOptions);
  // Each run in a folder of its own: the track download writes its image and
  // track files where it runs.
  const fs::path work = folder / ("run" + std::to_string(seed));
  fs::create_directories(work);
  const fs::path file = work / (plan.tracks ? "ZQ19_TRK_64KB.bin" : "log.sbp");
  const fs::path log = folder / ("run" + std::to_string(seed) + ".log");
  std::vector<std::string> words = {zq37};
  if (plan.tracks) {
    words.insert(words.end(), {"tracks", "download", "--port", watch.Path()});
  } else {
    words.insert(words.end(), {"download", "--no-library", "--port", watch.Path(), "--no-header",
                               "--yes", "-o", file.string()});
  }
  const int status = watch.Path().empty() ? -2 : RunWithDeadline(words, log, work);
  Outcome o{};
  o.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  const std::vector<uint8_t> said = ReadFile(log);
  std::string text(said.begin(), said.end());
  while (!text.empty() && text.back() == '\n') text.pop_back();
  o.lastLine = text.substr(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
  if (status == -1) {
    o.verdict = Verdict::kHang;
  } else if (status == 0) {
    zq37::sim::WatchMemory memory(
        zq37::sim::LogLayout{37, plan.points, 0x10000, 0x400000, plan.wrapped, {}});
    const std::vector<uint8_t> expected =
        plan.tracks ? memory.TrackImage() : memory.LoggedRecords();
    o.verdict = ReadFile(file) == expected ? Verdict::kGoodFile : Verdict::kWrongFileAsGood;
  } else if (fs::exists(file)) {
    o.verdict = Verdict::kFileLeftOnFailure;
  } else {
    o.verdict = text.empty() ? Verdict::kSilentFailure : Verdict::kCleanFailure;
  }
  if (o.verdict == Verdict::kGoodFile || o.verdict == Verdict::kCleanFailure) {
    fs::remove(log);
    fs::remove_all(work);
  } else {
    std::printf("run %u (%s): %s; kept %s\n", seed, plan.faults.c_str(),
                kVerdictNames[static_cast<int>(o.verdict)], log.c_str());
  }
  return o;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: fault_soak ZQ37 ZQ37_SIM [RUNS [PARALLEL]]\n");
    return 2;
  }
  // Absolute: each run starts zq37 in a folder of its own.
  const std::string zq37 = fs::absolute(argv[1]).string(), simProgram = argv[2];
  const uint32_t runs = argc > 3 ? static_cast<uint32_t>(std::stoul(argv[3])) : 300;
  const uint32_t parallel = argc > 4 ? static_cast<uint32_t>(std::stoul(argv[4])) : 4;
  const fs::path folder = fs::temp_directory_path() / ("zq37-soak-" + std::to_string(getpid()));
  fs::create_directories(folder);

  std::atomic<uint32_t> next{1};
  std::mutex lock;
  std::vector<uint32_t> counts(6, 0);
  double longest = 0;
  const auto start = Clock::now();
  std::vector<std::thread> workers;
  for (uint32_t w = 0; w < parallel; ++w) {
    workers.emplace_back([&] {
      for (uint32_t seed; (seed = next++) <= runs;) {
        const Outcome o = RunOne(zq37, simProgram, seed, folder);
        std::lock_guard<std::mutex> guard(lock);
        ++counts[static_cast<int>(o.verdict)];
        if (o.seconds > longest) longest = o.seconds;
      }
    });
  }
  for (std::thread& t : workers) t.join();
  const double total = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("fault soak: %u downloads (log and track memory) with random faults in %.0f s "
              "(longest run %.1f s)\n",
              runs, total, longest);
  for (size_t v = 0; v < counts.size(); ++v)
    std::printf("  %-40s %u\n", kVerdictNames[v], counts[v]);
  std::printf("  exact %u, reported failures %u, silent corruptions %u, hangs %u\n", counts[0],
              counts[1], counts[2], counts[5]);
  const bool sound = counts[2] + counts[3] + counts[4] + counts[5] == 0;
  zq37::bench::AddToSummary(
      "Fault soak: downloads wrong, silent, hung or file left",
      zq37::bench::Format("%u of %u", runs - counts[0] - counts[1], runs), "0", sound);
  std::error_code ignored;
  if (sound) fs::remove_all(folder, ignored);
  return sound ? 0 : 1;
}
