// Loading the largest SBP file the loader takes (262,144 records, 8 MiB) into
// the "Browse" page, from the file's choice to the painted table: the window
// as built (a view on the point table, cells formatted when painted), and for
// comparison a table that stores every cell as its own item.
//
//   table_view_bench            writes the file, runs both ways in child
//                               processes and prints their figures
//   table_view_bench MODE FILE  one way (MODE: window | items); prints
//                               "seconds peak-kB"
//
// Each way runs in a process of its own, so that the peak resident memory is
// that of a whole program doing only that.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QHeaderView>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "app/zqtest_main.h"
#include "bench/bench_summary.h"
#include "link/platform.h"
#include "logdata/point_table.h"
#include "logdata/sbp_loader.h"
#include "sim/sailing_session.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr uint32_t kRecords = zq37::kMaxSbpFileBytes / 32;
constexpr double kTargetSeconds = 0.05;
constexpr double kTargetTimesFaster = 100;
constexpr double kTargetMegabytes = 60;

// Processor time of the whole process (user + system), every thread.
double CpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

// Processor time of the last measured run: on a busy machine the wall time
// says more about the neighbours than about the code.
double measuredCpuSeconds = 0;

long PeakResidentKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// The window: "Load SBP " with the file already chosen, then the Browse page
// painted.
double RunWindow(const QString& path) {
  QTemporaryDir dir;
  zq37::SettingsStore settings(dir.filePath("bench.ini").toStdString());
  zq37::TForm1 form(settings);
  zq37::platform.ui = &form;
  form.fileDialogHook = [&] { return path; };
  form.PageControl->setCurrentWidget(form.TabSheet_Browse);
  form.show();
  QApplication::processEvents();

  const auto start = Clock::now();
  const double cpuStart = CpuSeconds();
  form.Load_SBPClick();
  QApplication::processEvents();
  form.StringGrid1->viewport()->repaint();
  const auto end = Clock::now();
  measuredCpuSeconds = CpuSeconds() - cpuStart;
  if (form.StringGrid1->model()->rowCount() != static_cast<int>(kRecords)) return -1;
  return std::chrono::duration<double>(end - start).count();
}

// The same table with one stored item per cell.
double RunItems(const QString& path) {
  QTableWidget grid;
  grid.resize(601, 233);
  grid.show();
  QApplication::processEvents();

  const auto start = Clock::now();
  const double cpuStart = CpuSeconds();
  const zq37::SbpFileImage image = zq37::LoadSbpFile(path.toStdString());
  const zq37::SbpRecords records = zq37::FindSbpRecords(image.bytes.data(), image.byteCount);
  zq37::ResetPointTable(records.count);
  zq37::AddRecordsToPointTable(records.first, records.count);
  const int columns = zq37::pointTable.ColumnCount();
  grid.setColumnCount(columns);
  grid.setRowCount(static_cast<int>(records.count));
  for (int c = 0; c < columns; ++c) {
    grid.setHorizontalHeaderItem(
        c, new QTableWidgetItem(QString::fromLatin1(zq37::pointTable.CellText(0, c).View())));
  }
  for (uint32_t r = 1; r <= records.count; ++r) {
    for (int c = 0; c < columns; ++c) {
      const std::string_view text = zq37::pointTable.CellText(r, c).View();
      grid.setItem(static_cast<int>(r - 1), c,
                   new QTableWidgetItem(
                       QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()))));
    }
  }
  QApplication::processEvents();
  grid.viewport()->repaint();
  const auto end = Clock::now();
  measuredCpuSeconds = CpuSeconds() - cpuStart;
  return std::chrono::duration<double>(end - start).count();
}

int RunOne(int argc, char** argv) {
  QApplication app(argc, argv);
  const std::string mode = argv[1];
  const QString path = QString::fromLocal8Bit(argv[2]);
  const double seconds = mode == "window" ? RunWindow(path) : RunItems(path);
  std::printf("%.3f %.3f %ld\n", seconds, measuredCpuSeconds, PeakResidentKb());
  return seconds < 0 ? 1 : 0;
}

// Runs this program in one mode; false when it failed.
bool RunChild(const char* self, const char* mode, const std::string& path, double& seconds,
              double& cpuSeconds, long& peakKb) {
  const std::string command = std::string(self) + " " + mode + " " + path;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  const bool read = std::fscanf(pipe, "%lf %lf %ld", &seconds, &cpuSeconds, &peakKb) == 3;
  return pclose(pipe) == 0 && read;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  if (argc == 3) return RunOne(argc, argv);

  const std::string path = (std::filesystem::temp_directory_path() /
                            ("zq37_view_bench_" + std::to_string(getpid()) + ".sbp"))
                               .string();
  {
    const std::vector<uint8_t> log = zq37::sim::BuildSailingLog(7, kRecords);
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return 1;
    std::fwrite(log.data(), 1, log.size(), f);
    std::fclose(f);
  }
  std::printf("Browse table, %u records (8 MiB), file chosen to table painted:\n", kRecords);
  int status = 0;
  double seconds[2] = {-1, -1};
  double cpuSeconds[2] = {0, 0};
  long peakKb[2] = {0, 0};
  const char* modes[2] = {"window", "items"};
  for (int m = 0; m < 2; ++m) {
    if (!RunChild(argv[0], modes[m], path, seconds[m], cpuSeconds[m], peakKb[m])) {
      std::printf("  %-7s failed\n", modes[m]);
      seconds[m] = -1;
      status = 1;
      continue;
    }
    std::printf("  %-7s %.3f s (processor %.3f s), peak resident memory of the process %.1f MB%s\n",
                modes[m], seconds[m], cpuSeconds[m], peakKb[m] / 1024.0,
                m == 0 ? "  (targets: 0.05 s, 60 MB)"
                       : "  (one stored item per cell, for comparison)");
  }
  if (seconds[0] > 0 && seconds[1] > 0) {
    const double times = seconds[1] / seconds[0];
    std::printf("  the window is %.0f times faster than the items (target: 100)\n", times);
    using zq37::bench::AddToSummary;
    using zq37::bench::Format;
    AddToSummary("Browse table, 8 MiB log chosen to painted", Format("%.3f s", seconds[0]),
                 Format("<= %.2f s", kTargetSeconds), seconds[0] <= kTargetSeconds);
    AddToSummary("  the same against one item per cell", Format("%.0f x faster", times),
                 Format(">= %.0f x", kTargetTimesFaster), times >= kTargetTimesFaster);
    AddToSummary("  peak memory of that window", Format("%.1f MB", peakKb[0] / 1024.0),
                 Format("<= %.0f MB", kTargetMegabytes), peakKb[0] / 1024.0 <= kTargetMegabytes);
  }
  std::filesystem::remove(path);
  return status;
}
