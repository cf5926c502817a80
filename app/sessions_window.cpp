/*
 * Builds and runs the sessions window: a table of the library's sessions above a chart, with
 * buttons for the library and a year filter. Reload reads the rows and the bests from the database
 * into rows_ and bestSession_; Fill then rebuilds the table from them and calls FillChart for the
 * chart, each showing only the rows of the chosen year. Every table row finds its session through
 * an index into rows_ stored on its start cell, so the rows may be sorted freely. filling_ is set
 * while the code itself changes cells or the year list, so those changes are not taken for the
 * user's edits.
 */
#include "app/sessions_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include "analysis/speed_results.h"
#include "app/session_chart.h"
#include "app/speeds_window.h"
#include "app/zqtest_main.h"
#include "library/left_out_store.h"
#include "library/library_add.h"
#include "library/library_hooks.h"
#include "library/library_store.h"
#include "library/session_summary.h"
#include "library/sessions_view.h"
#include "library/sqlite_handle.h"
#include "library/utc_text.h"
#include "logdata/sbp_loader.h"
#include "logdata/sbp_sessions.h"

namespace zq37 {

namespace {

// Data roles on the cells: the start cell holds the row's index into rows_, and the numeric cells
// hold the key they sort by.
constexpr int kSessionIndexRole = Qt::UserRole;
constexpr int kSortKeyRole = Qt::UserRole + 1;
// A result the session lacks sorts below every real one.
constexpr double kMissing = -1;

// Sorts by the number behind the text (dates, durations, speeds), or by
// the text where there is none (notes, files).
class SortItem : public QTableWidgetItem {
 public:
  using QTableWidgetItem::QTableWidgetItem;
  bool operator<(const QTableWidgetItem& other) const override {
    const QVariant mine = data(kSortKeyRole);
    const QVariant theirs = other.data(kSortKeyRole);
    // The numbers are compared only when both cells carry a key; note and file cells carry none,
    // so they fall back to comparing text in the user's locale.
    if (mine.isValid() && theirs.isValid()) return mine.toDouble() < theirs.toDouble();
    return text().localeAwareCompare(other.text()) < 0;
  }
};

// A cell that sorts by sortKey rather than by its text.
QTableWidgetItem* Cell(const QString& text, double sortKey, bool editable = false) {
  auto* item = new SortItem(text);
  item->setData(kSortKeyRole, sortKey);
  Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  if (editable) flags |= Qt::ItemIsEditable;
  item->setFlags(flags);
  return item;
}

// Sets no sort key, so the cell sorts by its text.
QTableWidgetItem* TextCell(const QString& text, bool editable) {
  auto* item = new SortItem(text);
  Qt::ItemFlags flags = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
  if (editable) flags |= Qt::ItemIsEditable;
  item->setFlags(flags);
  return item;
}

// Text from outside (notes, paths) shown without its control characters; a
// note's line break stays a line break.
QString Printable(const std::string& text) {
  QString shown = QString::fromStdString(text);
  for (QChar& c : shown) {
    // Each such character becomes one question mark, so the rest of the text keeps its length and
    // positions.
    if ((c.unicode() < 0x20 && c != '\n') || c.unicode() == 0x7f) c = '?';
  }
  return shown;
}

}  // namespace

SessionsWindow::SessionsWindow(library::Database db, const QString& path, QWidget* parent)
    : QWidget(parent, Qt::Window), db_(std::move(db)) {
  setObjectName("SessionsWindow");
  // Closing the window deletes it.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("Sessions - " + path);

  table = new QTableWidget(this);
  table->setSelectionBehavior(QAbstractItemView::SelectRows);
  // Editing starts only by double click or the edit key, and only note cells carry the editable
  // flag.
  table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
  table->verticalHeader()->hide();
  table->setToolTip("Double click a session to see its speeds; double click its note to edit it.");
  chart = new SessionChart(this);
  chartResult = new QComboBox(this);
  for (const library::ResultKind& kind : library::BestKinds()) {
    // Each entry carries its result kind as data, which FillChart reads back.
    chartResult->addItem(kind.label, QString(kind.kind));
  }
  kmh = new QCheckBox("km/h", this);
  year = new QComboBox(this);
  summary = new QLabel(this);
  summary->setWordWrap(true);
  refresh = new QPushButton("Refresh", this);
  addFolder = new QPushButton("Add folder...", this);
  forget = new QPushButton("Forget session", this);
  openFolder = new QPushButton("Open folder", this);
  exportCsv = new QPushButton("Export CSV...", this);

  auto* actions = new QHBoxLayout;
  for (QPushButton* b : {refresh, addFolder, forget, openFolder, exportCsv}) actions->addWidget(b);
  actions->addStretch(1);
  actions->addWidget(new QLabel("Year:", this));
  actions->addWidget(year);
  auto* controls = new QHBoxLayout;
  controls->addWidget(summary, 1);
  controls->addWidget(new QLabel("Chart:", this));
  controls->addWidget(chartResult);
  controls->addWidget(kmh);
  auto* split = new QSplitter(Qt::Vertical, this);
  split->addWidget(table);
  split->addWidget(chart);
  // The chart needs room for its axes' labels; the table scrolls.
  chart->setMinimumHeight(220);
  split->setSizes({320, 300});
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(actions);
  layout->addLayout(controls);
  layout->addWidget(split, 1);
  resize(980, 640);

  // Only the user's note edits are saved; cells set during Fill, and a note put back after a
  // failed save, arrive here with filling_ set.
  connect(table, &QTableWidget::itemChanged, this, [this](QTableWidgetItem* item) {
    if (!filling_ && item->column() == kNoteColumn) WriteNote(item);
  });
  connect(table, &QTableWidget::itemDoubleClicked, this, [this](QTableWidgetItem* item) {
    // A double click on the note edits it instead of opening the session.
    if (item->column() != kNoteColumn) OpenSession(item->row());
  });
  connect(chartResult, &QComboBox::currentIndexChanged, this, [this] { FillChart(); });
  // A point of the chart and a row of the table select each other.
  chart->onPointClicked = [this](int64_t startMs) {
    for (int row = 0; row < table->rowCount(); ++row) {
      const QTableWidgetItem* start = table->item(row, kStartColumn);
      if (start != nullptr && rows_.at(start->data(kSessionIndexRole).toULongLong()).startMs ==
                                  startMs) {
        table->setCurrentCell(row, kStartColumn);
        table->scrollToItem(start);
        return;
      }
    }
  };
  // Fires on any change of the current cell, including those made by filling and sorting; no
  // selected session clears the ring.
  connect(table, &QTableWidget::currentCellChanged, this, [this] {
    const library::SessionRow* session = Selected();
    chart->Select(session ? std::optional<int64_t>(session->startMs) : std::nullopt);
  });
  connect(kmh, &QCheckBox::toggled, this, [this] { Fill(); });
  connect(year, &QComboBox::currentIndexChanged, this, [this] {
    // Ignored while FillYears rebuilds the list; Reload calls Fill right after it anyway.
    if (!filling_) Fill();
  });
  connect(refresh, &QPushButton::clicked, this, [this] { Reload(); });
  connect(addFolder, &QPushButton::clicked, this, [this] {
    const QString folder =
        folderDialogHook ? folderDialogHook()
                         : QFileDialog::getExistingDirectory(this, "Add the logs of a folder");
    if (!folder.isEmpty()) AddFolder(folder);
  });
  connect(forget, &QPushButton::clicked, this, [this] { ForgetSelected(); });
  connect(openFolder, &QPushButton::clicked, this, [this] { OpenSelectedFolder(); });
  connect(exportCsv, &QPushButton::clicked, this, [this] {
    const QString file = saveDialogHook ? saveDialogHook()
                                        : QFileDialog::getSaveFileName(
                                              this, "Export the sessions", "sessions.csv",
                                              "CSV files (*.csv)");
    if (!file.isEmpty()) ExportCsv(file);
  });
  // Called last, once every widget and connection it uses exists.
  Reload();
}

void SessionsWindow::Tell(const QString& text) {
  if (messageBoxHook) {
    messageBoxHook(text);
  } else {
    QMessageBox::warning(this, windowTitle(), text);
  }
}

double SessionsWindow::Shown(const std::string& kind, const library::ResultWindow& result) const {
  return library::ShownValue(kind, result, kmh->isChecked());
}

void SessionsWindow::Reload() {
  // A read error is told, but whatever rows were read are still shown.
  library::SessionsShown shown = library::ReadSessions(db_);
  if (!shown.error.empty()) Tell(QString::fromStdString(shown.error));
  rows_ = std::move(shown.rows);
  bestSession_ = std::move(shown.bestSession);
  FillYears();
  Fill();
}

void SessionsWindow::Fill() {
  filling_ = true;
  // The user's sort and scroll position outlive a change of unit or year.
  const bool sorted = table->rowCount() > 0;
  const int sortColumn = sorted ? table->horizontalHeader()->sortIndicatorSection() : kStartColumn;
  const Qt::SortOrder sortOrder =
      sorted ? table->horizontalHeader()->sortIndicatorOrder() : Qt::DescendingOrder;
  const int scroll = table->verticalScrollBar()->value();
  // Sorting is off while rows are set, or the table could reorder rows between setItem calls and
  // put cells in the wrong row.
  table->setSortingEnabled(false);
  table->clear();
  QStringList headers = {"Start (UTC)", "Duration", "km", "Note"};
  for (const library::ResultKind& kind : library::BestKinds()) {
    headers << QString::fromStdString(library::ResultHeading(kind, kmh->isChecked()));
  }
  headers << "File";
  table->setColumnCount(static_cast<int>(headers.size()));
  table->setHorizontalHeaderLabels(headers);
  int shown = 0;
  for (const library::SessionRow& s : rows_) shown += Shows(s) ? 1 : 0;
  // The row count is the number of rows that pass the filter; row then counts from 0 up to it.
  table->setRowCount(shown);
  QFont bold = table->font();
  bold.setBold(true);
  int row = -1;
  for (size_t i = 0; i < rows_.size(); ++i) {
    const library::SessionRow& s = rows_[i];
    if (!Shows(s)) continue;
    ++row;
    auto* start = Cell(QString::fromStdString(library::FormatUtcSeconds(s.startMs)),
                       static_cast<double>(s.startMs));
    // The index into rows_ stays with the cell when the table sorts, which is how every handler
    // finds the session of a row.
    start->setData(kSessionIndexRole, static_cast<qulonglong>(i));
    table->setItem(row, kStartColumn, start);
    table->setItem(row, kDurationColumn,
                   Cell(QString::fromStdString(library::FormatDuration(s.endMs - s.startMs)),
                        static_cast<double>(s.endMs - s.startMs)));
    table->setItem(row, kDistanceColumn,
                   Cell(QString::number(s.distance / 1000.0, 'f', 2), s.distance));
    table->setItem(row, kNoteColumn, TextCell(Printable(s.note), /*editable=*/true));
    int column = kFirstResultColumn;
    for (const library::ResultKind& kind : library::BestKinds()) {
      const auto found = s.results.find(kind.kind);
      QTableWidgetItem* cell = nullptr;
      if (found == s.results.end()) {
        // An empty cell sorts by -1, so in the default descending order a missing result goes
        // below every real one.
        cell = Cell("", kMissing);
      } else {
        const double value = Shown(kind.kind, found->second);
        cell = Cell(QString::fromStdString(
                        library::ShownText(kind.kind, found->second, kmh->isChecked())),
                    value);
        const auto best = bestSession_.find(kind.kind);
        // Marked only in the session that bestSession_ names as holding the best for this kind.
        if (best != bestSession_.end() && best->second == s.id) {
          cell->setFont(bold);
          cell->setBackground(QColor(255, 225, 140));
          cell->setToolTip("Personal best");
        }
      }
      table->setItem(row, column++, cell);
    }
    const std::string state = library::FileState(s);
    QTableWidgetItem* file =
        TextCell(QString::fromStdString(library::FileCell(s, state)), false);
    // An empty state means the file is as it was added; any other state colours the cell and
    // explains itself in a tooltip.
    if (!state.empty()) {
      file->setForeground(QColor(170, 0, 0));
      file->setToolTip(QString::fromStdString(library::FileStateHint(state)));
    }
    table->setItem(row, column, file);
  }
  table->setSortingEnabled(true);
  table->sortByColumn(sortColumn, sortOrder);
  table->resizeColumnsToContents();
  table->resizeRowsToContents();
  table->verticalScrollBar()->setValue(scroll);
  summary->setText(QString::fromStdString(
      library::SessionsSummaryLine(rows_.size(), static_cast<size_t>(shown))));
  filling_ = false;
  // Called after filling_ is cleared, and its points pass through the same year filter as the
  // rows.
  FillChart();
}

void SessionsWindow::FillChart() {
  const std::string kind = chartResult->currentData().toString().toStdString();
  std::vector<SessionChart::Point> points;
  for (const library::SessionRow& s : rows_) {
    const auto found = s.results.find(kind);
    // Sessions that lack this result or fall outside the chosen year are not plotted, so the chart
    // can have fewer points than the table has rows.
    if (found == s.results.end() || !Shows(s)) continue;
    const auto best = bestSession_.find(kind);
    points.push_back({s.startMs, Shown(kind, found->second),
                      best != bestSession_.end() && best->second == s.id});
  }
  const QString unit = library::IsDistanceKind(kind) ? "km"
                       : kmh->isChecked()             ? "km/h"
                                                      : "knots";
  chart->Show(std::move(points), chartResult->currentText(), unit);
}

void SessionsWindow::WriteNote(QTableWidgetItem* item) {
  const QTableWidgetItem* start = table->item(item->row(), kStartColumn);
  if (start == nullptr) return;
  // The session is found through the start cell of the edited row, not through the row number,
  // since the table may be sorted.
  library::SessionRow& session = rows_.at(start->data(kSessionIndexRole).toULongLong());
  const std::string failed = library::SaveNote(db_, session, item->text().toStdString());
  if (!failed.empty()) {
    Tell(QString::fromStdString(failed));
    // The stored note is put back with filling_ set, so restoring it does not trigger another
    // save.
    filling_ = true;
    item->setText(Printable(session.note));
    filling_ = false;
  }
}

// The current cell may be in any column; the session comes from the start cell of its row. The
// pointer is into rows_, so it is valid only until the next Reload.
const library::SessionRow* SessionsWindow::Selected() const {
  const QTableWidgetItem* current = table->currentItem();
  if (current == nullptr) return nullptr;
  const QTableWidgetItem* start = table->item(current->row(), kStartColumn);
  if (start == nullptr) return nullptr;
  return &rows_.at(start->data(kSessionIndexRole).toULongLong());
}

void SessionsWindow::OpenSession(int row) {
  const QTableWidgetItem* start = table->item(row, kStartColumn);
  if (start == nullptr) return;
  // A copy, because Reload, called further down and from the hook, replaces rows_.
  const library::SessionRow session = rows_.at(start->data(kSessionIndexRole).toULongLong());
  library::SessionOpening opening = library::OpenSession(session);
  if (!opening.unreadable.empty()) {
    Tell(QString::fromStdString(opening.unreadable));
    return;
  }
  // No analysis and no unreadable message means the file changed since it was added; on yes it is
  // added again and the table reloaded.
  if (!opening.analysis) {
    if (!Ask(QString::fromStdString(opening.changedQuestion))) return;
    const std::string failed = library::AddAgain(db_, session);
    if (!failed.empty()) Tell(QString::fromStdString(failed));
    Reload();
    return;
  }
  // The session alone, with the stretches left out of it before; what is
  // left out or put back there is kept with the session.
  std::vector<analysis::LeftOut> leftOut;
  if (!library::ReadLeftOut(db_, session.id, leftOut)) {
    Tell(QString::fromStdString("The library cannot be read (" + db_.Error() + ")."));
    return;
  }
  // speedsWindow keeps only the latest window; earlier ones stay open as children of this one.
  speedsWindow =
      new SpeedsWindow(std::move(opening.records),
                       QString::fromStdString(library::SessionTitle(session)), this,
                       std::move(leftOut));
  speedsWindow->messageBoxHook = messageBoxHook;
  const int64_t id = session.id;
  // The hook keeps the bytes the session was read from, so the stretches are stored with them; it
  // returns false with why set when saving fails, and reloads the table when it succeeds.
  speedsWindow->leftOutHook = [this, id, bytes = std::move(opening.recordBytes)](
                                  const std::vector<analysis::LeftOut>& stretches, QString& why) {
    why = QString::fromStdString(library::KeepLeftOut(db_, id, stretches, bytes));
    if (!why.isEmpty()) return false;
    Reload();
    return true;
  };
  speedsWindow->show();
}

// "Sessions": the library's sessions in a window of their own; a second
// click brings the open one forward with what was added since.
void TForm1::Button_SessionsClick() {
  // A second click reloads the open window and brings it forward instead of opening another.
  if (sessionsWindow) {
    sessionsWindow->Reload();
    sessionsWindow->raise();
    sessionsWindow->activateWindow();
    return;
  }
  library::OpenedLibrary opened;
  if (!library::OpenLibraryForUser(*this, "", opened)) return;
  sessionsWindow = new SessionsWindow(std::move(opened.db), QString::fromStdString(opened.path), this);
  // The form's hooks are handed on, so the window tells and asks through the same ones the form
  // uses.
  sessionsWindow->messageBoxHook = messageBoxHook;
  sessionsWindow->yesNoHook = yesNoHook;
  sessionsWindow->openHook = openHook;
  sessionsWindow->show();
}

}  // namespace zq37
