/*
 * A Qt Charts view of speed in knots against minutes since the log's first fix. It holds the
 * visible window fromMs_..toMs_ inside the log's span firstMs_..lastMs_. ShowSpan is the one place
 * that window changes: it clamps the window, resets the ticks and rebuilds the speed line from
 * SpeedEnvelope for that window only. Result bars, the selection shade, the Shift-drag choice band
 * and greyed left-out stretches are extra series on the same two axes. The wheel, a drag and a
 * resize all go back through ShowSpan or RebuildLine.
 */
#include "app/speed_plot.h"

#include <QAreaSeries>
#include <QLineSeries>
#include <QMouseEvent>
#include <QValueAxis>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

#include "analysis/speed_envelope.h"
#include "analysis/utc_millis.h"

namespace zq37 {

namespace {

constexpr double kMsPerMinute = 60000.0;
// The narrowest span the wheel zooms to: a few samples even at 1 Hz.
constexpr int64_t kMinSpanMs = 4000;
constexpr double kWheelZoomPerNotch = 0.8;

}  // namespace

// The log's span comes from the smallest and largest timeMs, so samples out of time order still
// bound it. samples_ is held by reference and must outlive the widget.
SpeedPlot::SpeedPlot(const std::vector<analysis::Sample>& samples, QWidget* parent)
    : QChartView(parent), samples_(samples) {
  if (!samples_.empty()) {
    firstMs_ = samples_.front().timeMs;
    lastMs_ = samples_.back().timeMs;
    for (const analysis::Sample& s : samples_) {
      firstMs_ = std::min(firstMs_, s.timeMs);
      lastMs_ = std::max(lastMs_, s.timeMs);
    }
  }
  // Keeps the span at least kMinSpanMs, even for an empty log (0..4000). ShowSpan's clamp relies
  // on this, because its lower bound must not exceed its upper bound.
  if (lastMs_ - firstMs_ < kMinSpanMs) lastMs_ = firstMs_ + kMinSpanMs;
  // The origin is fixed here. A later SetLeftOut can move firstMs_ earlier, and those times then
  // show as negative minutes.
  originMs_ = firstMs_;

  auto* chart = new QChart;
  chart->legend()->hide();
  chart->setMargins(QMargins(4, 4, 4, 4));
  timeAxis_ = new QValueAxis;
  timeAxis_->setTitleText(
      QString("minutes from %1").arg(QString::fromStdString(analysis::FormatUtcMillis(originMs_))));
  timeAxis_->setLabelFormat("%.1f");
  speedAxis_ = new QValueAxis;
  speedAxis_->setTitleText("knots");
  speedAxis_->setLabelFormat("%.0f");
  // The speed axis reaches at least 10 knots, with 5% headroom above the fastest sample.
  double top = 10;
  for (const analysis::Sample& s : samples_) top = std::max(top, analysis::ToKnots(s.speed));
  speedAxis_->setRange(0, top * 1.05);
  speedAxis_->applyNiceNumbers();
  chart->addAxis(timeAxis_, Qt::AlignBottom);
  chart->addAxis(speedAxis_, Qt::AlignLeft);

  shadeTop_ = new QLineSeries(chart);
  shadeBottom_ = new QLineSeries(chart);
  // The area between shadeTop_ and shadeBottom_ shades the one selected result. It starts empty,
  // and SelectMarkers fills it.
  shade_ = new QAreaSeries(shadeTop_, shadeBottom_);
  shade_->setColor(QColor(255, 200, 0, 90));
  shade_->setBorderColor(QColor(255, 160, 0, 160));
  chart->addSeries(shade_);
  shade_->attachAxis(timeAxis_);
  shade_->attachAxis(speedAxis_);

  choiceTop_ = new QLineSeries(chart);
  choiceBottom_ = new QLineSeries(chart);
  // The same kind of area, in blue, shows the stretch chosen by Shift-drag or by ChooseStretch.
  choice_ = new QAreaSeries(choiceTop_, choiceBottom_);
  choice_->setColor(QColor(60, 120, 255, 70));
  choice_->setBorderColor(QColor(60, 120, 255, 160));
  chart->addSeries(choice_);
  choice_->attachAxis(timeAxis_);
  choice_->attachAxis(speedAxis_);

  line_ = new QLineSeries;
  line_->setPen(QPen(QColor(30, 80, 160), 1));
  chart->addSeries(line_);
  line_->attachAxis(timeAxis_);
  line_->attachAxis(speedAxis_);

  setChart(chart);
  setRenderHint(QPainter::Antialiasing, false);
  setMinimumHeight(180);
  // Sets the first visible range and builds the first speed line.
  ShowAll();
}

double SpeedPlot::ToMinutes(int64_t ms) const {
  return static_cast<double>(ms - originMs_) / kMsPerMinute;
}

int64_t SpeedPlot::ToMs(double minutes) const {
  // The cast truncates toward zero, so fractions of a millisecond are dropped.
  return originMs_ + static_cast<int64_t>(minutes * kMsPerMinute);
}

int SpeedPlot::PointsDrawn() const { return static_cast<int>(line_->count()); }

// removeSeries hands each old series back to the caller, so it is deleted here. markers_ is kept
// so SelectMarkers can look up a bar's times by index.
void SpeedPlot::SetMarkers(const std::vector<Marker>& markers) {
  for (QLineSeries* s : markerSeries_) {
    chart()->removeSeries(s);
    delete s;
  }
  markerSeries_.clear();
  markers_ = markers;
  for (const Marker& m : markers_) {
    auto* series = new QLineSeries;
    const double knots = analysis::ToKnots(m.speed);
    series->append(ToMinutes(m.startMs), knots);
    series->append(ToMinutes(m.endMs), knots);
    series->setPen(QPen(m.colour, 3));
    chart()->addSeries(series);
    series->attachAxis(timeAxis_);
    series->attachAxis(speedAxis_);
    markerSeries_.push_back(series);
  }
}

// Any index that matches no bar (such as -1) is simply never chosen. The shade appears only for
// exactly one valid index; otherwise empty point lists clear it.
void SpeedPlot::SelectMarkers(const std::vector<int>& indices) {
  QList<QPointF> top;
  QList<QPointF> bottom;
  if (indices.size() == 1 && indices[0] >= 0 && indices[0] < static_cast<int>(markers_.size())) {
    const Marker& m = markers_[static_cast<size_t>(indices[0])];
    // The shade reaches the axis top as it is now, so a later rescale of the axis does not stretch
    // it.
    const double ceiling = speedAxis_->max();
    top = {{ToMinutes(m.startMs), ceiling}, {ToMinutes(m.endMs), ceiling}};
    bottom = {{ToMinutes(m.startMs), 0}, {ToMinutes(m.endMs), 0}};
  }
  shadeTop_->replace(top);
  shadeBottom_->replace(bottom);
  for (size_t i = 0; i < markerSeries_.size(); ++i) {
    QPen pen = markerSeries_[i]->pen();
    const bool chosen =
        std::find(indices.begin(), indices.end(), static_cast<int>(i)) != indices.end();
    pen.setWidth(chosen ? 6 : 3);
    markerSeries_[i]->setPen(pen);
  }
}

void SpeedPlot::ShowAll() { ShowSpan(firstMs_, lastMs_); }

// Each call replaces all earlier left-out series. The speed axis only grows here, because top
// starts from its current maximum.
void SpeedPlot::SetLeftOut(const std::vector<std::pair<int64_t, int64_t>>& spans,
                           const std::vector<std::vector<analysis::Sample>>& samples) {
  for (QAbstractSeries* s : leftOutSeries_) {
    chart()->removeSeries(s);
    delete s;
  }
  leftOutSeries_.clear();
  double top = speedAxis_->max();
  for (const std::vector<analysis::Sample>& stretch : samples) {
    if (stretch.empty()) continue;
    // Left-out samples may lie outside the kept log, so the span widens to take them in. That
    // keeps ShowAll and the clamps in ShowSpan covering them.
    firstMs_ = std::min(firstMs_, stretch.front().timeMs);
    lastMs_ = std::max(lastMs_, stretch.back().timeMs);
    auto* line = new QLineSeries;
    line->setPen(QPen(QColor(140, 140, 140), 1));
    for (const analysis::Sample& s : stretch) {
      line->append(ToMinutes(s.timeMs), analysis::ToKnots(s.speed));
      top = std::max(top, analysis::ToKnots(s.speed) * 1.05);
    }
    leftOutSeries_.push_back(line);
  }
  // The axis is rescaled before the grey areas are built so that they reach the new top.
  speedAxis_->setRange(0, top);
  speedAxis_->applyNiceNumbers();
  for (const auto& [fromMs, toMs] : spans) {
    auto* upper = new QLineSeries(this);
    auto* lower = new QLineSeries(this);
    upper->append({{ToMinutes(fromMs), speedAxis_->max()}, {ToMinutes(toMs), speedAxis_->max()}});
    lower->append({{ToMinutes(fromMs), 0}, {ToMinutes(toMs), 0}});
    auto* grey = new QAreaSeries(upper, lower);
    grey->setColor(QColor(128, 128, 128, 80));
    grey->setBorderColor(QColor(128, 128, 128, 160));
    leftOutSeries_.push_back(grey);
  }
  for (QAbstractSeries* s : leftOutSeries_) {
    chart()->addSeries(s);
    s->attachAxis(timeAxis_);
    s->attachAxis(speedAxis_);
  }
  ShowAll();
}

void SpeedPlot::ChooseStretch(int64_t fromMs, int64_t toMs) {
  // Either order of ends is accepted.
  if (toMs < fromMs) std::swap(fromMs, toMs);
  const double ceiling = speedAxis_->max();
  choiceTop_->replace(QList<QPointF>{{ToMinutes(fromMs), ceiling}, {ToMinutes(toMs), ceiling}});
  choiceBottom_->replace(QList<QPointF>{{ToMinutes(fromMs), 0}, {ToMinutes(toMs), 0}});
}

// The width is clamped first and the start second. Example: a 10-min log with a 1-s request
// becomes 4 s wide, and a request starting past the end is pulled back to end at lastMs_.
void SpeedPlot::ShowSpan(int64_t fromMs, int64_t toMs) {
  const int64_t fullSpan = lastMs_ - firstMs_;
  int64_t span = std::clamp<int64_t>(toMs - fromMs, kMinSpanMs, fullSpan);
  fromMs = std::clamp<int64_t>(fromMs, firstMs_, lastMs_ - span);
  fromMs_ = fromMs;
  toMs_ = fromMs + span;
  timeAxis_->setRange(ToMinutes(fromMs_), ToMinutes(toMs_));
  SetTimeTicks();
  RebuildLine();
}

// Ticks at round minutes or seconds, about six across the visible span.
void SpeedPlot::SetTimeTicks() {
  // The candidate steps run from one second up to eight hours, in minutes. The first step that
  // gives at most 8 intervals wins. Example: a 30-min span rejects 1/60 to 2 (15 intervals) and
  // takes 5 (6 intervals).
  static constexpr double kSteps[] = {1 / 60.0, 2 / 60.0, 5 / 60.0, 10 / 60.0, 0.25, 0.5, 1,   2,
                                      5,        10,       15,       30,        60,   120, 240, 480};
  const double span = ToMinutes(toMs_) - ToMinutes(fromMs_);
  double step = kSteps[std::size(kSteps) - 1];
  for (double candidate : kSteps) {
    if (span / candidate <= 8) {
      step = candidate;
      break;
    }
  }
  timeAxis_->setTickType(QValueAxis::TicksDynamic);
  // Anchoring at 0 puts the ticks at whole multiples of the step counted from originMs_.
  timeAxis_->setTickAnchor(0);
  timeAxis_->setTickInterval(step);
  timeAxis_->setLabelFormat(step < 1 ? "%.2f" : "%.0f");
}

void SpeedPlot::RebuildLine() {
  // At least 100 columns, because the plot area can have no width before the widget is laid out.
  const int columns = std::max(100, static_cast<int>(chart()->plotArea().width()));
  const std::vector<analysis::PlotPoint> envelope =
      analysis::SpeedEnvelope(samples_, fromMs_, toMs_, columns);
  QList<QPointF> points;
  points.reserve(static_cast<qsizetype>(envelope.size()));
  for (const analysis::PlotPoint& p : envelope) {
    points.append({ToMinutes(p.timeMs), analysis::ToKnots(p.speed)});
  }
  line_->replace(points);
}

void SpeedPlot::wheelEvent(QWheelEvent* event) {
  // One wheel notch reports 120 units of angleDelta.
  const double notches = event->angleDelta().y() / 120.0;
  if (notches == 0) return;
  // Forward one notch gives factor 0.8, which zooms in. Example: with 10 min visible and the
  // pointer 4 min in, the new window runs 3.2 min before and 4.8 min after the pointer, 8 min in
  // all. The pointer keeps its time.
  const double factor = std::pow(kWheelZoomPerNotch, notches);
  const int64_t pointerMs = ToMs(chart()->mapToValue(event->position(), line_).x());
  const auto from =
      pointerMs - static_cast<int64_t>(static_cast<double>(pointerMs - fromMs_) * factor);
  const auto to = pointerMs + static_cast<int64_t>(static_cast<double>(toMs_ - pointerMs) * factor);
  ShowSpan(from, to);
  event->accept();
}

int64_t SpeedPlot::MsAt(const QPointF& position) const {
  // A point outside the plot gives the nearest end of the log's span.
  return std::clamp(ToMs(chart()->mapToValue(position, line_).x()), firstMs_, lastMs_);
}

QPoint SpeedPlot::PositionOf(int64_t ms) const {
  // Halfway up the speed axis as it is now, mapped through the chart into view coordinates.
  const QPointF at = chart()->mapToPosition({ToMinutes(ms), speedAxis_->max() / 2}, line_);
  return mapFromScene(at);
}

void SpeedPlot::mousePressEvent(QMouseEvent* event) {
  // Buttons other than the left go to QChartView unchanged.
  if (event->button() != Qt::LeftButton) return QChartView::mousePressEvent(event);
  if (event->modifiers() & Qt::ShiftModifier) {
    choosing_ = true;
    choiceFromMs_ = MsAt(event->position());
    // Starts a zero-width band at the pressed time.
    ChooseStretch(choiceFromMs_, choiceFromMs_);
    event->accept();
    return;
  }
  dragging_ = true;
  dragFrom_ = event->position().toPoint();
  // Keeps the window as it was at the press, so each move pans by the total distance from there,
  // not by each step.
  dragFromMs_ = fromMs_;
  dragToMs_ = toMs_;
  setCursor(Qt::ClosedHandCursor);
  event->accept();
}

void SpeedPlot::mouseMoveEvent(QMouseEvent* event) {
  if (choosing_) {
    ChooseStretch(choiceFromMs_, MsAt(event->position()));
    event->accept();
    return;
  }
  if (!dragging_) return QChartView::mouseMoveEvent(event);
  // Guards against dividing by a zero width before layout.
  const double width = std::max(1.0, chart()->plotArea().width());
  const double pixels = event->position().x() - dragFrom_.x();
  const auto shift =
      static_cast<int64_t>(pixels / width * static_cast<double>(dragToMs_ - dragFromMs_));
  ShowSpan(dragFromMs_ - shift, dragToMs_ - shift);
  event->accept();
}

void SpeedPlot::mouseReleaseEvent(QMouseEvent* event) {
  if (choosing_) {
    choosing_ = false;
    const int64_t toMs = MsAt(event->position());
    ChooseStretch(choiceFromMs_, toMs);
    if (onStretchChosen) {
      // Reports the chosen stretch in ascending order.
      onStretchChosen(std::min(choiceFromMs_, toMs), std::max(choiceFromMs_, toMs));
    }
    event->accept();
    return;
  }
  if (!dragging_) return QChartView::mouseReleaseEvent(event);
  dragging_ = false;
  unsetCursor();
  event->accept();
}

void SpeedPlot::resizeEvent(QResizeEvent* event) {
  QChartView::resizeEvent(event);
  // Rebuilds the line so its column count follows the new plot width.
  RebuildLine();
}

}  // namespace zq37
