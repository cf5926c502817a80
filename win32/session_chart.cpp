/*
 * Draws session values over time in a child window of its own class, so Register must succeed
 * before Create. Create passes the chart as the creation parameter, and Proc recovers it through
 * ViewOf. Show sorts the points by start and picks a rounded value axis and a padded time range,
 * then keeps the ring only if a point still has the selected start. Paint and Click both map
 * through X and Y over the same PlotArea, so a click is tested against the pixels that were drawn.
 */
#include "win32/session_chart.h"

#include <windowsx.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "analysis/utc_millis.h"
#include "win32/gdi_paint.h"

namespace zq37 {

namespace {

constexpr const wchar_t* kChartClass = L"ZQ37SessionChart";
// A single session (or several on one day) still gets a readable span.
constexpr int64_t kMinSpanMs = 24LL * 3600 * 1000;
// Room for the title, the axes' numbers and dates around the plot.
// The dates under the first and the last line stand half outside the plot.
constexpr int kLeft = 52, kRight = 44, kTop = 26, kBottom = 28;
// How near a click must come to a point to choose it, in pixels.
constexpr int kClickReach = 8;

// A step of 1, 2 or 5 times a power of ten that cuts 0..top into at most
// about six parts.
double NiceStep(double top) {
  // Never called with top ≤ 0, because Show passes 1 then. For top 55: rough ≈ 9.17 and power 1;
  // 1, 2 and 5 are all too small, so the step is 10. For top 1.1: power 0.1, and 2 × 0.1 = 0.2 is
  // the first step that covers 0.183.
  const double rough = top / 6;
  const double power = std::pow(10.0, std::floor(std::log10(rough)));
  for (double m : {1.0, 2.0, 5.0}) {
    if (m * power >= rough) return m * power;
  }
  return 10 * power;
}

}  // namespace

bool SessionChart::Register(HINSTANCE instance) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = Proc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  wc.lpszClassName = kChartClass;
  // A class that is already registered counts as success, so the call can be repeated.
  return RegisterClassW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND SessionChart::Create(HWND parent, HINSTANCE instance) {
  hwnd_ = CreateWindowExW(WS_EX_CLIENTEDGE, kChartClass, L"", WS_CHILD | WS_VISIBLE, 0, 0, 10, 10,
                          parent, nullptr, instance, this);
  return hwnd_;
}

// Sorting makes the line run in time order and makes front and back the first and last starts.
void SessionChart::Show(std::vector<Point> points, std::string title, std::string unit) {
  std::sort(points.begin(), points.end(),
            [](const Point& a, const Point& b) { return a.startMs < b.startMs; });
  points_ = std::move(points);
  title_ = std::move(title);
  unit_ = std::move(unit);
  double top = 0;
  for (const Point& p : points_) top = std::max(top, p.value);
  // The axis gets 10% headroom above the largest value. For a largest value of 50: 55 gives step
  // 10, and the top is ceil(5.5) × 10 = 60.
  step_ = NiceStep(top > 0 ? top * 1.1 : 1);
  top_ = std::ceil((top > 0 ? top * 1.1 : 1) / step_) * step_;
  int64_t first = 0, last = 0;
  // With no points, the range centres on the current time, so the axes still have a span.
  if (points_.empty()) {
    first = last = std::chrono::duration_cast<std::chrono::milliseconds>(
                       std::chrono::system_clock::now().time_since_epoch())
                       .count();
  } else {
    first = points_.front().startMs;
    last = points_.back().startMs;
  }
  // A span under a day is widened to a day centred on the data. A single point at t gives t−12h to
  // t+12h, then the 5% margin below makes it t−13.2h to t+13.2h.
  if (last - first < kMinSpanMs) {
    first -= kMinSpanMs / 2;
    last += kMinSpanMs / 2;
  }
  const int64_t margin = (last - first) / 20;
  fromMs_ = first - margin;
  toMs_ = last + margin;
  // Re-applying the old selection drops it when no new point has that start, and it invalidates
  // the window so the new data is painted.
  Select(selected_);
}

void SessionChart::Select(std::optional<int64_t> startMs) {
  selected_ = std::nullopt;
  for (const Point& p : points_) {
    if (startMs && p.startMs == *startMs) selected_ = startMs;
  }
  InvalidateRect(hwnd_, nullptr, FALSE);
}

LRESULT CALLBACK SessionChart::Proc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
  SessionChart* chart = ViewOf<SessionChart>(hwnd, message, l);
  // When no chart is found for the window, default handling takes the message.
  if (chart == nullptr) return DefWindowProcW(hwnd, message, w, l);
  switch (message) {
    case WM_PAINT:
      PaintBuffered(hwnd, [chart](HDC dc, const RECT& area) { chart->Paint(dc, area); });
      return 0;
    case WM_ERASEBKGND:
      // Reporting the background as erased skips the erase, because the buffered paint covers the
      // whole area.
      return 1;
    case WM_SIZE:
      InvalidateRect(hwnd, nullptr, FALSE);
      return 0;
    case WM_LBUTTONDOWN:
      chart->Click(GET_X_LPARAM(l), GET_Y_LPARAM(l));
      return 0;
    default:
      return DefWindowProcW(hwnd, message, w, l);
  }
}

RECT SessionChart::PlotArea() const {
  RECT area;
  GetClientRect(hwnd_, &area);
  // The plot keeps at least one pixel of width and height even when the window is smaller than the
  // margins.
  return {kLeft, kTop, std::max<LONG>(kLeft + 1, area.right - kRight),
          std::max<LONG>(kTop + 1, area.bottom - kBottom)};
}

