/*
 * A top-level window for a speed log's results. choice_ holds the records, the left-out stretches
 * and the chosen session, and supplies the table rows. FillTable turns the rows into table cells
 * and plot bars, and markerOfRow_ maps each row to its bar. Selecting a row bolds its bars, zooms
 * the plot to the result and highlights its samples on the track. Copy and Save write the
 * SessionsTable of choice_.File(), with tabs for the clipboard and commas for the file. TForm1's
 * Speeds button reads the named log and opens this window.
 */
#include "app/speeds_window.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>

#include "analysis/log_file_analysis.h"
#include "analysis/rules_text.h"
#include "analysis/sessions_table.h"
#include "analysis/utc_millis.h"
#include "app/speed_plot.h"
#include "app/speed_track_view.h"
#include "app/zqtest_main.h"
#include "link/safe_file.h"

namespace zq37 {

namespace {

// Each result's colour in the table, on the plot and nowhere else.
QColor ResultColour(const char* key) {
  // A key starting with "10s_run" (rfind at 0 is a prefix test) shares one colour. A key not
  // listed, such as "distance", gets grey.
  const std::string k = key;
  if (k == "2s") return QColor(220, 30, 30);
  if (k == "10s") return QColor(240, 120, 0);
  if (k == "5x10s") return QColor(150, 110, 0);
  if (k.rfind("10s_run", 0) == 0) return QColor(200, 160, 40);
  if (k == "500m") return QColor(0, 150, 60);
  if (k == "nm") return QColor(0, 120, 160);
  if (k == "alpha500") return QColor(150, 0, 180);
  if (k == "1h") return QColor(90, 90, 90);
  return QColor(160, 160, 160);
}

QString Time(int64_t ms) { return QString::fromStdString(analysis::FormatUtcMillis(ms)); }

// A little room on both sides of a result shown in the plot.
constexpr double kZoomMargin = 0.25;

}  // namespace

// The window deletes itself when closed, and Escape closes it.
SpeedsWindow::SpeedsWindow(std::vector<SbpRecord> records, const QString& path, QWidget* parent,
                           std::vector<analysis::LeftOut> leftOut)
    : QWidget(parent, Qt::Window), logPath_(path), choice_(std::move(records), std::move(leftOut)) {
  setObjectName("SpeedsWindow");
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowTitle("Speeds - " + path);

  sessionChooser = new QComboBox(this);
  sessionChooser->setToolTip("A session ends where the log stops for more than an hour");
  // Each entry's index maps back to a session through SessionOfEntry.
  for (const std::string& entry : choice_.ChooserEntries()) {
    sessionChooser->addItem(QString::fromStdString(entry));
  }
  // A log of one session looks as it always did: there is nothing to choose.
  sessionChooser->setVisible(choice_.HasChooser());

  resultTable = new QTableWidget(this);
  summary = new QLabel(this);
  summary->setWordWrap(true);
  summary->setToolTip(QString("Rules:\n") + analysis::kSpeedRulesText);
  top_ = new QSplitter(Qt::Horizontal);
  top_->addWidget(resultTable);
  split_ = new QSplitter(Qt::Vertical);
  split_->addWidget(top_);
  // A plot without a single fix would show only an axis from 1970.
  noFixes = new QLabel("No usable fixes in this log", this);
  noFixes->setAlignment(Qt::AlignCenter);

  chosenStretch = new QLabel(analysis::SpeedsChoice::kNoStretchChosen, this);
  leaveOutButton = new QPushButton("Leave out", this);
  leaveOutButton->setToolTip(
      "Compute every result as if the log did not hold the chosen stretch (the file is not "
      "changed)");
  leaveOutButton->setEnabled(false);
  putBackButton = new QPushButton("Put back", this);
  putBackButton->setToolTip("Count the stretch chosen in the list again");
  putBackButton->setEnabled(false);
  leftOutList = new QListWidget(this);
  leftOutList->setMaximumHeight(60);
  showAll_ = new QPushButton("Whole log", this);
  copyButton = new QPushButton("Copy", this);
  copyButton->setToolTip("The table as tab-separated text, for a spreadsheet");
  saveButton = new QPushButton("Save CSV…", this);
  auto* rulesButton = new QPushButton("Rules", this);
  rulesButton->setToolTip("The rules the results follow");

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(sessionChooser);
  layout->addWidget(split_, 1);
  auto* stretchRow = new QHBoxLayout;
  stretchRow->addWidget(chosenStretch, 1);
  stretchRow->addWidget(leaveOutButton);
  stretchRow->addWidget(putBackButton);
  layout->addLayout(stretchRow);
  layout->addWidget(leftOutList);
  auto* bottom = new QHBoxLayout;
  bottom->addWidget(summary, 1);
  bottom->addWidget(copyButton);
  bottom->addWidget(saveButton);
  bottom->addWidget(showAll_);
  bottom->addWidget(rulesButton);
  layout->addLayout(bottom);
  connect(copyButton, &QPushButton::clicked, this, [this] { CopyResults(); });
  connect(saveButton, &QPushButton::clicked, this, [this] { SaveResultsCsv(); });
  connect(rulesButton, &QPushButton::clicked, this, [this] {
    QMessageBox::information(this, "Speed rules", analysis::kSpeedRulesText);
  });
  // Connected after the chooser is filled, so adding its items does not call ChooseSession.
  connect(sessionChooser, &QComboBox::currentIndexChanged, this,
          [this](int index) { ChooseSession(choice_.SessionOfEntry(index)); });
  connect(resultTable, &QTableWidget::currentCellChanged, this,
          [this](int row, int, int, int) { SelectResult(row); });
  connect(showAll_, &QPushButton::clicked, this, [this] { speedPlot->ShowAll(); });
  connect(leaveOutButton, &QPushButton::clicked, this, [this] { LeaveOutChosen(); });
  connect(putBackButton, &QPushButton::clicked, this,
          [this] { PutBack(leftOutList->currentRow()); });
  connect(leftOutList, &QListWidget::currentRowChanged, this,
          [this](int row) { putBackButton->setEnabled(row >= 0); });
  ShowChoice();
  // The panes give up room rather than push the window off a small screen.
  layout->setSizeConstraint(QLayout::SetNoConstraint);
  resize(1000, 760);
  connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this,
          &QWidget::close);
}

