// The Win32 "Sessions" window, opened by "Sessions" on the "Log Data" page,
// as in the Qt window: every session of the library in a table sorted by a
// click on a heading (each personal best marked), a chart of one chosen
// result per session over time, a note edited in place (double click or F2
// on the row), and a double click that opens the Speeds window on that
// session. It manages the library: refresh (what another program added),
// add a folder, forget a session, open a log's folder, export the table as
// CSV, filter by year; a row whose file is missing or changed says so.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, whose types it uses.
#include <commctrl.h>

#include <optional>
#include <string>
#include <vector>

#include "library/sessions_view.h"
#include "library/sqlite_handle.h"
#include "link/ui.h"
#include "win32/session_chart.h"
#include "win32/sessions_controls.h"

namespace zq37 {

class SessionsWindow {
 public:
  // Opens the window on the library (its failures said through `ui`), or
  // brings the open one forward with what was added since.
  static void Show(Ui& ui, HWND owner);
  // The open window, if any, reads the sessions again (after a download).
  static void ReloadOpen();

  // The table's columns besides the results; the file's comes last.
  static constexpr int kStartColumn = 0;
  static constexpr int kDurationColumn = 1;
  static constexpr int kDistanceColumn = 2;
  static constexpr int kNoteColumn = 3;
  static constexpr int kFirstResultColumn = 4;

 private:
  SessionsWindow(library::Database db, std::string path);
  ~SessionsWindow();
  SessionsWindow(const SessionsWindow&) = delete;
  SessionsWindow& operator=(const SessionsWindow&) = delete;
  static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM w, LPARAM l);
  LRESULT Handle(UINT message, WPARAM w, LPARAM l);
  LRESULT OnNotify(NMHDR* header);
  void OnCommand(int id, int code);
  void MakeChildren();
  void Layout();

  void Reload();
  void Fill();
  void FillYears();
  void FillChart();
  void SortRows();
  void FitColumns();
  bool Shows(const library::SessionRow& s) const;
  // The session of a table row, or null.
  library::SessionRow* RowSession(int row);
  library::SessionRow* Selected();
  int SelectedRow() const;
  void SelectRow(int row);
  LRESULT DrawCell(NMLVCUSTOMDRAW* draw);
  int SubItemAt(POINT at, int& row) const;

  void OpenSession(int row);
  void BeginNoteEdit(int row);
  void EndNoteEdit(bool save);
  static LRESULT CALLBACK NoteEditProc(HWND edit, UINT message, WPARAM w, LPARAM l, UINT_PTR id,
                                       DWORD_PTR data);

  // --- sessions_manage.cpp ---
  void AddFolderChosen();
  void AddFolder(const std::string& folder);
  void ForgetSelected();
  void OpenSelectedFolder();
  void ExportCsvChosen();
  bool ExportCsv(const std::string& file);
  void Tell(const std::string& text);
  bool Ask(const std::string& question);

  library::Database db_;
  const std::string path_;
  library::SessionsShown shown_;
  std::vector<std::string> fileStates_;           // by index in shown_.rows
  std::vector<size_t> order_;                     // the table's rows: indices in shown_.rows
  std::vector<std::vector<std::wstring>> cells_;  // by index in shown_.rows
  int sortColumn_ = kStartColumn;
  bool sortAscending_ = false;
  bool kmh_ = false;
  int year_ = 0;                   // 0: all years
  std::optional<size_t> editing_;  // the index in shown_.rows whose note is edited
  int handling_ = 0;               // messages being handled (nested in boxes and dialogs)
  bool destroyed_ = false;         // the window is gone; deleted when handling_ is 0
  SessionChart chart_;
  HWND hwnd_ = nullptr;
  HWND table_ = nullptr;
  HWND chartView_ = nullptr;
  HWND noteEdit_ = nullptr;
  HWND summary_ = nullptr;
  HWND yearBox_ = nullptr;
  HWND chartResult_ = nullptr;
  HWND kmhBox_ = nullptr;
  HWND progress_ = nullptr;
  SessionsControls controls_;
  HFONT font_ = nullptr;
  HFONT boldFont_ = nullptr;
};

}  // namespace zq37
