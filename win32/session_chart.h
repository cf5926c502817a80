// The chart of the Win32 Sessions window, drawn with GDI: one chosen result
// of every session over time, as points joined by a line, the personal best
// drawn as a larger square, the selected session ringed. A click on a point
// names its session.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zq37 {

class SessionChart {
 public:
  struct Point {
    int64_t startMs = 0;  // the session's start, UTC
    double value = 0;     // in the unit of the axis
    bool best = false;
  };

  // Registers the chart's window class; false when that failed.
  static bool Register(HINSTANCE instance);
  HWND Create(HWND parent, HINSTANCE instance);

  // Shows these points (any order) under `title`, the value axis in `unit`.
  void Show(std::vector<Point> points, std::string title, std::string unit);
  size_t PointsShown() const { return points_.size(); }
  // Rings the point of the session that starts at startMs (none: nullopt).
  void Select(std::optional<int64_t> startMs);
  // Called with the start of the session whose point was clicked.
  std::function<void(int64_t startMs)> onPointClicked;

  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM w, LPARAM l);

 private:
  void Paint(HDC dc, const RECT& area);
  RECT PlotArea() const;
  int X(int64_t ms, const RECT& plot) const;
  int Y(double value, const RECT& plot) const;
  void Click(int x, int y);

  std::vector<Point> points_;  // by start
  std::string title_, unit_;
  std::optional<int64_t> selected_;
  int64_t fromMs_ = 0, toMs_ = 1;
  double top_ = 1;
  double step_ = 1;
  HWND hwnd_ = nullptr;
};

}  // namespace zq37
