// The sessions window, opened by "Sessions" on the "Log Data" page: every
// session of the library in a sortable table (each personal best marked),
// a chart of one chosen result per session over time, a note the user can
// edit, and a double click that opens the Speeds window on that session.
// It also manages the library: refresh (what another program added), add a
// folder, forget a session, open a log's folder, export the table as CSV,
// filter by year; a row whose file is missing or changed says so.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <map>
#include <vector>

#include "library/library_queries.h"
#include "library/sqlite_handle.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;
class QTableWidgetItem;

namespace zq37 {

class SessionChart;
class SpeedsWindow;

class SessionsWindow : public QWidget {
 public:
  // Keeps the open library for the notes; `path` names it in the title.
  SessionsWindow(library::Database db, const QString& path, QWidget* parent = nullptr);

  // Reads the sessions again (a download or another program may have
  // added some).
  void Reload();
  // Opens the Speeds window on the session of this table row. A file that
  // changed since it was added is said, with the offer to add it again.
  void OpenSession(int row);
  // Adds the .sbp files of the folder (recursively), with a progress bar.
  void AddFolder(const QString& folder);
  // Forgets the selected session, after asking; it stays forgotten.
  void ForgetSelected();
  // Opens the folder that holds the selected session's log.
  void OpenSelectedFolder();
  // Writes the sessions shown as CSV (as `zq37 library list --csv`).
  bool ExportCsv(const QString& file);

  // The table's columns besides the results.
  static constexpr int kStartColumn = 0;
  static constexpr int kDurationColumn = 1;
  static constexpr int kDistanceColumn = 2;
  static constexpr int kNoteColumn = 3;  // the one the user edits
  static constexpr int kFirstResultColumn = 4;
  // The file's column comes last; a missing or changed file is said there.

  QTableWidget* table = nullptr;
  SessionChart* chart = nullptr;
  QComboBox* chartResult = nullptr;  // which result the chart shows
  QCheckBox* kmh = nullptr;          // speeds in km/h instead of knots
  QComboBox* year = nullptr;         // "All years", then each year with sessions
  QLabel* summary = nullptr;
  QPushButton* refresh = nullptr;
  QPushButton* addFolder = nullptr;
  QPushButton* forget = nullptr;
  QPushButton* openFolder = nullptr;
  QPushButton* exportCsv = nullptr;
  // The last Speeds window a double click opened (tests look into it).
  QPointer<SpeedsWindow> speedsWindow;
  // Failures: a message box, or the test's recorder.
  std::function<void(const QString&)> messageBoxHook;
  // Questions, the desktop's opener and the file dialogs (tests; unset: the
  // real ones). A dialog hook returns the chosen path, empty to cancel.
  std::function<bool(const QString&)> yesNoHook;
  std::function<void(const QString&)> openHook;
  std::function<QString()> folderDialogHook;
  std::function<QString()> saveDialogHook;

 private:
  void Fill();
  void FillChart();
  void FillYears();
  bool Shows(const library::SessionRow& s) const;  // in the chosen year
  const library::SessionRow* Selected() const;
  bool Ask(const QString& question);
  void WriteNote(QTableWidgetItem* item);
  void Tell(const QString& text);
  // The value shown for a result: a speed in the chosen unit, or km.
  double Shown(const std::string& kind, const library::ResultWindow& result) const;

  library::Database db_;
  std::vector<library::SessionRow> rows_;
  std::map<std::string, int64_t> bestSession_;  // kind -> the session that holds its best
  bool filling_ = false;
};

}  // namespace zq37
