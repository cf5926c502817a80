// The main job at full size: the whole 4 MiB log area (131,072 points) from
// zq37-sim over a pseudo-terminal, once with `zq37 download` and once in the
// window (click on "Log Download " to the summary line, the Browse table
// showing the rows as they come).
//
// Every block answer is waited for at least 100 ms, so 8192 bytes per 100 ms
// (81.92 KB/s) is the most the protocol allows. Figures: the transfer rate
// from the summary line and its share of that ceiling, the peak resident
// memory and the CPU share of the whole program, and whether the file holds
// exactly the watch's records.
//
//   download_bench ZQ37 ZQ37_SIM                 both runs, figures on stdout
//   download_bench window ZQ37_SIM FILE          the window run alone (child)
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/zqtest_main.h"
#include "bench/bench_summary.h"
#include "device/settings_store.h"
#include "link/clock.h"
#include "link/platform.h"
#include "sim/sim_process.h"
#include "sim/watch_memory.h"
#include "sim/watch_model.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint32_t kPoints = 131072;
constexpr uint64_t kLogBytes = uint64_t{kPoints} * 32;
constexpr double kCeilingKBps = 81.92;
// The share of that ceiling a download is to reach.
constexpr double kTargetShare = 0.99;

double Seconds(const timeval& t) { return t.tv_sec + t.tv_usec / 1e6; }

// "4194KB,51.2sec,81.7KBPS,..." out of the summary: the transfer's seconds
// and rate as the program itself measured them.
bool ParseSummary(const std::string& text, double& seconds, double& kbps) {
  const size_t at = text.find("===Summary===");
  if (at == std::string::npos) return false;
  unsigned kb = 0;
  return std::sscanf(text.c_str() + text.find('\n', at) + 1, "%uKB,%lfsec,%lfKBPS", &kb, &seconds,
                     &kbps) == 3;
}

bool FileHoldsTheLog(const std::string& path) {
  const zq37::sim::WatchConfig w = zq37::sim::DemoWatchConfig();
  zq37::sim::WatchMemory memory(
      zq37::sim::LogLayout{w.seed, kPoints, w.logAreaAddress, w.logAreaSize, w.wrappedLog, {}});
  const std::vector<uint8_t> records = memory.LoggedRecords();
  std::ifstream in(path, std::ios::binary);
  const std::vector<char> file{std::istreambuf_iterator<char>(in), {}};
  return file.size() == 64 + kLogBytes &&
         std::equal(records.begin(), records.end(), file.begin() + 64,
                    [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); });
}

struct ChildRun {
  int status = -1;
  double wall = 0;
  double cpu = 0;
  long peakKb = 0;
  std::string out;
};

