// The track of the speeds window: the positions of the log drawn as a line
// coloured by speed (blue slow, through green and yellow, to red at the
// fastest), the stretch of the selected result drawn over it, and what the
// rider left out in grey. The coloured
// track is painted once per size into an image; a selection only redraws its
// own stretch on top.
#pragma once

#include <QImage>
#include <QWidget>
#include <utility>
#include <vector>

#include "analysis/clean_samples.h"
#include "analysis/track_extent.h"

namespace zq37 {

class SpeedTrackView : public QWidget {
 public:
  SpeedTrackView(const std::vector<analysis::Sample>& samples,
                 const std::vector<analysis::Segment>& segments, QWidget* parent = nullptr);

  // Stretches of samples (first, last) drawn highlighted; none for empty.
  using Stretches = std::vector<std::pair<size_t, size_t>>;
  void Highlight(Stretches stretches);
  // The samples of each stretch the rider left out, drawn grey over the track.
  void SetLeftOut(std::vector<std::vector<analysis::Sample>> stretches);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  QPointF Project(const analysis::Sample& s) const;
  void RenderTrack();

  const std::vector<analysis::Sample>& samples_;
  const std::vector<analysis::Segment>& segments_;
  const analysis::TrackExtent extent_;
  double pixelsPerUnit_ = 1;
  QPointF offset_;
  QImage track_;
  Stretches highlight_;
  std::vector<std::vector<analysis::Sample>> leftOut_;
};

}  // namespace zq37
