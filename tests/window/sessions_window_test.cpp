// The sessions window on a library of the test's own: every session in the
// table, the personal bests marked, the chart, a note written back to the
// library, and a double click that opens the Speeds window on one session.
#include "app/sessions_window.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "analysis/speed_results.h"
#include "app/session_chart.h"
#include "app/speed_plot.h"
#include "app/speeds_window.h"
#include "app/zqtest_main.h"
#include "library/library_add.h"
#include "library/library_open.h"
#include "library/library_queries.h"
#include "library/utc_text.h"
#include "tests/analysis/synthetic_session.h"
#include "tests/support/window_on_watch.h"

using namespace zq37;

namespace {

std::string WriteLog(const QTemporaryDir& dir, const QString& name, const test::SyntheticSession& s) {
  const std::vector<uint8_t> bytes = s.Bytes();
  QFile file(dir.filePath(name));
  if (!file.open(QIODevice::WriteOnly)) qFatal("cannot write %s", qPrintable(name));
  file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
  return dir.filePath(name).toStdString();
}

std::vector<library::SessionRow> Sessions(const std::string& path) {
  library::OpenedLibrary opened = library::OpenLibrary(path, library::NowMs());
  std::vector<library::SessionRow> rows;
  if (!opened.ok || !library::ListSessions(opened.db, {}, rows)) qFatal("library unreadable");
  return rows;
}

// The table row whose session starts at startMs.
int RowStarting(const SessionsWindow& window, int64_t startMs) {
  const QString start = QString::fromStdString(library::FormatUtcSeconds(startMs));
  for (int row = 0; row < window.table->rowCount(); ++row) {
    if (window.table->item(row, SessionsWindow::kStartColumn)->text() == start) return row;
  }
  return -1;
}

}  // namespace

class SessionsWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void sessionsBestsNotesAndTheSpeedsOfOne() {
    test::WindowOnWatch w;
    // Two days in one log (two sessions), a third day in another.
    test::SyntheticSession twoDays(5, 20);
    twoDays.Sail(300, 20, 0).Hole(26 * 3600).Sail(300, 30, 90);
    test::SyntheticSession thirdDay(5, 25, 45, 4.1, 3 * 86400);
    thirdDay.Sail(300, 25, 45);
    {
      library::OpenedLibrary opened = library::OpenLibrary(w.LibraryPath(), library::NowMs());
      QVERIFY(opened.ok);
      for (const std::string& path : {WriteLog(w.dir, "two-days.sbp", twoDays),
                                      WriteLog(w.dir, "third-day.sbp", thirdDay)}) {
        QCOMPARE(library::AddLogFile(opened.db, path, nullptr, library::NowMs()).outcome,
                 library::AddOutcome::kAdded);
      }
    }
    const std::vector<library::SessionRow> sessions = Sessions(w.LibraryPath());
    QCOMPARE(sessions.size(), size_t{3});
    const library::SessionRow& fastest = sessions[1];  // newest first: the 30 kn day
    QVERIFY(fastest.results.at("2s").speed > sessions[0].results.at("2s").speed);

    w.form.Button_Sessions->click();
    QVERIFY(w.form.sessionsWindow);
    SessionsWindow& window = *w.form.sessionsWindow;
    QCOMPARE(window.table->rowCount(), 3);
    QCOMPARE(window.chart->PointsShown(), 3);
    // Newest first; the 2 s best is the 30 kn session's, and only it is bold.
    QCOMPARE(window.table->item(0, SessionsWindow::kStartColumn)->text(),
             QString::fromStdString(library::FormatUtcSeconds(sessions[0].startMs)));
    const int fastRow = RowStarting(window, fastest.startMs);
    const int twoSeconds = SessionsWindow::kFirstResultColumn;  // "2 s" comes first
    for (int row = 0; row < 3; ++row) {
      QCOMPARE(window.table->item(row, twoSeconds)->font().bold(), row == fastRow);
    }
    QCOMPARE(window.table->item(fastRow, twoSeconds)->text(),
             QString::number(analysis::ToKnots(fastest.results.at("2s").speed), 'f', 3));
    // Sorting by the 2 s column puts the fastest session at the top.
    window.table->sortByColumn(twoSeconds, Qt::DescendingOrder);
    QCOMPARE(window.table->item(0, twoSeconds)->font().bold(), true);

    // A note typed in the table lands in the library.
    const int row = RowStarting(window, fastest.startMs);
    window.table->item(row, SessionsWindow::kNoteColumn)->setText("Leucate");
    bool noted = false;
    for (const library::SessionRow& s : Sessions(w.LibraryPath())) {
      noted |= s.id == fastest.id && s.note == "Leucate";
    }
    QVERIFY(noted);

