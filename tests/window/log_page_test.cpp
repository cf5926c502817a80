// The "Log Data" page on the simulated watch and the virtual clock: a
// download fills the file, the table and the boxes; the guard keeps every
// other operation out while it runs; "Log Clear" asks first.
#include <QCheckBox>
#include <QColor>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "app/zqtest_main.h"
#include "device/connection.h"
#include "device/device_settings.h"
#include "device/settings_store.h"
#include "link/com_port.h"
#include "link/frame_parser.h"
#include "link/message_ids.h"
#include "library/clear_check.h"
#include "link/platform.h"
#include "logdata/log_area.h"
#include "logdata/point_table.h"
#include "sim/simulated_channel.h"
#include "sim/watch_model.h"
#include "tests/support/window_on_watch.h"

using namespace zq37;

namespace {

// Pixels of a control's picture that are clearly green: text in the colour
// of a usable Connect button. A greyed-out caption has none.
int GreenPixels(QWidget* w) {
  const QImage picture = w->grab().toImage();
  int n = 0;
  for (int y = 0; y < picture.height(); ++y) {
    for (int x = 0; x < picture.width(); ++x) {
      const QColor c = picture.pixelColor(x, y);
      n += c.green() > c.red() + 50 && c.green() > c.blue() + 50;
    }
  }
  return n;
}

// A window connected to a fresh simulated watch, its log file named in its own folder.
struct ConnectedWindow : test::WindowOnWatch {
  explicit ConnectedWindow(sim::WatchConfig config = {}) : WindowOnWatch(std::move(config)) {
    Connect();
    form.Edit_Filename->setText(dir.filePath("log.sbp"));
  }
};

}  // namespace

class LogPageTest : public QObject {
  Q_OBJECT

 private slots:
  void downloadFillsTheFileTheTableAndTheBoxes() {
    ConnectedWindow w;
    w.form.Label_convert_statistic->setText("[Total:9,No Fix:0,Bad:0]");
    QSignalSpy rowsShown(w.form.pointTableModel, &QAbstractItemModel::dataChanged);
    // The table grows while the download runs: look at it between blocks.
    int rowsSeenMidway = 0;
    QTimer midway;
    QObject::connect(&midway, &QTimer::timeout, [&] {
      if (rowsShown.count() == 2) rowsSeenMidway = static_cast<int>(pointTable.PointRowCounter());
    });
    midway.start(0);
    w.form.Button_downloadlog->click();
    midway.stop();

    QVERIFY(w.boxes.isEmpty());
    QVERIFY(w.MemoLines().contains("Start downloading(39488 bytes)..."));
    QVERIFY(w.MemoLines().contains("===Summary==="));
    QFile file(w.dir.filePath("log.sbp"));
    QCOMPARE(file.size(), qint64{64 + 39488});
    // Five blocks, each shown as it came.
    QCOMPARE(rowsShown.count(), 5);
    QCOMPARE(rowsSeenMidway, 512);
    QCOMPARE(w.form.pointTableModel->rowCount(), 1234);
    QCOMPARE(w.form.Edit_StringGrid->text(), w.dir.filePath("log.sbp"));
    QCOMPARE(w.form.Label_convert_statistic->text(), QString());
    QVERIFY(w.form.Memo1->toPlainText().contains("===Summary===\n39KB,"));
    QCOMPARE(w.form.CGauge_uart->value(), w.form.CGauge_uart->maximum());
    QCOMPARE(w.form.GaugeTag(), 1);
    QCOMPARE(connection.logPointCount, 1234u);
  }

  void autoClearShowsTheEmptyLog() {
    ConnectedWindow w;
    w.form.CheckBox_auto_log_clear_after_download->setChecked(true);
    w.form.CheckBox_sbp_header->setChecked(false);
    w.form.Button_downloadlog->click();
    QCOMPARE(QFile(w.dir.filePath("log.sbp")).size(), qint64{39488});
    QCOMPARE(w.MemoLines().mid(w.MemoLines().size() - 2),
             QStringList({"Log data cleared successfully", "Added to the library: 1 session."}));
    QCOMPARE(w.form.Edit_pointslogged->text(), QString("0(0%)"));
  }