void SpeedsWindow::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Within the screen's free area (without its panels), frame and title bar
  // included, and placed there before the window manager places it. Until
  // the window is shown its frame is unknown: the main window's tells it.
  const QScreen* shown = screen();
  if (shown == nullptr) return;
  const QRect free = shown->availableGeometry();
  QSize frame = frameGeometry().size() - size();
  if (frame.isEmpty() && parentWidget() != nullptr) {
    const QWidget* owner = parentWidget()->window();
    frame = owner->frameGeometry().size() - owner->size();
  }
  // Example: a free area of 1366x728 and a frame adding 2x30 limit the 1000x760 window to
  // 1000x698. Its 1002x728 outer rectangle is then centred.
  resize(size().boundedTo(free.size() - frame));
  QRect at(QPoint(), size() + frame);
  at.moveCenter(free.center());
  move(at.topLeft());
}

QString SpeedsWindow::ProposedCsvPath() const {
  const QFileInfo log(logPath_);
  // The name drops only the last suffix: "ride.sbp" becomes "ride_speeds.csv" in the same folder.
  return log.dir().filePath(log.completeBaseName() + "_speeds.csv");
}

void SpeedsWindow::FillTable() {
  // With every session shown, a Session column names each result's session, counted from 1.
  const bool all = choice_.Chosen() == kAllSessions;
  const std::vector<analysis::NamedResult>& rows = choice_.Rows();
  QStringList headings = {"Result", "kn", "km/h", "Start (UTC)", "End (UTC)", "Distance (m)"};
  if (all) headings << "Session";
  // clear() also drops the header labels, which are set again right after.
  resultTable->clear();
  resultTable->setColumnCount(static_cast<int>(headings.size()));
  resultTable->setHorizontalHeaderLabels(headings);
  resultTable->setRowCount(static_cast<int>(rows.size()));
  resultTable->verticalHeader()->hide();
  resultTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
  resultTable->setSelectionBehavior(QAbstractItemView::SelectRows);
  resultTable->setSelectionMode(QAbstractItemView::SingleSelection);
  std::vector<SpeedPlot::Marker> markers;
  markerOfRow_.clear();
  for (size_t r = 0; r < rows.size(); ++r) {
    const analysis::WindowResult& w = *rows[r].result;
    const QColor colour = ResultColour(rows[r].key);
    QStringList cells = {rows[r].label, "-", "-", "", "", ""};
    if (w.found) {
      cells = {rows[r].label,
               QString::number(analysis::ToKnots(w.speed), 'f', 3),
               QString::number(analysis::ToKmh(w.speed), 'f', 3),
               Time(w.startMs),
               Time(w.endMs),
               QString::number(w.distance, 'f', 1)};
    }
    if (all) cells << (w.found ? QString::number(w.session + 1) : QString());
    for (int c = 0; c < cells.size(); ++c) {
      auto* item = new QTableWidgetItem(cells[c]);
      // Numbers are right-aligned. The label and the two time columns (3 and 4) are not.
      if (c > 0 && c != 3 && c != 4) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
      resultTable->setItem(static_cast<int>(r), c, item);
    }
    resultTable->item(static_cast<int>(r), 0)->setForeground(colour);
    // The distance sailed spans the whole log, and the 5 x 10 s are their
    // five runs: they get no bar of their own on the plot.
    const std::string key = rows[r].key;
    const bool marked = w.found && key != "distance" && key != "5x10s";
    // -1 marks a row with no bar. SelectMarkers then matches no bar for it.
    markerOfRow_.push_back(marked ? static_cast<int>(markers.size()) : -1);
    if (marked) markers.push_back({w.startMs, w.endMs, w.speed, colour});
  }
  speedPlot->SetMarkers(markers);
  resultTable->resizeColumnsToContents();
}

