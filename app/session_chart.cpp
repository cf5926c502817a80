/*
 * Draws the sessions as a time chart in four series that share one date axis and one value axis: a
 * faint line through every point, dots on every point, larger squares on the bests, and a hollow
 * ring on the selected one. Show replaces all the points and then reapplies the kept selection, so
 * a ring outlives a refill only if its start is still among the dots. Clicks on any of the three
 * marker series come back through ClickPoint as the clicked point's start in milliseconds.
 */
#include "app/session_chart.h"

#include <QDateTime>
#include <QDateTimeAxis>
#include <QLineSeries>
#include <QScatterSeries>
#include <QValueAxis>
#include <algorithm>

namespace zq37 {

namespace {

// A single session (or several on one day) still gets a readable span.
constexpr int64_t kMinSpanMs = 24LL * 3600 * 1000;

}  // namespace

SessionChart::SessionChart(QWidget* parent) : QChartView(parent) {
  auto* chart = new QChart;
  chart->legend()->hide();
  chart->setMargins(QMargins(4, 4, 4, 4));
  timeAxis_ = new QDateTimeAxis;
  timeAxis_->setFormat("yyyy-MM-dd");
  timeAxis_->setTitleText("session start");
  valueAxis_ = new QValueAxis;
  valueAxis_->setLabelFormat("%.1f");
  chart->addAxis(timeAxis_, Qt::AlignBottom);
  chart->addAxis(valueAxis_, Qt::AlignLeft);

  line_ = new QLineSeries(chart);
  line_->setColor(QColor(0, 90, 170, 120));
  dots_ = new QScatterSeries(chart);
  dots_->setColor(QColor(0, 90, 170));
  dots_->setMarkerSize(7);
  best_ = new QScatterSeries(chart);
  best_->setColor(QColor(220, 150, 0));
  best_->setMarkerShape(QScatterSeries::MarkerShapeRectangle);
  best_->setMarkerSize(12);
  ring_ = new QScatterSeries(chart);
  ring_->setColor(Qt::transparent);
  ring_->setBorderColor(QColor(200, 0, 0));
  ring_->setMarkerSize(18);
  // Each series is added to the chart before it is attached to both axes, since Qt Charts attaches
  // axes only to series already in the chart.
  for (QXYSeries* series : {static_cast<QXYSeries*>(line_), static_cast<QXYSeries*>(dots_),
                            static_cast<QXYSeries*>(best_), static_cast<QXYSeries*>(ring_)}) {
    chart->addSeries(series);
    series->attachAxis(timeAxis_);
    series->attachAxis(valueAxis_);
  }
  for (QScatterSeries* series : {dots_, best_, ring_}) {
    connect(series, &QScatterSeries::clicked, this,
            [this](const QPointF& at) { ClickPoint(static_cast<int64_t>(at.x())); });
  }
  setChart(chart);
  setRenderHint(QPainter::Antialiasing);
}

void SessionChart::Show(std::vector<Point> points, const QString& title, const QString& unit) {
  std::sort(points.begin(), points.end(),
            [](const Point& a, const Point& b) { return a.startMs < b.startMs; });
  QList<QPointF> all, best;
  double top = 0;
  for (const Point& p : points) {
    const QPointF at(static_cast<double>(p.startMs), p.value);
    all.append(at);
    if (p.best) best.append(at);
    top = std::max(top, p.value);
  }
  line_->replace(all);
  dots_->replace(all);
  best_->replace(best);
  // Run after the dots change: the ring is rebuilt from the new dots, and the selection is dropped
  // if its start is no longer among them.
  Select(selected_);
  chart()->setTitle(title);
  valueAxis_->setTitleText(unit);
  // Ten percent of headroom above the highest value; with no points, or no value above zero, the
  // range is 0 to 1.
  valueAxis_->setRange(0, top > 0 ? top * 1.1 : 1);
  valueAxis_->applyNiceNumbers();
  int64_t first = points.empty() ? QDateTime::currentMSecsSinceEpoch() : points.front().startMs;
  int64_t last = points.empty() ? first : points.back().startMs;
  // Example: one session at time T gives first = last = T, so the span becomes T minus 12 h to T
  // plus 12 h; with no points the span centres on now.
  if (last - first < kMinSpanMs) {
    first -= kMinSpanMs / 2;
    last += kMinSpanMs / 2;
  }
  // A twentieth of the span on each side keeps the end points off the axis edges; for the 24 h
  // minimum that is 72 minutes.
  const int64_t margin = (last - first) / 20;
  timeAxis_->setRange(QDateTime::fromMSecsSinceEpoch(first - margin, Qt::UTC),
                      QDateTime::fromMSecsSinceEpoch(last + margin, Qt::UTC));
}

int SessionChart::PointsShown() const { return static_cast<int>(dots_->count()); }

void SessionChart::Select(std::optional<int64_t> startMs) {
  selected_ = std::nullopt;
  QList<QPointF> ring;
  for (const QPointF& p : dots_->points()) {
    // x holds the start as a double, and the cast back to milliseconds is compared exactly with
    // the start asked for.
    if (startMs && static_cast<int64_t>(p.x()) == *startMs) {
      ring.append(p);
      selected_ = startMs;
    }
  }
  ring_->replace(ring);
}

void SessionChart::ClickPoint(int64_t startMs) {
  if (onPointClicked) onPointClicked(startMs);
}

}  // namespace zq37