  void nothingElseRunsDuringADownload_andWhatWaitsSaysWhy() {
    ConnectedWindow w;
    w.answerYes = true;
    bool refused = false;
    bool heldBack = false;
    int greenOfDisconnect = -1;
    QString disconnectHint;
    // Between two blocks the user clicks Disconnect, Log Clear and Log_info.
    QTimer::singleShot(0, &w.form, [&] {
      const size_t before = w.watch->Requests().size();
      w.form.BitBtn_connectClick();
      w.form.Button_clearlogClick();
      w.form.Button_Log_infoClick();
      refused = w.watch->Requests().size() == before && w.questions.isEmpty();
      // The other device buttons are held back, their tooltips saying why.
      heldBack = !w.form.Button_clearlog->isEnabled() && !w.form.BitBtn_connect->isEnabled() &&
                 !w.form.Button_TOP10_Read->isEnabled() && !w.form.Load_SBP->isEnabled() &&
                 w.form.Button_clearlog->toolTip() ==
                     "Waits: the log download is running; Cancel (Esc) stops it." &&
                 w.form.Button_Cancel->isVisible() && w.form.Button_Cancel->isEnabled() &&
                 w.form.Label_busy->text() == "Downloading the log...";
      // Disconnect looks as held back as it is.
      greenOfDisconnect = GreenPixels(w.form.BitBtn_connect);
      disconnectHint = w.form.BitBtn_connect->toolTip();
    });
    w.form.Button_downloadlog->click();
    QVERIFY(refused);
    QVERIFY(heldBack);
    QCOMPARE(greenOfDisconnect, 0);
    QCOMPARE(disconnectHint, QString("Waits: the log download is running; Cancel (Esc) stops it."));
    QVERIFY(GreenPixels(w.form.BitBtn_connect) > 0);  // usable again, green again
    QVERIFY(w.MemoLines().contains(
        "Disconnect waits: the log download is running; Cancel (Esc) stops it."));
    QVERIFY(w.MemoLines().contains(
        "Log Clear waits: the log download is running; Cancel (Esc) stops it."));
    QCOMPARE(QFile(w.dir.filePath("log.sbp")).size(), qint64{64 + 39488});
    QVERIFY(w.MemoLines().contains("Saved " + w.dir.filePath("log.sbp") + " (1234 points)"));
    QCOMPARE(w.RequestsWithId(kMsgDeviceInfo), 2);  // the connection's two queries only
    // Everything is as it was once the download has returned.
    QVERIFY(w.form.Button_clearlog->isEnabled());
    QVERIFY(w.form.Button_clearlog->toolTip().isEmpty());
    QVERIFY(w.form.BitBtn_connect->isEnabled());
    QVERIFY(!w.form.Button_Cancel->isVisible());
  }

