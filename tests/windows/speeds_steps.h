// The "Speeds" window of a running zq37util.exe, driven as a user would:
// its session chooser, its table of results, a Shift+drag across its plot,
// "Leave out", the list of what was left out and "Put back". Every step
// waits for the window to show its effect and fails with one line if it
// does not (tests/windows/driver_support.h).
#pragma once

#include "tests/windows/driver_support.h"

// After windows.h, whose types it uses.
#include <commctrl.h>

#include <string>
#include <vector>

#include "tests/windows/remote_list_view.h"

namespace zq37::test {

class SpeedsDriver {
 public:
  // The Speeds window owned by `owner` once it is there (30 s at most).
  explicit SpeedsDriver(HWND owner);
  HWND Window() const { return window_; }
  const RemoteListView& Table() const { return table_; }

  std::vector<std::string> ChooserEntries() const;
  bool ChooserShown() const;
  // An entry of the chooser, as the drop-down list reports a choice.
  void Choose(int entry) const;
  // A Shift+drag across the plot, from and to these shares of the time it
  // shows (0 its left edge, 1 its right; beyond is past the edge).
  void ShiftDrag(double fromShare, double toShare) const;
  // The line that says which stretch is chosen.
  std::string ChosenLine() const;
  // The lines of what was left out, when the list is shown.
  std::vector<std::string> LeftOutLines() const;
  // An entry of the left-out list, as the list reports a click on it.
  void SelectLeftOut(int entry) const;
  void Press(const wchar_t* caption) const;
  // A press whose handler has run when this returns.
  void PressAndWait(const wchar_t* caption) const;
  bool Enabled(const wchar_t* caption) const;
  // What "Copy" put on the clipboard.
  std::string Copied() const;
  void Close() const;

 private:
  HWND Control(const wchar_t* cls, const wchar_t* text) const;

  HWND window_;
  RemoteListView table_;
};

// Opens "Speeds" of the main window on a log of a morning and an afternoon
// (the drive home after it still logged), written into `folder`: chooses
// each session and all, leaves the drive out and puts it back, with a
// screenshot of the window with the drive left out in SHOT_DIR.
void DriveSessionsOfAFile(HWND main, const std::string& folder, const std::string& shots);

}  // namespace zq37::test
