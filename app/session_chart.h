// The chart of the sessions window: one chosen result of every session over
// time, as points joined by a line, the personal best drawn larger.
#pragma once

#include <QChartView>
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

 private:
  QLineSeries* line_ = nullptr;
  QScatterSeries* dots_ = nullptr;
  QScatterSeries* best_ = nullptr;
  QDateTimeAxis* timeAxis_ = nullptr;
  QValueAxis* valueAxis_ = nullptr;
};

}  // namespace zq37
