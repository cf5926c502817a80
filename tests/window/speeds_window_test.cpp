// "Speeds" on the "Log Data" page: the window it opens on a log with known
// results, how choosing a result, the wheel and dragging move the plot, and
// the boxes when there is no log to analyse.
#include "app/speeds_window.h"

#include <QClipboard>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QWheelEvent>

#include "analysis/utc_millis.h"
#include "app/speed_plot.h"
#include "app/speed_track_view.h"
#include "app/zqtest_main.h"
#include "device/settings_store.h"
#include "tests/analysis/synthetic_session.h"
#include "tests/support/window_on_watch.h"

using namespace zq37;

namespace {

struct Window {
  Window() : settings(dir.filePath("zq37link.ini").toStdString()), form(settings) {
    form.messageBoxHook = [this](const QString& text) { boxes << text; };
    form.SetPortScanner([] { return std::optional<std::vector<std::string>>({}); });
    form.show();
  }
  QString Write(const test::SyntheticSession& session) {
    const QString path = dir.filePath("session.sbp");
    QFile file(path);
    const std::vector<uint8_t> bytes = session.Bytes();
    file.open(QIODevice::WriteOnly);
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    return path;
  }
  // Found by name: the window class has no meta-object of its own.
  SpeedsWindow* Speeds() const {
    return static_cast<SpeedsWindow*>(form.findChild<QWidget*>("SpeedsWindow"));
  }

  QTemporaryDir dir;
  SettingsStore settings;
  TForm1 form;
  QStringList boxes;
};

}  // namespace

class SpeedsWindowTest : public QObject {
  Q_OBJECT