    // The Speeds window shows that session alone, not the whole log.
    window.OpenSession(row);
    QVERIFY(window.speedsWindow);
    window.speedsWindow->speedPlot->ShowAll();
    QVERIFY(window.speedsWindow->speedPlot->VisibleFromMs() >= fastest.startMs);
    QVERIFY(window.speedsWindow->windowTitle().contains("two-days.sbp"));

    // A log file that went away is said, and nothing opens.
    QVERIFY(QFile::remove(w.dir.filePath("third-day.sbp")));
    QStringList told;
    window.messageBoxHook = [&told](const QString& text) { told << text; };
    window.speedsWindow = nullptr;
    window.OpenSession(RowStarting(window, sessions[0].startMs));
    QCOMPARE(told.size(), 1);
    QVERIFY(told[0].contains("third-day.sbp cannot be read"));
    QVERIFY(!window.speedsWindow);
  }

  void theWindowManagesTheLibrary() {
    test::WindowOnWatch w;
    QStringList told;
    QStringList asked;
    w.form.messageBoxHook = [&told](const QString& text) { told << text; };
    w.form.yesNoHook = [&asked](const QString& q) {
      asked << q;
      return true;
    };
    QStringList opened;
    w.form.openHook = [&opened](const QString& target) { opened << target; };
    w.form.Button_Sessions->click();
    QVERIFY(w.form.sessionsWindow);
    SessionsWindow& window = *w.form.sessionsWindow;
    QCOMPARE(window.table->rowCount(), 0);
    QVERIFY(window.summary->text().contains("empty"));
    QVERIFY(window.summary->text().contains("Add folder"));

    // A folder added from the window: two years of logs.
    QDir(w.dir.path()).mkpath("logs");
    test::SyntheticSession a(1, 20);
    a.Sail(600, 20, 0);
    test::SyntheticSession b(1, 24, 0, 4.1, 400 * 86400);  // the next year
    b.Sail(600, 24, 0);
    WriteLog(w.dir, "logs/a.sbp", a);
    const std::string bFile = WriteLog(w.dir, "logs/b.sbp", b);
    window.AddFolder(w.dir.filePath("logs"));
    QCOMPARE(window.table->rowCount(), 2);
    QVERIFY(told.last().startsWith("Added 2 logs (2 sessions)"));

    // Another program adds a log; Refresh shows it.
    test::SyntheticSession c(1, 22, 0, 4.1, 10 * 86400);
    c.Sail(600, 22, 0);
    {
      library::OpenedLibrary other = library::OpenLibrary(w.LibraryPath(), library::NowMs());
      QVERIFY(other.ok);
      library::AddLogFile(other.db, WriteLog(w.dir, "c.sbp", c), nullptr, library::NowMs());
    }
    window.refresh->click();
    QCOMPARE(window.table->rowCount(), 3);

    // km/h keeps the user's sort.
    const int twoSeconds = SessionsWindow::kFirstResultColumn;
    window.table->sortByColumn(twoSeconds, Qt::AscendingOrder);
    window.kmh->setChecked(true);
    QCOMPARE(window.table->horizontalHeader()->sortIndicatorSection(), twoSeconds);
    QCOMPARE(window.table->horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
    QVERIFY(window.table->item(0, twoSeconds)->text().toDouble() <
            window.table->item(2, twoSeconds)->text().toDouble());

    // A year at a time.
    window.year->setCurrentIndex(window.year->findText("2024"));
    QCOMPARE(window.table->rowCount(), 2);
    window.year->setCurrentIndex(0);
    QCOMPARE(window.table->rowCount(), 3);

    // The CSV of what is shown.
    window.saveDialogHook = [&] { return w.dir.filePath("sessions.csv"); };
    window.exportCsv->click();
    QFile csv(w.dir.filePath("sessions.csv"));
    QVERIFY(csv.open(QIODevice::ReadOnly));
    QCOMPARE(csv.readAll().count('\n'), 4);

    // The selected session's folder; then forgetting it.
    const int row = RowStarting(window, test::SyntheticSession::kStartMs + 10 * 86400000LL);
    window.table->setCurrentCell(row, SessionsWindow::kStartColumn);
    QCOMPARE(window.chart->SelectedStart().value_or(0),
             test::SyntheticSession::kStartMs + 10 * 86400000LL);
    window.chart->ClickPoint(a.kStartMs);
    QCOMPARE(window.table->currentRow(), RowStarting(window, a.kStartMs));
    window.table->setCurrentCell(row, SessionsWindow::kStartColumn);
    window.openFolder->click();
    QCOMPARE(opened, QStringList{w.dir.path()});
    window.forget->click();
    QCOMPARE(window.table->rowCount(), 2);
    QCOMPARE(Sessions(w.LibraryPath()).size(), size_t{2});

    // A note with a line break shows as one.
    const library::SessionRow first = Sessions(w.LibraryPath()).back();
    {
      library::OpenedLibrary other = library::OpenLibrary(w.LibraryPath(), library::NowMs());
      int changed = 0;
      QVERIFY(library::SetSessionNote(other.db, first.id, "Leucate\nwindy", changed));
    }
    window.Reload();
    QCOMPARE(window.table->item(RowStarting(window, first.startMs), SessionsWindow::kNoteColumn)
                 ->text(),
             QString("Leucate\nwindy"));

    // A file that grew since it was added is marked, and opening it offers
    // to add it again instead of showing other figures than the row's.
    b.Sail(300, 30, 0);
    WriteLog(w.dir, "logs/b.sbp", b);
    window.Reload();
    const int grown = RowStarting(window, b.kStartMs + 400 * 86400000LL);
    const int fileColumn = window.table->columnCount() - 1;
    QVERIFY(window.table->item(grown, fileColumn)->text().startsWith("(changed)"));
    asked.clear();
    window.speedsWindow = nullptr;
    window.OpenSession(grown);
    QVERIFY(!window.speedsWindow);
    QCOMPARE(asked.size(), 1);
    QVERIFY(asked[0].contains("has changed since it was added"));
    const int again = RowStarting(window, b.kStartMs + 400 * 86400000LL);
    QVERIFY(window.table->item(again, window.table->columnCount() - 1)->text() ==
            QString::fromStdString(bFile));
    window.OpenSession(again);
    QVERIFY(window.speedsWindow);

    // A missing file is marked.
    QVERIFY(QFile::remove(w.dir.filePath("logs/a.sbp")));
    window.Reload();
    QVERIFY(window.table->item(RowStarting(window, a.kStartMs), window.table->columnCount() - 1)
                ->text()
                .startsWith("(missing)"));
  }

  // A stretch left out in the Speeds window of a session is kept with the
  // session: the library's results and the table follow it, a Speeds window
  // opened on the session again shows it, and the log file stays as it was.
  void aStretchLeftOutInTheSpeedsOfASessionIsKeptInTheLibrary() {
    test::WindowOnWatch w;
    test::SyntheticSession s(1);
    s.Sail(300, 20, 0).Sail(30, 3, 0).Hole(20).Sail(5, 55, 0).Sail(200, 62, 0);
    const std::string log = WriteLog(w.dir, "drive.sbp", s);
    QFile file(QString::fromStdString(log));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray logged = file.readAll();
    file.close();
    {
      library::OpenedLibrary opened = library::OpenLibrary(w.LibraryPath(), library::NowMs());
      QVERIFY(opened.ok);
      library::AddLogFile(opened.db, log, nullptr, library::NowMs());
    }
    w.form.Button_Sessions->click();
    SessionsWindow& window = *w.form.sessionsWindow;
    const int twoSeconds = SessionsWindow::kFirstResultColumn;
    QVERIFY(window.table->item(0, twoSeconds)->text().startsWith("62.0"));

    window.OpenSession(0);
    QVERIFY(window.speedsWindow);
    const int64_t start = test::SyntheticSession::kStartMs;
    window.speedsWindow->ChooseStretch(start + 350000, start + 600000);
    window.speedsWindow->LeaveOutChosen();
    QCOMPARE(window.speedsWindow->leftOutList->count(), 1);
    const std::vector<library::SessionRow> rows = Sessions(w.LibraryPath());
    QCOMPARE(rows.size(), size_t{1});
    QCOMPARE(rows[0].results.at("2s").speed, window.speedsWindow->Speeds().best.best2s.speed);
    QVERIFY(analysis::ToKnots(rows[0].results.at("2s").speed) < 20.1);
    QVERIFY(window.table->item(0, twoSeconds)->text().startsWith("20.0"));

    window.speedsWindow->close();
    window.speedsWindow = nullptr;
    window.OpenSession(0);
    QVERIFY(window.speedsWindow);
    QCOMPARE(window.speedsWindow->LeftOutStretches(),
             std::vector<analysis::LeftOut>({{start + 350000, start + 600000}}));
    QVERIFY(
        window.speedsWindow->leftOutList->item(0)->text().startsWith("Left out by you: 12:05:50"));
    window.speedsWindow->PutBack(0);
    QVERIFY(window.table->item(0, twoSeconds)->text().startsWith("62.0"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), logged);
  }
};

QTEST_MAIN(SessionsWindowTest)
#include "sessions_window_test.moc"
