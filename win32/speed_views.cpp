/*
 * Draws a session's samples in two child views. SpeedTrack paints the route north up at one scale
 * both ways, each step coloured by its speed, with grey stretches left out, a colour scale and
 * highlighted stretches on top. SpeedPlot paints speed over time with a grid, result markers,
 * left-out bands and lines, and keeps the visible span fromMs_ to toMs_ inside the whole range
 * firstMs_ to lastMs_. The wheel zooms the plot about the pointer, a drag pans it, and a Shift
 * drag chooses a stretch reported through onStretchChosen. RegisterSpeedViewClasses must run
 * before either Create, which passes the view as the creation parameter that ViewOf reads back in
 * each Proc; setters store state and invalidate, and drawing happens in Paint.
 */
#include "win32/speed_views.h"

#include <windowsx.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <string>

#include "analysis/speed_envelope.h"
#include "analysis/speed_results.h"
#include "analysis/utc_millis.h"
#include "link/win32_text.h"
#include "win32/gdi_paint.h"

namespace zq37 {

namespace {

constexpr const wchar_t* kTrackClass = L"ZQ37SpeedTrack";
constexpr const wchar_t* kPlotClass = L"ZQ37SpeedPlot";
// Pixels around the track on every side.
constexpr int kMargin = 10;
constexpr int kScaleHeight = 18;  // the colour scale below the track
constexpr double kMsPerMinute = 60000.0;
// The narrowest span the wheel zooms to: a few samples even at 1 Hz.
constexpr int64_t kMinSpanMs = 4000;
// Each notch forward scales the span by 0.8, each notch back by 1.25.
constexpr double kWheelZoomPerNotch = 0.8;
// Room for the axes' numbers and titles around the plot.
constexpr int kPlotLeft = 44, kPlotRight = 10, kPlotTop = 8, kPlotBottom = 40;
// What was left out: its samples' line, and the band behind a stretch.
constexpr COLORREF kLeftOutLine = RGB(150, 150, 150);
constexpr COLORREF kLeftOutBand = RGB(218, 218, 218);
// The stretch chosen for "Leave out".
constexpr COLORREF kChosenBand = RGB(200, 222, 255);

// Blue at rest, through cyan, green and yellow, to red at the top speed
// (hue 240 to 0 at full saturation).
COLORREF SpeedColour(double fraction) {
  // Hue falls linearly with the fraction and x is the rising or falling channel within each 60
  // degree sector, e.g. 0.5 gives hue 120, pure green, and 0.75 gives hue 60, yellow.
  const double hue = (1.0 - std::clamp(fraction, 0.0, 1.0)) * 240.0;
  const double x = 1.0 - std::abs(std::fmod(hue / 60.0, 2.0) - 1.0);
  double r = 0, g = 0, b = 0;
  if (hue < 60) {
    r = 1;
    g = x;
  } else if (hue < 120) {
    r = x;
    g = 1;
  } else if (hue < 180) {
    g = 1;
    b = x;
  } else {
    g = x;
    b = 1;
  }
  // Each channel is scaled to at most 229, 0.9 of full.
  const auto c = [](double v) { return static_cast<BYTE>(v * 0.9 * 255); };
  return RGB(c(r), c(g), c(b));
}

}  // namespace

// A class already registered counts as success, so a later Speeds window can register again.
bool RegisterSpeedViewClasses(HINSTANCE instance) {
  for (auto [name, proc] :
       {std::pair{kTrackClass, &SpeedTrack::Proc}, std::pair{kPlotClass, &SpeedPlot::Proc}}) {
    WNDCLASSW wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.lpszClassName = name;
    if (RegisterClassW(&wc) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  }
  return true;
}

// --- the track ---

SpeedTrack::SpeedTrack(const std::vector<analysis::Sample>& samples,
                       const std::vector<analysis::Segment>& segments)
    : samples_(samples), segments_(segments), extent_(analysis::MeasureTrack(samples)) {}

HWND SpeedTrack::Create(HWND parent, HINSTANCE instance) {
  // The view passes itself as the creation parameter for ViewOf; the parent lays it out later,
  // hence the token size.
  hwnd_ = CreateWindowExW(WS_EX_CLIENTEDGE, kTrackClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10,
                          parent, nullptr, instance, this);
  return hwnd_;
}

// Stretches are inclusive first and last sample indices, drawn at the next paint.
void SpeedTrack::Highlight(Stretches stretches) {
  highlight_ = std::move(stretches);
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void SpeedTrack::SetLeftOut(std::vector<std::vector<analysis::Sample>> stretches) {
  leftOut_ = std::move(stretches);
  // The picture holds what was left out too (a drive home leads far away);
  // the colours still run to the top speed of what is counted.
  bool measured = !samples_.empty();
  for (const std::vector<analysis::Sample>& stretch : leftOut_) {
    if (stretch.empty()) continue;
    const analysis::TrackExtent e = analysis::MeasureTrack(stretch);
    // With counted samples only the four bounds widen, so eastScale and topSpeed stay theirs; with
    // none, the first non-empty stretch's extent is taken whole.
    if (!measured) {
      extent_ = e;
      measured = true;
      continue;
    }
    extent_.minEast = std::min(extent_.minEast, e.minEast);
    extent_.maxEast = std::max(extent_.maxEast, e.maxEast);
    extent_.minNorth = std::min(extent_.minNorth, e.minNorth);
    extent_.maxNorth = std::max(extent_.maxNorth, e.maxNorth);
  }
  InvalidateRect(hwnd_, nullptr, FALSE);
}

LRESULT CALLBACK SpeedTrack::Proc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
  SpeedTrack* view = ViewOf<SpeedTrack>(hwnd, message, l);
  // Painting goes through PaintBuffered, and WM_ERASEBKGND is answered so the background is never
  // erased on its own.
  if (view != nullptr && message == WM_PAINT) {
    PaintBuffered(hwnd, [view](HDC dc, const RECT& area) { view->Paint(dc, area); });
    return 0;
  }
  if (message == WM_ERASEBKGND) return 1;
  return DefWindowProcW(hwnd, message, w, l);
}

POINT SpeedTrack::Project(const analysis::Sample& s) const {
  // The east offset times eastScale shares one scale with north; y counts down from maxNorth, so
  // north is up.
  return {static_cast<LONG>(offsetX_ + (s.lon - extent_.minEast) * extent_.eastScale * pixelsPerUnit_),
          static_cast<LONG>(offsetY_ + (extent_.maxNorth - s.lat) * pixelsPerUnit_)};
}

void SpeedTrack::Paint(HDC dc, const RECT& area) {
  if (samples_.empty() && leftOut_.empty()) return;
  // North up, the same scale both ways, centred.
  const double wide = std::max(1.0, (extent_.maxEast - extent_.minEast) * extent_.eastScale);
  // At least one unit each way, so a single point does not divide by zero. E.g. a track 200 wide
  // and 100 tall in a 420 by 300 view: w 400, h 262, 2 pixels a unit, offsets 10 and 41.
  const double tall = std::max(1.0, extent_.maxNorth - extent_.minNorth);
  const double w = std::max<LONG>(1, area.right - 2 * kMargin);
  const double h = std::max<LONG>(1, area.bottom - 2 * kMargin - kScaleHeight);
  pixelsPerUnit_ = std::min(w / wide, h / tall);
  offsetX_ = kMargin + (w - wide * pixelsPerUnit_) / 2;
  offsetY_ = kMargin + (h - tall * pixelsPerUnit_) / 2;
  // Each step in the colour of its speed; steps that stay on one pixel are
  // joined, so a long log costs what its picture needs.
  HPEN pens[32];
  // 32 pens, each coloured at the middle of its band of speeds.
  for (int i = 0; i < 32; ++i) pens[i] = CreatePen(PS_SOLID, 2, SpeedColour((i + 0.5) / 32));
  const HGDIOBJ oldPen = SelectObject(dc, pens[0]);
  for (const analysis::Segment& segment : segments_) {
    if (segment.end - segment.begin < 2) continue;
    POINT from = Project(samples_[segment.begin]);
    for (size_t i = segment.begin + 1; i < segment.end; ++i) {
      const POINT to = Project(samples_[i]);
      // A step ending on the same pixel is skipped unless it is the segment's last, and from stays
      // put, so the next drawn line starts where the last one ended.
      if (to.x == from.x && to.y == from.y && i + 1 < segment.end) continue;
      // The pen is picked by this sample's share of the top speed, e.g. half the top speed gives
      // pen 16; the top speed itself is held to pen 31.
      const int step = std::min(31, static_cast<int>(samples_[i].speed / extent_.topSpeed * 32));
      SelectObject(dc, pens[step]);
      MoveToEx(dc, from.x, from.y, nullptr);
      LineTo(dc, to.x, to.y);
      from = to;
    }
  }
  // What the rider left out, grey over the track.
  HPEN grey = CreatePen(PS_SOLID, 3, kLeftOutLine);
  SelectObject(dc, grey);
  for (const std::vector<analysis::Sample>& stretch : leftOut_) {
    for (size_t i = 0; i < stretch.size(); ++i) {
      const POINT p = Project(stretch[i]);
      if (i == 0) {
        MoveToEx(dc, p.x, p.y, nullptr);
      } else {
        LineTo(dc, p.x, p.y);
      }
    }
  }
  // pens[0] goes back in before grey is deleted, since a pen still selected into the DC cannot be
  // deleted.
  SelectObject(dc, pens[0]);
  DeleteObject(grey);
  // The colour scale, narrower where the view is, so that its words fit.
  const std::string label = "0 - " + Fixed(extent_.topSpeed * 3600.0 / 1852.0, 1) + " kn";
  // The top speed times 3600/1852 turns metres per second into knots, e.g. 10 gives 19.4.
  const int scaleWidth =
      std::clamp(static_cast<int>(area.right) - 2 * kMargin - TextWidth(dc, label) - 6, 20, 120);
  const int scaleTop = area.bottom - kMargin - 8;
  // One pixel-wide line per column of the scale, coloured by its fraction of the width.
  for (int x = 0; x < scaleWidth; ++x) {
    HPEN pen = CreatePen(PS_SOLID, 1, SpeedColour(static_cast<double>(x) / scaleWidth));
    SelectObject(dc, pen);
    MoveToEx(dc, kMargin + x, scaleTop, nullptr);
    LineTo(dc, kMargin + x, scaleTop + 8);
    SelectObject(dc, pens[0]);
    DeleteObject(pen);
  }
  SetBkMode(dc, TRANSPARENT);
  Text(dc, kMargin + scaleWidth + 6, scaleTop + 9, label, TA_LEFT | TA_BOTTOM);
  // The selected stretches, black under magenta.
  for (const auto& [width, colour] : {std::pair{6, RGB(0, 0, 0)}, std::pair{3, RGB(255, 0, 255)}}) {
    // The 6-pixel black pass under the 3-pixel magenta one outlines the highlight; reversed or
    // out-of-range stretches are skipped.
    HPEN pen = CreatePen(PS_SOLID, width, colour);
    SelectObject(dc, pen);
    for (const auto& [first, last] : highlight_) {
      if (first > last || last >= samples_.size()) continue;
      const POINT start = Project(samples_[first]);
      MoveToEx(dc, start.x, start.y, nullptr);
      for (size_t i = first + 1; i <= last; ++i) {
        const POINT p = Project(samples_[i]);
        LineTo(dc, p.x, p.y);
      }
    }
    SelectObject(dc, pens[0]);
    DeleteObject(pen);
  }
  // The original pen is restored before the 32 pens are deleted.
  SelectObject(dc, oldPen);
  for (HPEN pen : pens) DeleteObject(pen);
}

// --- the plot ---

SpeedPlot::SpeedPlot(const std::vector<analysis::Sample>& samples) : samples_(samples) {
  if (!samples_.empty()) {
    firstMs_ = lastMs_ = samples_.front().timeMs;
    for (const analysis::Sample& s : samples_) {
      firstMs_ = std::min(firstMs_, s.timeMs);
      lastMs_ = std::max(lastMs_, s.timeMs);
      topKnots_ = std::max(topKnots_, analysis::ToKnots(s.speed));
    }
  }
  // A log shorter than kMinSpanMs still spans that much, so X never divides by a zero span.
  if (lastMs_ - firstMs_ < kMinSpanMs) lastMs_ = firstMs_ + kMinSpanMs;
  // Whole knots at the top, with a little room.
  topKnots_ = std::ceil(topKnots_ * 1.05);
  // topKnots_ was rounded up with 5% room, e.g. 20.3 becomes 21.315 then 22; the plot starts on
  // the whole log.
  fromMs_ = firstMs_;
  toMs_ = lastMs_;
}

HWND SpeedPlot::Create(HWND parent, HINSTANCE instance) {
  hwnd_ = CreateWindowExW(WS_EX_CLIENTEDGE, kPlotClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10,
                          parent, nullptr, instance, this);
  return hwnd_;
}

// Indices into markers_; all of them are drawn bold, and the span is shaded only when exactly one
// is chosen.
void SpeedPlot::SelectMarkers(std::vector<int> indices) {
  selected_ = std::move(indices);
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void SpeedPlot::ShowSpan(int64_t fromMs, int64_t toMs) {
  // A span below kMinSpanMs is widened about its middle; it is then made no wider than the whole
  // log and shifted to lie inside it, e.g. log 0 to 600000, request 590000 to 610000: from 580000,
  // to 600000.
  if (toMs - fromMs < kMinSpanMs) {
    const int64_t middle = fromMs + (toMs - fromMs) / 2;
    fromMs = middle - kMinSpanMs / 2;
    toMs = fromMs + kMinSpanMs;
  }
  const int64_t span = std::min(toMs - fromMs, lastMs_ - firstMs_);
  fromMs_ = std::clamp(fromMs, firstMs_, lastMs_ - span);
  toMs_ = fromMs_ + span;
  InvalidateRect(hwnd_, nullptr, FALSE);
}

void SpeedPlot::SetLeftOut(std::vector<std::pair<int64_t, int64_t>> spans,
                           std::vector<std::vector<analysis::Sample>> samples) {
  leftOutSpans_ = std::move(spans);
  leftOutSamples_ = std::move(samples);
  // A stretch left out at either end still shows where it was.
  bool any = !samples_.empty();
  for (const std::vector<analysis::Sample>& stretch : leftOutSamples_) {
    for (const analysis::Sample& s : stretch) {
      // With no counted samples, the first left-out sample sets both ends rather than being
      // compared with unset ones.
      firstMs_ = any ? std::min(firstMs_, s.timeMs) : s.timeMs;
      lastMs_ = any ? std::max(lastMs_, s.timeMs) : s.timeMs;
      any = true;
      // Each left-out sample may raise the top, rounded up with the same 5% room.
      topKnots_ = std::max(topKnots_, std::ceil(analysis::ToKnots(s.speed) * 1.05));
    }
  }
  if (lastMs_ - firstMs_ < kMinSpanMs) lastMs_ = firstMs_ + kMinSpanMs;
  ShowAll();
}

void SpeedPlot::ChooseStretch(int64_t fromMs, int64_t toMs) {
  hasChoice_ = true;
  // The ends are put in order whichever way the drag went.
  choiceFromMs_ = std::min(fromMs, toMs);
  choiceToMs_ = std::max(fromMs, toMs);
  InvalidateRect(hwnd_, nullptr, FALSE);
}

int64_t SpeedPlot::MsAt(int x) const {
  const RECT area = PlotArea();
  // Maps a client x to a time in the visible span, clamped to the log, e.g. plot 44 to 444, span 0
  // to 40000, x 144 gives 10000.
  const double share = static_cast<double>(x - area.left) / (area.right - area.left);
  const auto ms = fromMs_ + static_cast<int64_t>(share * static_cast<double>(toMs_ - fromMs_));
  return std::clamp(ms, firstMs_, lastMs_);
}

RECT SpeedPlot::PlotArea() const {
  RECT area;
  GetClientRect(hwnd_, &area);
  // At least one pixel wide and tall, so the divisions in X and MsAt stay finite.
  return {kPlotLeft, kPlotTop, std::max<LONG>(kPlotLeft + 1, area.right - kPlotRight),
          std::max<LONG>(kPlotTop + 1, area.bottom - kPlotBottom)};
}

int SpeedPlot::X(int64_t ms, const RECT& plot) const {
  return plot.left + static_cast<int>(static_cast<double>(ms - fromMs_) * (plot.right - plot.left) /
                                      static_cast<double>(toMs_ - fromMs_));
}

int SpeedPlot::Y(double knots, const RECT& plot) const {
  // 0 knots at the bottom, topKnots_ at the top.
  return plot.bottom - static_cast<int>(knots / topKnots_ * (plot.bottom - plot.top));
}

LRESULT CALLBACK SpeedPlot::Proc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
  SpeedPlot* plot = ViewOf<SpeedPlot>(hwnd, message, l);
  if (plot == nullptr) return DefWindowProcW(hwnd, message, w, l);
  switch (message) {
    case WM_PAINT:
      PaintBuffered(hwnd, [plot](HDC dc, const RECT& area) { plot->Paint(dc, area); });
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_SIZE:
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_MOUSEWHEEL: {
      // Zooms about the time under the pointer.
      const double notches = GET_WHEEL_DELTA_WPARAM(w) / static_cast<double>(WHEEL_DELTA);
      // A forward turn gives positive notches and a factor below 1, zooming in; wheel coordinates
      // are screen coordinates, hence ScreenToClient.
      POINT pointer{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      ScreenToClient(hwnd, &pointer);
      const RECT area = plot->PlotArea();
      const double share = std::clamp(
          static_cast<double>(pointer.x - area.left) / (area.right - area.left), 0.0, 1.0);
      const auto pointerMs =
          plot->fromMs_ +
          static_cast<int64_t>(share * static_cast<double>(plot->toMs_ - plot->fromMs_));
      const double factor = std::pow(kWheelZoomPerNotch, notches);
      // The time under the pointer keeps its place because both sides shrink by the factor, e.g.
      // span 0 to 100000, pointer at 25000, one notch forward gives 5000 to 85000.
      plot->ShowSpan(
          pointerMs - static_cast<int64_t>(static_cast<double>(pointerMs - plot->fromMs_) * factor),
          pointerMs + static_cast<int64_t>(static_cast<double>(plot->toMs_ - pointerMs) * factor));
      return 0;
    }
    case WM_LBUTTONDOWN:
      // Capture keeps moves coming when the pointer leaves the view; focus brings the wheel
      // messages here.
      SetCapture(hwnd);
      SetFocus(hwnd);
      // Dragging with Shift held chooses a stretch; without, it pans.
      if (w & MK_SHIFT) {
        plot->choosing_ = true;
        plot->anchorMs_ = plot->MsAt(GET_X_LPARAM(l));
        plot->ChooseStretch(plot->anchorMs_, plot->anchorMs_);
        return 0;
      }
      plot->dragging_ = true;
      plot->dragFromX_ = GET_X_LPARAM(l);
      // Panning is measured from the drag's start, not accumulated from move to move.
      plot->dragFromMs_ = plot->fromMs_;
      plot->dragToMs_ = plot->toMs_;
      return 0;
    case WM_MOUSEMOVE:
      if (plot->choosing_) {
        plot->ChooseStretch(plot->anchorMs_, plot->MsAt(GET_X_LPARAM(l)));
      } else if (plot->dragging_) {
        const RECT area = plot->PlotArea();
        const double pixels = GET_X_LPARAM(l) - plot->dragFromX_;
        // Dragging right shows earlier times, e.g. 100 pixels of a 400-pixel plot over 40000 ms
        // moves the span 10000 ms back.
        const auto shift =
            static_cast<int64_t>(pixels / (area.right - area.left) *
                                 static_cast<double>(plot->dragToMs_ - plot->dragFromMs_));
        plot->ShowSpan(plot->dragFromMs_ - shift, plot->dragToMs_ - shift);
      }
      return 0;
    case WM_LBUTTONUP:
    case WM_CAPTURECHANGED: {
      // Only a button-up completes a choice; losing capture ends any drag silently. The flags are
      // cleared before ReleaseCapture, whose WM_CAPTURECHANGED comes back here and finds nothing
      // to do.
      const bool chose = plot->choosing_ && message == WM_LBUTTONUP;
      plot->choosing_ = plot->dragging_ = false;
      if (message == WM_LBUTTONUP) ReleaseCapture();
      if (chose) {
        plot->ChooseStretch(plot->anchorMs_, plot->MsAt(GET_X_LPARAM(l)));
        if (plot->onStretchChosen) plot->onStretchChosen(plot->choiceFromMs_, plot->choiceToMs_);
      }
      return 0;
    }
    default:
      return DefWindowProcW(hwnd, message, w, l);
  }
}

void SpeedPlot::Paint(HDC dc, const RECT& area) {
  const RECT plot = PlotArea();
  SetBkMode(dc, TRANSPARENT);
  PaintLeftOut(dc, plot);
  HPEN grid = CreatePen(PS_SOLID, 1, RGB(220, 220, 220));
  const HGDIOBJ oldPen = SelectObject(dc, grid);
  // The speed axis: a line every few knots.
  const double knotStep = topKnots_ > 40 ? 10 : (topKnots_ > 16 ? 5 : 2);
  // E.g. a top of 22 knots gives lines every 5 knots, 0 to 20.
  for (double k = 0; k <= topKnots_; k += knotStep) {
    MoveToEx(dc, plot.left, Y(k, plot), nullptr);
    LineTo(dc, plot.right, Y(k, plot));
    Text(dc, plot.left - 4, Y(k, plot) - 7, Fixed(k, 0), TA_RIGHT | TA_TOP);
  }
  // The time axis: minutes from the log's first fix, about eight lines.
  const double spanMinutes = static_cast<double>(toMs_ - fromMs_) / kMsPerMinute;
  double minuteStep = 0.1;
  // The first step giving at most eight lines, 120 if none does, e.g. 25 minutes gives 5.
  for (double nice : {0.1, 0.2, 0.5, 1.0, 2.0, 5.0, 10.0, 15.0, 30.0, 60.0, 120.0}) {
    minuteStep = nice;
    if (spanMinutes / nice <= 8) break;
  }
  const double fromMinutes = static_cast<double>(fromMs_ - firstMs_) / kMsPerMinute;
  // Lines start at the first multiple of the step at or after the visible start.
  for (double m = std::ceil(fromMinutes / minuteStep) * minuteStep; m <= fromMinutes + spanMinutes;
       m += minuteStep) {
    const int x = X(firstMs_ + static_cast<int64_t>(m * kMsPerMinute), plot);
    MoveToEx(dc, x, plot.top, nullptr);
    LineTo(dc, x, plot.bottom);
    Text(dc, x, plot.bottom + 3, Fixed(m, 1), TA_CENTER | TA_TOP);
  }
  Text(dc, (plot.left + plot.right) / 2, area.bottom - 2,
       "minutes from " + analysis::FormatUtcMillis(firstMs_), TA_CENTER | TA_BOTTOM);
  Text(dc, 2, plot.top, "knots", TA_LEFT | TA_TOP);
  // The selected result shaded, when it is one.
  if (selected_.size() == 1 && selected_[0] >= 0 &&
      static_cast<size_t>(selected_[0]) < markers_.size()) {
    const Marker& m = markers_[static_cast<size_t>(selected_[0])];
    RECT shade{std::max<LONG>(plot.left, X(m.startMs, plot)), plot.top,
               std::min<LONG>(plot.right, X(m.endMs, plot)), plot.bottom};
    HBRUSH brush = CreateSolidBrush(RGB(255, 236, 170));
    if (shade.left < shade.right) FillRect(dc, &shade, brush);
    DeleteObject(brush);
  }
  // The speed: the envelope of the visible span, two points per column.
  HPEN line = CreatePen(PS_SOLID, 1, RGB(30, 80, 160));
  SelectObject(dc, line);
  // One pixel larger than the plot, so lines on its right and bottom edges survive the clip.
  HRGN clip = CreateRectRgn(plot.left, plot.top, plot.right + 1, plot.bottom + 1);
  SelectClipRgn(dc, clip);
  const std::vector<analysis::PlotPoint> envelope =
      analysis::SpeedEnvelope(samples_, fromMs_, toMs_, static_cast<int>(plot.right - plot.left));
  for (size_t i = 0; i < envelope.size(); ++i) {
    const int x = X(envelope[i].timeMs, plot);
    const int y = Y(analysis::ToKnots(envelope[i].speed), plot);
    if (i == 0)
      MoveToEx(dc, x, y, nullptr);
    else
      LineTo(dc, x, y);
  }
  // The results as bars at their mean speed; the selected ones bold.
  for (size_t i = 0; i < markers_.size(); ++i) {
    const bool bold =
        std::find(selected_.begin(), selected_.end(), static_cast<int>(i)) != selected_.end();
    HPEN pen = CreatePen(PS_SOLID, bold ? 4 : 2, markers_[i].colour);
    SelectObject(dc, pen);
    const int y = Y(analysis::ToKnots(markers_[i].speed), plot);
    MoveToEx(dc, X(markers_[i].startMs, plot), y, nullptr);
    // One pixel longer, so a marker whose ends share a column still shows.
    LineTo(dc, X(markers_[i].endMs, plot) + 1, y);
    SelectObject(dc, line);
    DeleteObject(pen);
  }
  // The samples left out, grey in their bands.
  HPEN grey = CreatePen(PS_SOLID, 1, kLeftOutLine);
  SelectObject(dc, grey);
  for (const std::vector<analysis::Sample>& stretch : leftOutSamples_) {
    const std::vector<analysis::PlotPoint> points =
        analysis::SpeedEnvelope(stretch, fromMs_, toMs_, static_cast<int>(plot.right - plot.left));
    for (size_t i = 0; i < points.size(); ++i) {
      const int x = X(points[i].timeMs, plot);
      const int y = Y(analysis::ToKnots(points[i].speed), plot);
      if (i == 0) {
        MoveToEx(dc, x, y, nullptr);
      } else {
        LineTo(dc, x, y);
      }
    }
  }
  SelectObject(dc, line);
  DeleteObject(grey);
  SelectClipRgn(dc, nullptr);
  DeleteObject(clip);
  HPEN frame = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  SelectObject(dc, frame);
  // NULL_BRUSH makes Rectangle draw only the frame, leaving the plot unfilled.
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, plot.left, plot.top, plot.right + 1, plot.bottom + 1);
  // The original pen goes back before the pens are deleted.
  SelectObject(dc, oldPen);
  DeleteObject(frame);
  DeleteObject(line);
  DeleteObject(grid);
}

// The bands of the stretches left out, and the one chosen to be, behind
// everything else.
void SpeedPlot::PaintLeftOut(HDC dc, const RECT& plot) {
  const auto band = [&](int64_t fromMs, int64_t toMs, COLORREF colour) {
    // Clipped to the plot and one pixel wider to include its last column; an empty band is not
    // drawn.
    RECT r{std::max<LONG>(plot.left, X(fromMs, plot)), plot.top,
           std::min<LONG>(plot.right, X(toMs, plot) + 1), plot.bottom};
    if (r.left >= r.right) return;
    HBRUSH brush = CreateSolidBrush(colour);
    FillRect(dc, &r, brush);
    DeleteObject(brush);
  };
  for (const auto& [fromMs, toMs] : leftOutSpans_) band(fromMs, toMs, kLeftOutBand);
  // The chosen stretch is drawn last, over any left-out band.
  if (hasChoice_) band(choiceFromMs_, choiceToMs_, kChosenBand);
}

}  // namespace zq37
