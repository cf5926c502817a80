// The Win32 "Speeds" window: the speedsurfing results of one SBP log in a
// window of its own, opened by "Speeds" on the "Log Data" page, as in the Qt
// window. A table of the results, the track coloured by speed and the speed
// plot; choosing a result zooms the plot to it and highlights it on the
// track. "Copy" puts the table on the clipboard, "Save CSV…" writes it.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, whose types it uses.
#include <commctrl.h>

#include <string>
#include <vector>

#include "analysis/speed_results.h"
#include "win32/speed_views.h"

namespace zq37 {

class SpeedsWindow {
 public:
  // Opens a window owned by `owner`; it deletes itself when closed. False
  // when the window could not be made.
  static bool Open(analysis::SpeedAnalysis analysis, const std::string& path, HWND owner);

 private:
  explicit SpeedsWindow(analysis::SpeedAnalysis analysis);
  ~SpeedsWindow();
  SpeedsWindow(const SpeedsWindow&) = delete;
  SpeedsWindow& operator=(const SpeedsWindow&) = delete;
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM w, LPARAM l);
  LRESULT Handle(UINT message, WPARAM w, LPARAM l);
  void MakeChildren();
  void FillTable();
  void Layout();
  void SelectResult(int row);
  void CopyResults();
  void SaveResultsCsv();
  LRESULT ColourResultNames(NMLVCUSTOMDRAW* draw);

  const analysis::SpeedAnalysis analysis_;
  std::vector<analysis::NamedResult> rows_;
  std::vector<int> markerOfRow_;  // -1 where the row's result is absent
  SpeedTrack track_;
  SpeedPlot plot_;
  HWND hwnd_ = nullptr;
  HWND table_ = nullptr;
  HWND trackView_ = nullptr;
  HWND plotView_ = nullptr;
  HWND noFixes_ = nullptr;
  HWND summary_ = nullptr;
  HWND copy_ = nullptr;
  HWND save_ = nullptr;
  HWND showAll_ = nullptr;
  HWND rules_ = nullptr;
  HFONT font_ = nullptr;
  int dpi_ = 96;
  // Pixels at this screen's resolution for a length at 96 dpi.
  int Scale(int length) const { return MulDiv(length, dpi_, 96); }
  // The width the table's columns take, with room for its scroll bar.
  int TableWidthNeeded() const;
  // The height the summary's lines take, wrapped at this width.
  int SummaryHeight(int width) const;
};

}  // namespace zq37
