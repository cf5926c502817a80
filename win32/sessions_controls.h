// The controls of the Win32 Sessions window: made, laid out (the table and
// the chart share the height that grows with the window), and the table's
// headings with the sort arrow of the column it is sorted by.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#include <vector>

namespace zq37 {

// The controls' command ids.
enum SessionsControlId {
  kTableId = 1,
  kRefreshId,
  kAddFolderId,
  kForgetId,
  kOpenFolderId,
  kExportId,
  kYearId,
  kChartResultId,
  kKmhId,
};

struct SessionsControls {
  HWND table = nullptr;
  HWND summary = nullptr;
  HWND year = nullptr;         // "All years", then each year with sessions
  HWND chartResult = nullptr;  // which result the chart shows
  HWND kmh = nullptr;          // speeds in km/h instead of knots
  HWND progress = nullptr;     // shown while a folder is added
  std::vector<HWND> buttons;   // Refresh, Add folder..., Forget, Open folder, Export CSV...
  std::vector<HWND> labels;    // "Year:", "Chart:"
};

// Pixels at the screen's resolution for a length designed at 96 dpi.
int Scaled(int pixels);
// The system's message font, bold or not; the caller deletes it.
HFONT MessageFont(bool bold);
// A window's text as UTF-8.
std::string WindowText(HWND window);

SessionsControls MakeSessionsControls(HWND parent, HFONT font);
// The table above the chart, each taking part of the height below the rows
// of buttons; the progress bar stands where the summary line is.
void LayOutSessionsControls(const SessionsControls& c, HWND chart, const RECT& area);

// Sets the table's columns to these headings (adding or removing columns),
// with the sort arrow on `sortColumn`.
void SetTableHeadings(HWND table, const std::vector<std::string>& headings, int sortColumn,
                      bool ascending);
// The width each heading's text needs, with room for the sort arrow.
std::vector<int> HeadingWidths(HWND table);

}  // namespace zq37
