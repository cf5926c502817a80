// The speed plot of the speeds window: speed over time, drawn with Qt Charts
// from the log's envelope (two points per pixel column, rebuilt whenever the
// visible span changes), the best windows marked as bars at their mean
// speed, and the selected one shaded. The wheel zooms about the pointer;
// dragging pans; dragging with Shift held chooses a stretch of time, and
// stretches left out are greyed.
#pragma once

#include <QChartView>
#include <functional>
#include <utility>
#include <vector>

#include "analysis/speed_results.h"

class QAbstractSeries;
class QAreaSeries;
class QLineSeries;
class QValueAxis;

namespace zq37 {

class SpeedPlot : public QChartView {
 public:
  struct Marker {
    int64_t startMs = 0;
    int64_t endMs = 0;
    double speed = 0;  // m/s
    QColor colour;
  };

  explicit SpeedPlot(const std::vector<analysis::Sample>& samples, QWidget* parent = nullptr);

  void SetMarkers(const std::vector<Marker>& markers);
  // Draws these markers (indices into SetMarkers' list) bold; a single one is
  // also shaded.
  void SelectMarkers(const std::vector<int>& indices);
  // Shows this span of the log (clamped to the log's own span).
  void ShowSpan(int64_t fromMs, int64_t toMs);
  void ShowAll();
  // The stretches left out (greyed) with their samples (drawn grey).
  void SetLeftOut(const std::vector<std::pair<int64_t, int64_t>>& spans,
                  const std::vector<std::vector<analysis::Sample>>& samples);
  // The stretch chosen by a Shift+drag (or given here), shown shaded; told
  // to onStretchChosen when the drag ends.
  void ChooseStretch(int64_t fromMs, int64_t toMs);
  std::function<void(int64_t fromMs, int64_t toMs)> onStretchChosen;
  // Where a time lies on the view, halfway up the plot: where a pointer
  // that chooses it goes.
  QPoint PositionOf(int64_t ms) const;
  int64_t VisibleFromMs() const { return fromMs_; }
  int64_t VisibleToMs() const { return toMs_; }
  // Points the speed line holds now (the envelope of the visible span).
  int PointsDrawn() const;

 protected:
  void wheelEvent(QWheelEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  double ToMinutes(int64_t ms) const;
  int64_t ToMs(double minutes) const;
  // The time under a point of the view, within the log's span.
  int64_t MsAt(const QPointF& position) const;
  void RebuildLine();
  void SetTimeTicks();

  const std::vector<analysis::Sample>& samples_;
  int64_t originMs_ = 0;  // the x axis counts minutes from here
  int64_t firstMs_ = 0;
  int64_t lastMs_ = 0;
  int64_t fromMs_ = 0;
  int64_t toMs_ = 0;
  QLineSeries* line_ = nullptr;
  QLineSeries* shadeTop_ = nullptr;
  QLineSeries* shadeBottom_ = nullptr;
  QAreaSeries* shade_ = nullptr;
  QValueAxis* timeAxis_ = nullptr;
  QValueAxis* speedAxis_ = nullptr;
  std::vector<Marker> markers_;
  std::vector<QLineSeries*> markerSeries_;
  std::vector<QAbstractSeries*> leftOutSeries_;
  QLineSeries* choiceTop_ = nullptr;
  QLineSeries* choiceBottom_ = nullptr;
  QAreaSeries* choice_ = nullptr;
  bool choosing_ = false;
  int64_t choiceFromMs_ = 0;
  bool dragging_ = false;
  QPoint dragFrom_;
  int64_t dragFromMs_ = 0;
  int64_t dragToMs_ = 0;
};

}  // namespace zq37