  // Cancel (here by its key, Esc) once the first block is in: the download
  // stops before asking for the next, keeps the block and says where.
  void cancelStopsAtTheNextBlockAndKeepsWhatArrived() {
    ConnectedWindow w;
    w.form.CheckBox_auto_log_clear_after_download->setChecked(true);
    w.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.form));
    size_t blockRequestsAtCancel = 0;
    QObject::connect(w.form.pointTableModel, &QAbstractItemModel::dataChanged, &w.form, [&] {
      if (blockRequestsAtCancel != 0) return;
      blockRequestsAtCancel = w.RequestsWithId(kMsgReadMemory);
      QTest::keyClick(&w.form, Qt::Key_Escape);
    });
    w.form.Button_downloadlog->click();

    QCOMPARE(blockRequestsAtCancel, size_t{1});
    QCOMPARE(w.RequestsWithId(kMsgReadMemory), 1);  // no block asked for after the Cancel
    QVERIFY(!QFile::exists(w.dir.filePath("log.sbp")));
    QCOMPARE(QFile(w.dir.filePath("log.sbp.partial")).size(), qint64{64 + 8192});
    // No temporary file is left beside it.
    QCOMPARE(QDir(w.dir.path()).entryList({"log.sbp*"}, QDir::AllEntries | QDir::NoDotAndDotDot),
             QStringList({"log.sbp.partial"}));
    const QStringList memo = w.MemoLines();
    QVERIFY(memo.contains("Download cancelled."));
    QVERIFY(memo.contains(w.dir.filePath("log.sbp.partial") +
                          " keeps 8192 log bytes (256 points) after the 64-byte header."));
    QVERIFY(memo.contains("Auto clear skipped: the log is not safely on disk."));
    QVERIFY(w.boxes.isEmpty());  // asked for: no failure box
    QCOMPARE(w.RequestsWithId(kMsgDeviceInfo), 2);
    QVERIFY(!w.form.Button_Cancel->isVisible());
    QVERIFY(w.form.Button_downloadlog->isEnabled());
    // The gauge does not stay part-filled: it says how the download ended.
    QCOMPARE(w.form.CGauge_uart->value(), 0);
    QCOMPARE(w.form.CGauge_uart->text(), QString("Cancelled"));
  }

  // Closing the window mid-download asks. Yes stops the download and closes
  // the window, and the Auto clear that was ticked never runs; No lets the
  // download finish and the window stay.
  void closingMidDownloadAsksAndNeverClearsTheWatch() {
    for (const bool yes : {true, false}) {
      ConnectedWindow w;
      w.form.CheckBox_auto_log_clear_after_download->setChecked(true);
      bool closedOnce = false;
      QObject::connect(w.form.pointTableModel, &QAbstractItemModel::dataChanged, &w.form, [&] {
        if (closedOnce) return;
        closedOnce = true;
        w.answerYes = yes;
        w.form.close();
        w.answerYes = false;
      });
      w.form.Button_downloadlog->click();

      QCOMPARE(w.questions,
               QStringList({"A download is running. Stop it, keep what arrived and close?"}));
      if (yes) {
        QCOMPARE(QFile(w.dir.filePath("log.sbp.partial")).size(), qint64{64 + 8192});
        // The memo goes with the window: a box names the kept file.
        QCOMPARE(w.boxes, QStringList({"The download was stopped. What arrived is kept in " +
                                       w.dir.filePath("log.sbp.partial") + "."}));
        QVERIFY(!QFile::exists(w.dir.filePath("log.sbp")));
        QTRY_VERIFY(!w.form.isVisible());
        QCOMPARE(w.RequestsWithId(kMsgDeviceInfo), 2);  // no erase was asked for
        QCOMPARE(w.RequestsWithId(kMsgEndConnection), 1);
      } else {
        QCOMPARE(QFile(w.dir.filePath("log.sbp")).size(), qint64{64 + 39488});
        QVERIFY(w.MemoLines().contains("Log data cleared successfully"));
        QTest::qWait(10);
        QVERIFY(w.form.isVisible());
      }
    }
  }

  // Log Download needs the watch, as the buttons beside it do: not before a
  // connect, not after a disconnect, and Load SBP does not free it.
  void logDownloadWaitsForAConnection() {
    test::WindowOnWatch w;
    QVERIFY(!w.form.Button_downloadlog->isEnabled());
    w.Connect();
    QVERIFY(w.form.Button_downloadlog->isEnabled());
    w.Connect();  // Disconnect
    QCOMPARE(connection.linkConnected, 0);
    QVERIFY(!w.form.Button_downloadlog->isEnabled());
    w.form.fileDialogHook = [] { return QString(); };
    w.form.Load_SBP->click();
    QVERIFY(!w.form.Button_downloadlog->isEnabled());
    QVERIFY(w.boxes.isEmpty());
  }

  // A file the folder cannot take is said before the watch is asked
  // anything, with no "Downloading" behind the box; the gauge, empty before
  // the first transfer, does not go on showing the last download's 100 %.
  void aMissingFolderIsSaidFirstAndTheGaugeShowsOnlyThisTransfer() {
    ConnectedWindow w;
    QCOMPARE(w.form.CGauge_uart->value(), 0);
    const bool gaugeTextBeforeAnyTransfer = w.form.CGauge_uart->isTextVisible();
    w.form.Button_downloadlog->click();
    QCOMPARE(w.form.CGauge_uart->value(), w.form.CGauge_uart->maximum());

    const QString missing = w.dir.filePath("missing/log.sbp");
    w.form.Edit_Filename->setText(missing);
    const size_t asked = w.watch->Requests().size();
    QStringList captionsBehindBox;
    int gaugeBehindBox = -1;
    w.form.messageBoxHook = [&](const QString& text) {
      w.boxes << text;
      captionsBehindBox << (w.form.Label_busy->isVisible() ? w.form.Label_busy->text() : "");
      gaugeBehindBox = w.form.CGauge_uart->value();
    };
    w.form.Button_downloadlog->click();
    QCOMPARE(w.boxes, QStringList({"Create file " + missing + " failed: there is no folder " +
                                   w.dir.filePath("missing") + "."}));
    QCOMPARE(w.RequestIdsSince(asked), std::vector<int>{});
    QCOMPARE(captionsBehindBox, QStringList({""}));
    QCOMPARE(gaugeBehindBox, 0);
    QVERIFY(w.form.Button_downloadlog->isEnabled());
    QVERIFY(!gaugeTextBeforeAnyTransfer);
  }

  void logClearAsksAndShowsTheEmptyLog() {
    ConnectedWindow w;
    const auto erases = [&w] {
      int n = 0;
      for (const auto& r : w.watch->Requests()) n += r[4] == kMsgDeviceInfo && r[5] == kInfoFullErase;
      return n;
    };
    // While the question is open the watch erases nothing, and the window
    // does not say it does.
    QStringList captionsAsked;
    w.form.yesNoHook = [&](const QString& question) {
      w.questions << question;
      captionsAsked << (w.form.Label_busy->isVisible() ? w.form.Label_busy->text() : "");
      return w.answerYes;
    };
    // Not yet downloaded to this computer: the other question, No by default.
    w.form.Button_clearlog->click();
    QCOMPARE(w.questions, QStringList({QString::fromStdString(library::NotDownloadedQuestion(1234))}));
    QCOMPARE(captionsAsked, QStringList({""}));
    QCOMPARE(w.MemoLines().last(), QString("Log Clear cancelled; nothing was erased."));
    QCOMPARE(w.RequestsWithId(kMsgDeviceInfo), 2);  // No: nothing sent
    QCOMPARE(erases(), 0);
    QCOMPARE(w.form.Edit_pointslogged->text(), QString("1234(0%)"));

    // A download adds the log to the library; then the usual question.
    w.form.Button_downloadlog->click();
    QVERIFY(w.MemoLines().contains("Added to the library: 1 session."));
    w.questions.clear();
    w.form.Button_clearlog->click();
    QCOMPARE(w.questions, QStringList({" Clear log data?"}));
    QCOMPARE(erases(), 0);

    w.answerYes = true;
    w.form.Button_clearlog->click();
    QCOMPARE(w.MemoLines().mid(w.MemoLines().size() - 2),
             QStringList({"Clearing log data...", "Log data cleared successfully"}));
    QCOMPARE(w.watch->Requests().back()[5], uint8_t{11});  // the full erase
    QCOMPARE(w.form.Edit_pointslogged->text(), QString("0(0%)"));
    QVERIFY(w.form.Button_clearlog->isEnabled());

    w.form.Button_Log_info->click();
    QCOMPARE(w.MemoLines().last(),
             QString("DLG addr=00010000h,size=00400000h,cyc_start=00010000h,"
                     "cyc_blank=00010000h"));
    w.form.Test_SBP_Header->click();
    QCOMPARE(w.boxes, QStringList({"SBP 64 bytes header received!"}));
  }
};

QTEST_MAIN(LogPageTest)
#include "log_page_test.moc"