int SessionChart::X(int64_t ms, const RECT& plot) const {
  // Linear in time. The range is never empty: it starts as 0 to 1, and after Show it is at least a
  // day.
  return plot.left +
         static_cast<int>(static_cast<double>(ms - fromMs_) / static_cast<double>(toMs_ - fromMs_) *
                          (plot.right - plot.left));
}

int SessionChart::Y(double value, const RECT& plot) const {
  // top_ is at least one step, so the division is never by zero. A value equal to top_ lands on
  // plot.top.
  return plot.bottom - static_cast<int>(value / top_ * (plot.bottom - plot.top));
}

void SessionChart::Click(int x, int y) {
  const RECT plot = PlotArea();
  // The first point, in start order, within 8 pixels on both axes wins. A click near no point does
  // nothing.
  for (const Point& p : points_) {
    if (std::abs(X(p.startMs, plot) - x) <= kClickReach &&
        std::abs(Y(p.value, plot) - y) <= kClickReach) {
      if (onPointClicked) onPointClicked(p.startMs);
      return;
    }
  }
}

void SessionChart::Paint(HDC dc, const RECT& area) {
  const RECT plot = PlotArea();
  SetBkMode(dc, TRANSPARENT);
  Text(dc, (area.left + area.right) / 2, 4, title_, TA_CENTER | TA_TOP);
  Text(dc, 4, 4, unit_, TA_LEFT | TA_TOP);
  HPEN grid = CreatePen(PS_SOLID, 1, RGB(220, 220, 220));
  const HGDIOBJ oldPen = SelectObject(dc, grid);
  // Steps below 1 are labelled with one decimal, so step 0.2 gives 0.0, 0.2 and so on.
  const int decimals = step_ < 1 ? 1 : 0;
  // Half a step of slack lets the top line be drawn even when the repeated sums of step_ overshoot
  // top_ slightly.
  for (double v = 0; v <= top_ + step_ / 2; v += step_) {
    MoveToEx(dc, plot.left, Y(v, plot), nullptr);
    LineTo(dc, plot.right, Y(v, plot));
    Text(dc, plot.left - 4, Y(v, plot) - 7, Fixed(v, decimals), TA_RIGHT | TA_TOP);
  }
  // Dates under the time axis, centred under their lines: as many as fit
  // with room between them.
  SIZE date{};
  GetTextExtentPoint32W(dc, L"2024-06-01", 10, &date);
  // Date labels are spaced at 1.5 times a sample date's width. A 600 px plot with 70 px dates
  // gives 600 / 105 = 5 intervals, so 6 lines.
  const int dates = std::max(1, static_cast<int>((plot.right - plot.left) / (date.cx * 3 / 2)));
  for (int i = 0; i <= dates; ++i) {
    // Multiplying before dividing keeps the lines evenly spaced in integer milliseconds.
    const int64_t ms = fromMs_ + (toMs_ - fromMs_) * i / dates;
    const int x = X(ms, plot);
    MoveToEx(dc, x, plot.top, nullptr);
    LineTo(dc, x, plot.bottom);
    Text(dc, x, plot.bottom + 4, analysis::FormatUtcMillis(ms).substr(0, 10), TA_CENTER | TA_TOP);
  }
  HPEN line = CreatePen(PS_SOLID, 1, RGB(120, 160, 210));
  SelectObject(dc, line);
  for (size_t i = 0; i < points_.size(); ++i) {
    const int x = X(points_[i].startMs, plot), y = Y(points_[i].value, plot);
    i == 0 ? MoveToEx(dc, x, y, nullptr) : LineTo(dc, x, y);
  }
  HBRUSH dot = CreateSolidBrush(RGB(0, 90, 170));
  HBRUSH best = CreateSolidBrush(RGB(220, 150, 0));
  HPEN ring = CreatePen(PS_SOLID, 2, RGB(200, 0, 0));
  // The null pen leaves the markers without an outline.
  SelectObject(dc, GetStockObject(NULL_PEN));
  for (const Point& p : points_) {
    const int x = X(p.startMs, plot), y = Y(p.value, plot);
    const int r = p.best ? 6 : 4;
    SelectObject(dc, p.best ? best : dot);
    if (p.best) {
      Rectangle(dc, x - r, y - r, x + r + 1, y + r + 1);
    } else {
      Ellipse(dc, x - r, y - r, x + r + 1, y + r + 1);
    }
    if (selected_ && p.startMs == *selected_) {
      SelectObject(dc, ring);
      SelectObject(dc, GetStockObject(NULL_BRUSH));
      // The ring is drawn hollow over the marker, and the null pen goes back in for the next
      // markers.
      Ellipse(dc, x - 9, y - 9, x + 10, y + 10);
      SelectObject(dc, GetStockObject(NULL_PEN));
    }
  }
  HPEN frame = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
  SelectObject(dc, frame);
  SelectObject(dc, GetStockObject(NULL_BRUSH));
  Rectangle(dc, plot.left, plot.top, plot.right + 1, plot.bottom + 1);
  // The old pen is restored and the stock hollow brush is still selected, so none of the six
  // created objects is selected when it is deleted.
  SelectObject(dc, oldPen);
  for (HGDIOBJ o :
       {static_cast<HGDIOBJ>(frame), static_cast<HGDIOBJ>(ring), static_cast<HGDIOBJ>(best),
        static_cast<HGDIOBJ>(dot), static_cast<HGDIOBJ>(line), static_cast<HGDIOBJ>(grid)}) {
    DeleteObject(o);
  }
}

}  // namespace zq37
