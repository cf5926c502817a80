#include "app/speed_track_view.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace zq37 {

namespace {

constexpr int kColourSteps = 32;
constexpr int kMargin = 10;
constexpr int kScaleHeight = 18;  // the colour scale below the track

// Blue at rest, through cyan, green and yellow, to red at the top speed.
QColor SpeedColour(double fraction) {
  const double hue = (1.0 - std::clamp(fraction, 0.0, 1.0)) * 240.0;
  return QColor::fromHsvF(static_cast<float>(hue / 360.0), 0.9f, 0.9f);
}

}  // namespace

SpeedTrackView::SpeedTrackView(const std::vector<analysis::Sample>& samples,
                               const std::vector<analysis::Segment>& segments, QWidget* parent)
    : QWidget(parent),
      samples_(samples),
      segments_(segments),
      extent_(analysis::MeasureTrack(samples)) {
  setMinimumSize(200, 160);
}

QPointF SpeedTrackView::Project(const analysis::Sample& s) const {
  return {offset_.x() + (s.lon - extent_.minEast) * extent_.eastScale * pixelsPerUnit_,
          offset_.y() + (extent_.maxNorth - s.lat) * pixelsPerUnit_};
}

void SpeedTrackView::Highlight(Stretches stretches) {
  highlight_ = std::move(stretches);
  update();
}

void SpeedTrackView::SetLeftOut(std::vector<std::vector<analysis::Sample>> stretches) {
  leftOut_ = std::move(stretches);
  // Painted afresh at the next paint, at the size the widget has then.
  track_ = QImage();
  update();
}

void SpeedTrackView::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // A window being laid out resizes its panes several times before it is
  // painted: the track is drawn at the next paint, once, at the size then.
  track_ = QImage();
}

void SpeedTrackView::RenderTrack() {
  const qreal ratio = devicePixelRatioF();
  track_ = QImage((size() * ratio), QImage::Format_ARGB32_Premultiplied);
  track_.setDevicePixelRatio(ratio);
  track_.fill(Qt::white);
  if (samples_.empty()) return;
  // North up, the same scale both ways, centred.
  const double wide = std::max(1.0, (extent_.maxEast - extent_.minEast) * extent_.eastScale);
  const double tall = std::max(1.0, extent_.maxNorth - extent_.minNorth);
  const double w = std::max(1, width() - 2 * kMargin);
  const double h = std::max(1, height() - 2 * kMargin - kScaleHeight);
  pixelsPerUnit_ = std::min(w / wide, h / tall);
  offset_ =
      QPointF(kMargin + (w - wide * pixelsPerUnit_) / 2, kMargin + (h - tall * pixelsPerUnit_) / 2);

  // Lines gathered by colour and drawn with one pen each; a step shorter than
  // half a pixel joins the next, so a long log costs what its picture needs.
  std::array<QList<QLineF>, kColourSteps> lines;
  for (const analysis::Segment& segment : segments_) {
    if (segment.end - segment.begin < 2) continue;
    QPointF from = Project(samples_[segment.begin]);
    for (size_t i = segment.begin + 1; i < segment.end; ++i) {
      const QPointF to = Project(samples_[i]);
      if (std::abs(to.x() - from.x()) + std::abs(to.y() - from.y()) < 0.5 && i + 1 < segment.end) {
        continue;
      }
      const int step = std::min(kColourSteps - 1,
                                static_cast<int>(samples_[i].speed / extent_.topSpeed * kColourSteps));
      lines[static_cast<size_t>(step)].append(QLineF(from, to));
      from = to;
    }
  }
  QPainter painter(&track_);
  painter.setRenderHint(QPainter::Antialiasing);
  for (int step = 0; step < kColourSteps; ++step) {
    painter.setPen(QPen(SpeedColour((step + 0.5) / kColourSteps), 1.5));
    painter.drawLines(lines[static_cast<size_t>(step)]);
  }
  painter.setPen(QPen(QColor(150, 150, 150), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  for (const std::vector<analysis::Sample>& stretch : leftOut_) {
    QPainterPath path;
    for (size_t i = 0; i < stretch.size(); ++i) {
      if (i == 0) {
        path.moveTo(Project(stretch[i]));
      } else {
        path.lineTo(Project(stretch[i]));
      }
    }
    painter.drawPath(path);
  }
  // The colour scale.
  const QRect scale(kMargin, height() - kMargin - 8, 120, 8);
  for (int x = 0; x < scale.width(); ++x) {
    painter.setPen(SpeedColour(static_cast<double>(x) / scale.width()));
    painter.drawLine(scale.left() + x, scale.top(), scale.left() + x, scale.bottom());
  }
  painter.setPen(Qt::black);
  painter.drawText(scale.right() + 6, scale.bottom(),
                   QString("0 - %1 kn").arg(extent_.topSpeed * 3600.0 / 1852.0, 0, 'f', 1));
}

void SpeedTrackView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (track_.size() != size() * devicePixelRatioF()) RenderTrack();
  painter.drawImage(0, 0, track_);
  QPainterPath path;
  for (const auto& [first, last] : highlight_) {
    if (first > last || last >= samples_.size()) continue;
    path.moveTo(Project(samples_[first]));
    for (size_t i = first + 1; i <= last; ++i) path.lineTo(Project(samples_[i]));
  }
  if (path.isEmpty()) return;
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(Qt::black, 6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPath(path);
  painter.setPen(QPen(QColor(255, 0, 255), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  painter.drawPath(path);
}

}  // namespace zq37