 private slots:
  void showsTheResultsAndZoomsToTheChosenOne() {
    Window w;
    test::SyntheticSession session(1);
    session.Sail(600, 20, 0).Sail(2, 30, 0).Sail(600, 20, 0).Spike(200).Sail(60, 20, 0);
    w.form.Edit_Filename->setText(w.Write(session));
    w.form.Button_Speeds->click();
    SpeedsWindow* speeds = w.Speeds();
    QVERIFY(speeds != nullptr);
    QVERIFY(speeds->isVisible());
    QVERIFY(speeds->isWindow());
    QVERIFY(w.boxes.isEmpty());

    QTableWidget* table = speeds->resultTable;
    QCOMPARE(table->rowCount(), 13);
    QCOMPARE(table->item(0, 0)->text(), QString("2 s"));
    QCOMPARE(table->item(0, 1)->text(), QString("29.994"));
    QCOMPARE(table->item(0, 3)->text(), QString("2024-06-01T12:10:00.000Z"));
    QCOMPARE(table->item(2, 1)->text(), QString("-"));  // 5 x 10 s: one run only
    QVERIFY(speeds->summary->text().contains("1 spike."));

    // The results leave the window in the command's CSV columns: tab-separated
    // on the clipboard, comma-separated in a file.
    speeds->copyButton->click();
    const QString copied = QApplication::clipboard()->text();
    const QStringList lines = copied.split('\n');
    QCOMPARE(lines[0], QString("session\tresult\tknots\tkmh\tstart_utc\tend_utc\tdistance_m\t"
                               "from_session"));
    QVERIFY(lines[1].startsWith("1\t2s\t29.994\t"));
    QCOMPARE(lines[3], QString("1\t5x10s\t\t\t\t\t\t"));
    QVERIFY(lines[14].startsWith("best\t2s\t29.994\t"));
    QStringList saveBoxes;
    speeds->messageBoxHook = [&](const QString& text) { saveBoxes << text; };
    const QString csvPath = w.dir.filePath("speeds.csv");
    speeds->saveDialogHook = [&] { return csvPath; };
    speeds->saveButton->click();
    QFile csv(csvPath);
    QVERIFY(csv.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(csv.readAll()), QString(copied).replace('\t', ','));
    speeds->saveDialogHook = [&] { return w.dir.filePath("no/such/folder/speeds.csv"); };
    speeds->saveButton->click();
    QCOMPARE(saveBoxes.size(), 1);
    QVERIFY(saveBoxes[0].startsWith("The results were not saved: "));
    QVERIFY(!speeds->noFixes->isVisible());
    // One session: nothing to choose, nothing left out.
    QVERIFY(!speeds->sessionChooser->isVisible());
    QVERIFY(!speeds->leftOutList->isVisible());

    SpeedPlot* plot = speeds->speedPlot;
    const int64_t start = test::SyntheticSession::kStartMs;
    QCOMPARE(plot->VisibleFromMs(), start);
    QVERIFY(plot->PointsDrawn() <= 2 * plot->width() + 4);

    speeds->SelectResult(0);
    QVERIFY(plot->VisibleFromMs() <= start + 600000);
    QVERIFY(plot->VisibleToMs() >= start + 602000);
    QVERIFY(plot->VisibleToMs() - plot->VisibleFromMs() < 10000);

    // Out with the wheel, then dragged to the right: earlier times come in.
    speeds->resize(1000, 720);
    QTest::qWait(10);
    const QPointF middle(plot->width() / 2.0, plot->height() / 2.0);
    QWheelEvent out(middle, plot->mapToGlobal(middle), {}, {0, -120 * 5}, Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(plot->viewport(), &out);
    const int64_t span = plot->VisibleToMs() - plot->VisibleFromMs();
    QVERIFY(span > 10000);
    const int64_t from = plot->VisibleFromMs();
    QTest::mousePress(plot->viewport(), Qt::LeftButton, {}, middle.toPoint());
    QTest::mouseMove(plot->viewport(), middle.toPoint() + QPoint(100, 0));
    QTest::mouseRelease(plot->viewport(), Qt::LeftButton, {}, middle.toPoint() + QPoint(100, 0));
    QVERIFY(plot->VisibleFromMs() < from);
    QCOMPARE(plot->VisibleToMs() - plot->VisibleFromMs(), span);

    // Resizable, and closing it leaves the main window alone.
    speeds->resize(600, 400);
    QCOMPARE(speeds->size(), QSize(600, 400));
    speeds->close();
    QTest::qWait(10);
    QVERIFY(w.Speeds() == nullptr);
    QVERIFY(w.form.isVisible());
  }

  // On a screen smaller than the window's usual size (the test platform's is
  // 800 x 600) it fits the free area, frame and all; Esc closes it; "Save
  // CSV…" proposes a name beside the log and gives a bare name ".csv".
  void fitsTheScreenClosesWithEscAndSavesTheCsvBesideTheLog() {
    Window w;
    test::SyntheticSession session(1);
    w.form.Edit_Filename->setText(w.Write(session));
    w.form.Button_Speeds->click();
    SpeedsWindow* speeds = w.Speeds();
    QVERIFY(speeds != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(speeds));
    const QRect free = speeds->screen()->availableGeometry();
    QVERIFY2(free.contains(speeds->frameGeometry()),
             qPrintable(QString("%1,%2 %3x%4 on %5x%6")
                            .arg(speeds->frameGeometry().x())
                            .arg(speeds->frameGeometry().y())
                            .arg(speeds->frameGeometry().width())
                            .arg(speeds->frameGeometry().height())
                            .arg(free.width())
                            .arg(free.height())));

    QCOMPARE(speeds->ProposedCsvPath(), w.dir.filePath("session_speeds.csv"));
    speeds->saveDialogHook = [&] { return w.dir.filePath("results"); };
    speeds->saveButton->click();
    QVERIFY(QFile::exists(w.dir.filePath("results.csv")));
    QVERIFY(!QFile::exists(w.dir.filePath("results")));
    speeds->saveDialogHook = [&] { return w.dir.filePath("results.txt"); };
    speeds->saveButton->click();
    QVERIFY(QFile::exists(w.dir.filePath("results.txt")));

    QApplication::setActiveWindow(speeds);
    QVERIFY(QTest::qWaitForWindowActive(speeds));
    QTest::keyClick(speeds, Qt::Key_Escape);
    QTRY_VERIFY(w.Speeds() == nullptr);
    QVERIFY(w.form.isVisible());
  }

  // A morning and an afternoon in one log, the drive home after the
  // afternoon still logged: the chooser shows each session or the best of
  // each; a Shift+drag across the drive and "Leave out" compute every result
  // again without it, as if the log did not hold it; "Put back" undoes it.
  // On the simulated watch's virtual clock, as the window runs in the tests.
  void choosesASessionAndLeavesTheDriveHomeOut() {
    test::WindowOnWatch w;
    test::SyntheticSession morning(1);
    morning.Sail(300, 20, 0).Sail(2, 30, 0).Sail(300, 20, 0);
    test::SyntheticSession afternoon(1, 22, 90, 4.1, 3 * 3600);
    for (int leg = 0; leg < 5; ++leg) afternoon.Sail(120, 22 + leg % 3, leg % 2 ? 290 : 70);
    afternoon.Sail(30, 3, 70).Hole(20).Sail(5, 55, 0).Sail(200, 62, 0);
    std::vector<uint8_t> bytes = morning.Bytes();
    const std::vector<uint8_t> later = afternoon.Bytes();
    bytes.insert(bytes.end(), later.begin(), later.end());
    const QString path = w.dir.filePath("two-sessions.sbp");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<qint64>(bytes.size()));
    file.close();
    w.form.Edit_Filename->setText(path);
    w.form.Button_Speeds->click();
    auto* speeds = static_cast<SpeedsWindow*>(w.form.findChild<QWidget*>("SpeedsWindow"));
    QVERIFY(speeds != nullptr);
    speeds->resize(1000, 760);
    speeds->show();
    QVERIFY(QTest::qWaitForWindowExposed(speeds));

    // All sessions first: each best names its session.
    QComboBox* chooser = speeds->sessionChooser;
    QVERIFY(chooser->isVisible());
    QCOMPARE(chooser->count(), 3);
    QCOMPARE(chooser->itemText(0), QString("All sessions: best of each result"));
    QVERIFY(chooser->itemText(1).startsWith("Session 1: 2024-06-01 12:00:00 UTC, 0:10:02, "));
    QVERIFY(chooser->itemText(2).startsWith("Session 2: 2024-06-01 15:00:00 UTC, 0:14:15, "));
    QTableWidget* table = speeds->resultTable;
    QCOMPARE(table->horizontalHeaderItem(6)->text(), QString("Session"));
    QCOMPARE(table->item(0, 6)->text(), QString("2"));  // the drive's 2 s
    QVERIFY(table->item(0, 1)->text().startsWith("62.0"));

    // The morning alone: its own results, its own stretch of time.
    chooser->setCurrentIndex(1);
    QCOMPARE(speeds->ChosenSession(), 0);
    QCOMPARE(table->columnCount(), 6);
    QCOMPARE(table->item(0, 1)->text(), QString("29.994"));
    const int64_t start = test::SyntheticSession::kStartMs;
    QCOMPARE(speeds->speedPlot->VisibleFromMs(), start);
    QCOMPARE(speeds->speedPlot->VisibleToMs(), start + 602000);

    // The afternoon; the drive chosen with Shift held, from the stop to the end.
    chooser->setCurrentIndex(2);
    SpeedPlot* plot = speeds->speedPlot;
    QCOMPARE(plot->VisibleFromMs(), start + 3 * 3600000);
    QVERIFY(!speeds->leaveOutButton->isEnabled());
    const QPoint stop = plot->PositionOf(start + 3 * 3600000 + 625000);
    const QPoint end = plot->PositionOf(plot->VisibleToMs()) + QPoint(20, 0);
    QTest::mousePress(plot->viewport(), Qt::LeftButton, Qt::ShiftModifier, stop);
    QTest::mouseMove(plot->viewport(), end);
    QTest::mouseRelease(plot->viewport(), Qt::LeftButton, Qt::ShiftModifier, end);
    QVERIFY(speeds->leaveOutButton->isEnabled());
    QVERIFY(speeds->chosenStretch->text().startsWith("Chosen: 15:10:"));
    speeds->leaveOutButton->click();

    QCOMPARE(speeds->LeftOutStretches().size(), size_t{1});
    const analysis::LeftOut drive = speeds->LeftOutStretches()[0];
    QVERIFY(drive.fromMs > start + 3 * 3600000 + 610000);  // after the sailing
    QVERIFY(drive.fromMs < start + 3 * 3600000 + 650000);  // before the road
    QCOMPARE(drive.toMs, start + 3 * 3600000 + 855000);    // the log's last fix
    // Every result as if the log did not hold the drive's records.
    const std::vector<SbpRecord> records = afternoon.Records();
    std::vector<SbpRecord> kept;
    for (const SbpRecord& r : records) {
      const int64_t t = *analysis::FixTimeMillis(r.utc, r.msec);
      if (t < drive.fromMs || t > drive.toMs) kept.push_back(r);
    }
    const analysis::SpeedResults without =
        analysis::AnalyseSpeeds(kept.data(), kept.size()).results;
    const analysis::SpeedResults& shown = speeds->Speeds().sessions[1].analysis.results;
    QCOMPARE(shown.best2s.speed, without.best2s.speed);
    QCOMPARE(shown.best500m.speed, without.best500m.speed);
    QCOMPARE(shown.distance.distance, without.distance.distance);
    QCOMPARE(table->item(0, 1)->text(),
             QString::number(analysis::ToKnots(without.best2s.speed), 'f', 3));
    QCOMPARE(speeds->ChosenSession(), 1);
    QVERIFY(speeds->leftOutList->isVisible());
    QCOMPARE(speeds->leftOutList->count(), 1);
    QVERIFY(speeds->leftOutList->item(0)->text().startsWith("Left out by you: 15:10:"));
    QVERIFY(speeds->leftOutList->item(0)->text().endsWith("\u201315:14:15, 6.5 km"));
    QVERIFY(speeds->summary->text().contains("left out by you"));
    // The afternoon's distance is what was sailed, without the road.
    QVERIFY2(chooser->itemText(2).endsWith(", 7.1 km"), qPrintable(chooser->itemText(2)));
    // The best of each over both sessions: the morning's 2 s now.
    chooser->setCurrentIndex(0);
    QCOMPARE(table->item(0, 6)->text(), QString("1"));
    QCOMPARE(table->item(0, 1)->text(), QString("29.994"));
    // The CSV lists what was left out.
    speeds->copyButton->click();
    QVERIFY(QApplication::clipboard()->text().contains("\n2\tleft_out\t\t\t2024-06-01T15:10:"));
    if (const QByteArray shot = qgetenv("ZQ37_SPEEDS_SCREENSHOT"); !shot.isEmpty()) {
      chooser->setCurrentIndex(2);
      speeds->SelectResult(0);
      speeds->speedPlot->ShowAll();
      QTest::qWait(200);
      QVERIFY(speeds->grab().save(QString::fromLocal8Bit(shot)));
      chooser->setCurrentIndex(0);
    }

    // Put back: the drive counts again.
    speeds->leftOutList->setCurrentRow(0);
    QVERIFY(speeds->putBackButton->isEnabled());
    speeds->putBackButton->click();
    QVERIFY(speeds->LeftOutStretches().empty());
    QVERIFY(!speeds->leftOutList->isVisible());
    QCOMPARE(table->item(0, 6)->text(), QString("2"));
    QVERIFY(table->item(0, 1)->text().startsWith("62.0"));
  }

  void aLogWithoutUsableFixesSaysSoInPlaceOfThePlot() {
    Window w;
    const QString path = w.dir.filePath("no-fixes.sbp");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(10 * 32, '\0'));  // ten records without a date
    file.close();
    w.form.Edit_Filename->setText(path);
    w.form.Button_Speeds->click();
    SpeedsWindow* speeds = w.Speeds();
    QVERIFY(speeds != nullptr);
    QVERIFY(speeds->noFixes->isVisible());
    QCOMPARE(speeds->noFixes->text(), QString("No usable fixes in this log"));
    QVERIFY(!speeds->speedPlot->isVisible());
  }

  void saysWhyThereIsNothingToShow() {
    Window w;
    w.form.Edit_Filename->setText("");
    w.form.Button_Speeds->click();
    w.form.Edit_Filename->setText(w.dir.filePath("missing.sbp"));
    w.form.Button_Speeds->click();
    QCOMPARE(w.boxes, QStringList({"Choose an SBP file first.", "Load SBP failed!"}));
    QVERIFY(w.form.Memo_MP->toPlainText().contains("missing.sbp"));
    QVERIFY(w.Speeds() == nullptr);
  }
};

QTEST_MAIN(SpeedsWindowTest)
#include "speeds_window_test.moc"
