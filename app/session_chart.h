// The chart of the sessions window: one chosen result of every session over
// time, as points joined by a line, the personal best drawn larger, the
// selected session ringed. A click on a point names its session.
#pragma once

#include <QChartView>
#include <functional>
#include <optional>
#include <vector>

class QDateTimeAxis;
class QLineSeries;
class QScatterSeries;
class QValueAxis;

namespace zq37 {

class SessionChart : public QChartView {
 public:
  struct Point {
    int64_t startMs = 0;  // the session's start, UTC
    double value = 0;     // in the unit of the axis
    bool best = false;
  };

  explicit SessionChart(QWidget* parent = nullptr);

  // Shows these points (any order) under the axis title `unit`.
  void Show(std::vector<Point> points, const QString& title, const QString& unit);
  int PointsShown() const;

  // Rings the point of the session that starts at startMs (none: nullopt).
  void Select(std::optional<int64_t> startMs);
  std::optional<int64_t> SelectedStart() const { return selected_; }
  // Called with the start of the session whose point was clicked.
  std::function<void(int64_t startMs)> onPointClicked;
  // The click on the point at this start (what a mouse click calls).
  void ClickPoint(int64_t startMs);

 private:
  QLineSeries* line_ = nullptr;
  QScatterSeries* dots_ = nullptr;
  QScatterSeries* best_ = nullptr;
  QScatterSeries* ring_ = nullptr;
  std::optional<int64_t> selected_;
  QDateTimeAxis* timeAxis_ = nullptr;
  QValueAxis* valueAxis_ = nullptr;
};

}  // namespace zq37
