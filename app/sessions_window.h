// The sessions window, opened by "Sessions" on the "Log Data" page: every
// session of the library in a sortable table (each personal best marked),
// a chart of one chosen result per session over time, a note the user can
// edit, and a double click that opens the Speeds window on that session.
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
class QTableWidget;
class QTableWidgetItem;

namespace zq37 {

class SessionChart;
class SpeedsWindow;

class SessionsWindow : public QWidget {
 public:
  // Keeps the open library for the notes; `path` names it in the title.
  SessionsWindow(library::Database db, const QString& path, QWidget* parent = nullptr);

  // Reads the sessions again (a download may have added some).
  void Reload();
  // Opens the Speeds window on the session of this table row.
  void OpenSession(int row);

  // The table's columns besides the results.
  static constexpr int kStartColumn = 0;
  static constexpr int kDurationColumn = 1;
  static constexpr int kDistanceColumn = 2;
  static constexpr int kNoteColumn = 3;  // the one the user edits
  static constexpr int kFirstResultColumn = 4;

  QTableWidget* table = nullptr;
  SessionChart* chart = nullptr;
  QComboBox* chartResult = nullptr;  // which result the chart shows
  QCheckBox* kmh = nullptr;          // speeds in km/h instead of knots
  QLabel* summary = nullptr;
  // The last Speeds window a double click opened (tests look into it).
  QPointer<SpeedsWindow> speedsWindow;
  // Failures: a message box, or the test's recorder.
  std::function<void(const QString&)> messageBoxHook;

 private:
  void Fill();
  void FillChart();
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