// Runs argv with its standard output in a file; the figures of the whole
// process from wait4.
ChildRun RunChild(std::vector<std::string> words, const std::string& outPath) {
  ChildRun run;
  std::vector<char*> argv;
  for (std::string& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outPath.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid = 0;
  const auto start = Clock::now();
  const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return run;
  int status = 0;
  rusage usage{};
  wait4(pid, &status, 0, &usage);
  run.wall = std::chrono::duration<double>(Clock::now() - start).count();
  run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.cpu = Seconds(usage.ru_utime) + Seconds(usage.ru_stime);
  run.peakKb = usage.ru_maxrss;
  std::ifstream in(outPath);
  run.out.assign(std::istreambuf_iterator<char>(in), {});
  return run;
}

// The window's run: connect to a fresh zq37-sim, show the Browse page, click
// "Log Download ". Prints "click-seconds" and the memo's summary.
int RunWindow(int argc, char** argv) {
  QApplication app(argc, argv);
  zq37::sim::SimProcess sim(argv[2], {"--points", std::to_string(kPoints)});
  if (sim.Path().empty()) return 1;
  QTemporaryDir dir;
  zq37::SettingsStore settings(dir.filePath("bench.ini").toStdString());
  zq37::TForm1 form(settings);
  zq37::SteadyClock clock;
  zq37::platform = zq37::Platform{&form, &clock, &zq37::OpenSystemSerialChannel};
  form.SetPortScanner([] { return std::optional<std::vector<std::string>>({}); });
  form.SelectPort(QString::fromStdString(sim.Path()));
  form.messageBoxHook = [](const QString& text) {
    std::fprintf(stderr, "box: %s\n", text.toLocal8Bit().constData());
  };
  form.show();
  QApplication::processEvents();
  form.BitBtn_connect->click();
  form.Edit_Filename->setText(QString::fromLocal8Bit(argv[3]));
  form.PageControl->setCurrentWidget(form.TabSheet_Browse);
  QApplication::processEvents();

  const auto start = Clock::now();
  form.Button_downloadlog->click();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  std::printf("click-to-summary %.3f\n%s\n", seconds,
              form.Memo_MP->toPlainText().toLocal8Bit().constData());
  form.BitBtn_connect->click();
  zq37::UseDefaultPlatform();
  return 0;
}

void Report(const char* what, const ChildRun& run, const std::string& file) {
  double seconds = 0, kbps = 0;
  const bool parsed = ParseSummary(run.out, seconds, kbps);
  const bool whole = FileHoldsTheLog(file);
  const double ratio = parsed && whole && run.status == 0 ? kbps / kCeilingKBps : 0;
  zq37::bench::AddToSummary(std::string("Whole log download, ") + what + ", share of the ceiling",
                            zq37::bench::Format("%.3f", ratio),
                            zq37::bench::Format(">= %.2f", kTargetShare), ratio >= kTargetShare);
  std::printf("%s: exit %d, file %s\n", what, run.status,
              whole ? "equals the watch's log" : "DIFFERS from the watch's log");
  if (parsed) {
    std::printf("  transfer %.1f s, %.1f KB/s = %.3f of the %.2f KB/s ceiling\n", seconds, kbps,
                kbps / kCeilingKBps, kCeilingKBps);
  }
  std::printf("  whole program %.2f s (connection included), CPU %.2f s = %.1f%% of one core, "
              "peak resident %.1f MB\n",
              run.wall, run.cpu, 100.0 * run.cpu / run.wall, run.peakKb / 1024.0);
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (argc == 4 && std::string(argv[1]) == "window") return RunWindow(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: download_bench ZQ37 ZQ37_SIM\n");
    return 2;
  }
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("zq37_download_bench_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  const std::string cliFile = (dir / "cli.sbp").string();
  const std::string windowFile = (dir / "window.sbp").string();
  std::printf("Download of the whole log area, %u points (%llu bytes):\n", kPoints,
              static_cast<unsigned long long>(kLogBytes));

  ChildRun cli;
  {
    zq37::sim::SimProcess sim(argv[2], {"--points", std::to_string(kPoints)});
    if (sim.Path().empty()) return 1;
    cli = RunChild({argv[1], "download", "--no-library", "--port", sim.Path(), "-o", cliFile},
                   (dir / "cli.out").string());
  }
  Report("zq37 download", cli, cliFile);

  const ChildRun window =
      RunChild({"/proc/self/exe", "window", argv[2], windowFile}, (dir / "window.out").string());
  Report("window", window, windowFile);
  double cliSeconds = 0, windowSeconds = 0, kbps = 0;
  double click = 0;
  std::sscanf(window.out.c_str(), "click-to-summary %lf", &click);
  if (ParseSummary(cli.out, cliSeconds, kbps) && ParseSummary(window.out, windowSeconds, kbps)) {
    std::printf("  click to summary line %.2f s; transfer %.1f s against the command line's "
                "%.1f s: %+.1f%%\n",
                click, windowSeconds, cliSeconds, 100.0 * (windowSeconds / cliSeconds - 1));
  }
  std::filesystem::remove_all(dir);
  return cli.status == 0 && window.status == 0 ? 0 : 1;
}
