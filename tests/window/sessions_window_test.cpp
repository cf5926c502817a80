// The sessions window on a library of the test's own: every session in the
// table, the personal bests marked, the chart, a note written back to the
// library, and a double click that opens the Speeds window on one session.
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

#include "analysis/speed_results.h"
#include "app/session_chart.h"
#include "app/sessions_window.h"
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
};

QTEST_MAIN(SessionsWindowTest)
#include "sessions_window_test.moc"