void SpeedsWindow::CopyResults() {
  QApplication::clipboard()->setText(
      QString::fromStdString(analysis::SessionsTable(choice_.File(), '\t')));
}

void SpeedsWindow::SaveResultsCsv() {
  QString path;
  // A hook, when set, replaces the dialog. An empty path from either means cancel.
  if (saveDialogHook) {
    path = saveDialogHook();
  } else {
    path = QFileDialog::getSaveFileName(this, "Save CSV", ProposedCsvPath(), "CSV files (*.csv)");
  }
  if (path.isEmpty()) return;
  // A name without a suffix gets ".csv" added.
  if (QFileInfo(path).suffix().isEmpty()) path += ".csv";
  std::string why;
  if (!WriteFileSafely(path.toStdString(), analysis::SessionsTable(choice_.File(), ','), &why)) {
    Tell("The results were not saved: " + QString::fromStdString(why) +
         ". Choose a folder you can write to and save again.");
  }
}

void SpeedsWindow::Tell(const QString& text) {
  if (messageBoxHook) {
    messageBoxHook(text);
  } else {
    QMessageBox::warning(this, "Speeds", text);
  }
}

void SpeedsWindow::SelectResult(int row) {
  const std::vector<analysis::NamedResult>& rows = choice_.Rows();
  const analysis::SpeedResults& results = choice_.Shown().results;
  if (row < 0 || row >= static_cast<int>(rows.size())) return;
  // Setting the current cell fires currentCellChanged again. On that call the row already matches,
  // so it is not set again.
  if (resultTable->currentRow() != row) resultTable->setCurrentCell(row, 0);
  const analysis::WindowResult& w = *rows[static_cast<size_t>(row)].result;
  std::vector<int> markers = {markerOfRow_[static_cast<size_t>(row)]};
  // The 5 x 10 s row has no bar of its own. Its five runs must take the next kFiveRunCount rows,
  // and their bars are selected instead.
  if (rows[static_cast<size_t>(row)].result == &results.fiveBy10s) {
    // Its five runs follow it in the table.
    markers = {markerOfRow_[static_cast<size_t>(row) + 1]};
    for (size_t run = 2; run <= analysis::kFiveRunCount; ++run) {
      markers.push_back(markerOfRow_[static_cast<size_t>(row) + run]);
    }
  }
  speedPlot->SelectMarkers(markers);
  if (!w.found) {
    trackView->Highlight({});
    return;
  }
  // A quarter of the result's length is added on each side. Example: a 2-s result gives 0.5 s each
  // side, 3 s in all, which ShowSpan widens to its 4-s minimum.
  const auto margin = static_cast<int64_t>(static_cast<double>(w.endMs - w.startMs) * kZoomMargin);
  speedPlot->ShowSpan(w.startMs - margin, w.endMs + margin);
  SpeedTrackView::Stretches stretches;
  if (rows[static_cast<size_t>(row)].result == &results.fiveBy10s) {
    // The track shows each of the five runs by its first and last sample.
    for (const analysis::WindowResult& run : results.fiveRuns) {
      stretches.push_back({run.first, run.last});
    }
  } else {
    stretches.push_back({w.first, w.last});
  }
  trackView->Highlight(std::move(stretches));
}

void TForm1::ConnectSpeedsButton() {
  connect(Button_Speeds, &QPushButton::clicked, this, &TForm1::Button_SpeedsClick);
}

// "Speeds": the results of the log named in the file box, in a window of
// their own; the page's other controls are left as they are.
void TForm1::Button_SpeedsClick() {
  const QString path = Edit_Filename->text();
  if (path.isEmpty()) {
    ShowMessage("Choose an SBP file first.");
    return;
  }
  std::optional<std::vector<SbpRecord>> records =
      analysis::ReadLogRecords(*this, path.toStdString());
  // A failed read returns without a window.
  if (!records) return;
  // The busy cursor covers building the window, which is handed every record of the log.
  SetBusyCursor(true);
  auto* window = new SpeedsWindow(std::move(*records), path, this);
  SetBusyCursor(false);
  window->show();
}

}  // namespace zq37
