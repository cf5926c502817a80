// The two pictures of the Win32 "Speeds" window, drawn with GDI: the track
// coloured by speed (blue slow, through green and yellow, to red at the
// fastest) with the selected stretches drawn over it, and the speed plot
// (knots over minutes) with the results marked as bars at their mean speed.
// The plot's wheel zooms about the pointer and dragging pans, as in the Qt
// window; dragging with Shift held chooses a stretch of time. What the rider
// left out is drawn grey on both. Each is a child window of a class of its
// own.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include "analysis/clean_samples.h"
#include "analysis/track_extent.h"

namespace zq37 {

// Registers the window classes of both views; false when that failed.
bool RegisterSpeedViewClasses(HINSTANCE instance);

class SpeedTrack {
 public:
  SpeedTrack(const std::vector<analysis::Sample>& samples,
             const std::vector<analysis::Segment>& segments);
  // Makes the view as a child of parent.
  HWND Create(HWND parent, HINSTANCE instance);
  using Stretches = std::vector<std::pair<size_t, size_t>>;
  // Stretches of samples (first, last) drawn highlighted; none for empty.
  void Highlight(Stretches stretches);
  // The samples of each stretch the rider left out, drawn grey over the track.
  void SetLeftOut(std::vector<std::vector<analysis::Sample>> stretches);

  // The window procedure of the view's class.
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM w, LPARAM l);

 private:
  void Paint(HDC dc, const RECT& area);
  POINT Project(const analysis::Sample& s) const;

  const std::vector<analysis::Sample>& samples_;
  const std::vector<analysis::Segment>& segments_;
  analysis::TrackExtent extent_;
  double pixelsPerUnit_ = 1;
  double offsetX_ = 0, offsetY_ = 0;
  Stretches highlight_;
  std::vector<std::vector<analysis::Sample>> leftOut_;
  HWND hwnd_ = nullptr;
};

class SpeedPlot {
 public:
  struct Marker {
    int64_t startMs = 0;
    int64_t endMs = 0;
    double speed = 0;  // m/s
    COLORREF colour = 0;
  };
  explicit SpeedPlot(const std::vector<analysis::Sample>& samples);
  HWND Create(HWND parent, HINSTANCE instance);
  void SetMarkers(std::vector<Marker> markers) { markers_ = std::move(markers); }
  // Draws these markers (indices into SetMarkers' list) bold; a single one
  // is also shaded.
  void SelectMarkers(std::vector<int> indices);
  // Shows this span of the log (clamped to the log's own span).
  void ShowSpan(int64_t fromMs, int64_t toMs);
  void ShowAll() { ShowSpan(firstMs_, lastMs_); }
  // The stretches left out (greyed) with their samples (drawn grey); the
  // plot then spans them too.
  void SetLeftOut(std::vector<std::pair<int64_t, int64_t>> spans,
                  std::vector<std::vector<analysis::Sample>> samples);
  // The stretch chosen by a Shift+drag (or given here), shown shaded; told
  // to onStretchChosen when the drag ends.
  void ChooseStretch(int64_t fromMs, int64_t toMs);
  std::function<void(int64_t fromMs, int64_t toMs)> onStretchChosen;

  // The window procedure of the view's class.
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM w, LPARAM l);

 private:
  void Paint(HDC dc, const RECT& area);
  void PaintLeftOut(HDC dc, const RECT& plot);
  RECT PlotArea() const;
  int X(int64_t ms, const RECT& plot) const;
  int Y(double knots, const RECT& plot) const;
  // The time under a pixel column, within the log's span.
  int64_t MsAt(int x) const;

  const std::vector<analysis::Sample>& samples_;
  int64_t firstMs_ = 0, lastMs_ = 0, fromMs_ = 0, toMs_ = 0;
  double topKnots_ = 10;
  std::vector<Marker> markers_;
  std::vector<int> selected_;
  std::vector<std::pair<int64_t, int64_t>> leftOutSpans_;
  std::vector<std::vector<analysis::Sample>> leftOutSamples_;
  bool hasChoice_ = false;
  int64_t choiceFromMs_ = 0, choiceToMs_ = 0;
  bool choosing_ = false;
  int64_t anchorMs_ = 0;  // where a Shift+drag began
  bool dragging_ = false;
  int dragFromX_ = 0;
  int64_t dragFromMs_ = 0, dragToMs_ = 0;
  HWND hwnd_ = nullptr;
};

}  // namespace zq37
