// The Win32 "Speeds" window: the speedsurfing results of one SBP log in a
// window of its own, opened by "Speeds" on the "Log Data" page (and on a
// session by the Sessions window), as in the Qt window. A log of several
// sessions gets a chooser at the top: each session, or all of them with the
// best of each result. A table of the results, the track coloured by speed
// and the speed plot follow the choice; choosing a result zooms the plot to
// it and highlights it on the track. "Copy" puts the table on the
// clipboard, "Save CSV…" writes it.
//
// A stretch chosen on the plot (Shift+drag) can be left out: its fixes count
// as if the log did not hold them, every result is computed again at once,
// and the stretch is greyed on the plot and the track and listed under the
// results. "Put back" undoes it. The log file is never changed.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, whose types it uses.
#include <commctrl.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/speeds_choice.h"
#include "win32/speed_views.h"

namespace zq37 {

class SpeedsWindow {
 public:
  // Keeps the stretches left out whenever they change (the library stores
  // them with the session): "" when kept, else why not, and the change is
  // undone.
  using KeepLeftOut = std::function<std::string(const std::vector<analysis::LeftOut>&)>;

  // Opens a window owned by `owner` on the log's records, with the
  // stretches left out of it before; it deletes itself when closed. False
  // when the window could not be made.
  static bool Open(std::vector<SbpRecord> records, const std::string& path, HWND owner,
                   std::vector<analysis::LeftOut> leftOut = {}, KeepLeftOut keep = {});

 private:
  SpeedsWindow(std::vector<SbpRecord> records, std::vector<analysis::LeftOut> leftOut,
               KeepLeftOut keep);
  ~SpeedsWindow();
  SpeedsWindow(const SpeedsWindow&) = delete;
  SpeedsWindow& operator=(const SpeedsWindow&) = delete;
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM w, LPARAM l);
  LRESULT Handle(UINT message, WPARAM w, LPARAM l);
  void Command(int id, int code);
  void MakeChildren();
  void Layout();
  // The width the table's columns take, with room for its scroll bar.
  int TableWidthNeeded() const;
  int ColumnCount() const;
  // What follows the choice of session and the stretches left out: the
  // views (made afresh for the samples shown), the table, the list of what
  // was left out and the summary.
  void ShowChoice();
  void ReplaceViews();
  void FillTable();
  void FillLeftOutList();
  void SelectResult(int row);
  void ChooseSession(int entry);
  void ChooseStretch(int64_t fromMs, int64_t toMs);
  void ChangeLeftOut(std::vector<analysis::LeftOut> stretches);
  void CopyResults();
  void SaveResultsCsv();
  void Tell(const std::string& text, const wchar_t* title);
  LRESULT ColourResultNames(NMLVCUSTOMDRAW* draw);

  analysis::SpeedsChoice choice_;
  const KeepLeftOut keep_;
  std::vector<int> markerOfRow_;  // -1 where the row's result is absent
  std::unique_ptr<SpeedTrack> track_;
  std::unique_ptr<SpeedPlot> plot_;
  HWND hwnd_ = nullptr;
  HWND chooser_ = nullptr;
  HWND table_ = nullptr;
  HWND trackView_ = nullptr;
  HWND plotView_ = nullptr;
  HWND noFixes_ = nullptr;
  HWND chosenStretch_ = nullptr;
  HWND leaveOut_ = nullptr;
  HWND putBack_ = nullptr;
  HWND leftOutList_ = nullptr;
  HWND summary_ = nullptr;
  HWND copy_ = nullptr;
  HWND save_ = nullptr;
  HWND showAll_ = nullptr;
  HWND rules_ = nullptr;
  HFONT font_ = nullptr;
  int dpi_ = 96;
  // Pixels at this screen's resolution for a length at 96 dpi.
  int Scale(int length) const { return MulDiv(length, dpi_, 96); }
  // The height the summary's lines take, wrapped at this width.
  int SummaryHeight(int width) const;
};

}  // namespace zq37
