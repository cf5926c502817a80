// The speed plot of the speeds window with the largest log the loader takes
// (262,144 samples): how long a repaint takes at the whole log, after a zoom
// and after a pan (target: 50 ms), next to a Qt Charts line that is handed
// every sample, the way a plot is usually fed. A repaint is measured as a
// grab of the widget: everything painted afresh into a pixmap.
#include <QApplication>
#include <QChartView>
#include <QLineSeries>
#include <QValueAxis>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>

#include "analysis/speed_results.h"
#include "app/speed_plot.h"
#include "app/speeds_window.h"
#include "bench/bench_summary.h"
#include "logdata/sbp_loader.h"
#include "logdata/sbp_record.h"
#include "sim/sailing_session.h"

namespace {

using Clock = std::chrono::steady_clock;

// The median of several runs, in milliseconds: the machine is shared.
double MedianMs(int runs, const std::function<void()>& work) {
  std::vector<double> ms;
  for (int i = 0; i < runs; ++i) {
    const auto start = Clock::now();
    work();
    ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
  }
  std::sort(ms.begin(), ms.end());
  return ms[ms.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  constexpr uint32_t kSamples = zq37::kMaxSbpFileBytes / 32;
  const std::vector<uint8_t> bytes = zq37::sim::BuildSailingLog(5, kSamples);
  std::vector<zq37::SbpRecord> records(kSamples);
  for (uint32_t i = 0; i < kSamples; ++i) {
    records[i] = zq37::DecodeSbpRecord(&bytes[static_cast<size_t>(i) * 32]);
  }
  zq37::SpeedsWindow window(std::move(records), "bench.sbp");
  const size_t kept = window.Speeds().sessions.at(0).analysis.log.samples.size();
  window.resize(1000, 720);
  window.show();
  QApplication::processEvents();
  zq37::SpeedPlot* plot = window.speedPlot;
  const int64_t first = plot->VisibleFromMs();
  const int64_t last = plot->VisibleToMs();

  const double whole = MedianMs(21, [&] { plot->grab(); });
  const int wholePoints = plot->PointsDrawn();
  int step = 0;
  const double zoom = MedianMs(21, [&] {
    const int64_t span = (last - first) >> (++step % 8);
    plot->ShowSpan(first + span / 3, first + span / 3 + span);
    plot->grab();
  });
  const int64_t hour = 3600000;
  const double pan = MedianMs(21, [&] {
    const int64_t from = first + ++step * 60000;
    plot->ShowSpan(from, from + hour);
    plot->grab();
  });
  std::printf(
      "speed plot of %zu samples, %dx%d: repaint %.1f ms (%d points drawn), "
      "zoom + repaint %.1f ms, pan + repaint %.1f ms (target 50 ms)\n",
      kept, plot->width(), plot->height(), whole, wholePoints, zoom, pan);
  const double slowest = std::max({whole, zoom, pan});
  zq37::bench::AddToSummary("Speed plot, slowest of repaint, zoom, pan",
                            zq37::bench::Format("%.1f ms", slowest), "<= 50 ms", slowest <= 50);

  // The same plot with every sample in the line.
  QChartView raw;
  auto* series = new QLineSeries;
  QList<QPointF> points;
  for (uint32_t i = 0; i < kSamples; ++i) {
    const zq37::SbpRecord r = zq37::DecodeSbpRecord(&bytes[static_cast<size_t>(i) * 32]);
    points.append({static_cast<double>(i), r.sog / 51.444});
  }
  series->replace(points);
  auto* chart = new QChart;
  chart->addSeries(series);
  chart->createDefaultAxes();
  chart->legend()->hide();
  raw.setChart(chart);
  raw.resize(plot->size());
  raw.show();
  QApplication::processEvents();
  const double rawMs = MedianMs(5, [&] { raw.grab(); });
  std::printf("  for comparison, a Qt Charts line holding all %u samples: repaint %.1f ms\n",
              kSamples, rawMs);
  return 0;
}
