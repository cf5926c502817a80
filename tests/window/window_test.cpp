// The window on the simulated watch and the virtual clock: what the user sees
// while connecting, the settings page, the port list and exit.
#include <QComboBox>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <memory>

#include "app/zqtest_main.h"
#include "device/connection.h"
#include "device/device_settings.h"
#include "device/port_settings.h"
#include "device/settings_store.h"
#include "link/com_port.h"
#include "link/frame_parser.h"
#include "link/message_ids.h"
#include "link/platform.h"
#include "link/port_description.h"
#include "logdata/point_table.h"
#include "logdata/sbp_header.h"
#include "sim/simulated_channel.h"
#include "sim/watch_model.h"
#include "tests/logdata/record_bytes.h"
#include "tests/support/local_times.h"
#include "tests/support/window_on_watch.h"

using namespace zq37;

namespace {

using test::WindowOnWatch;

}  // namespace

// Each slot but the last builds its own WindowOnWatch, so the form, the simulated watch and the
// virtual clock start fresh. Some slots also check the globals activePort, connection and
// pointTable, which outlive any single window.
class WindowTest : public QObject {
  Q_OBJECT

 private slots:
  // Only the state before any click is checked here, so the watch has received no request yet.
  void startsWithItsPagesAndCaption() {
    WindowOnWatch w;
    // The 646 wide size matters below: widgets placed at x 646 or more lie outside the visible
    // window.
    QCOMPARE(w.form.size(), QSize(646, 576));
    QCOMPARE(w.form.windowTitle(), QString("ZQ37 UTIL V1.4Z0104O"));
    QTabWidget* pages = w.form.PageControl;
    QCOMPARE(pages->currentWidget(), w.form.TabSheet_sno);
    QVERIFY(pages->isTabVisible(pages->indexOf(w.form.TabSheet_logdata)));
    QVERIFY(pages->isTabVisible(pages->indexOf(w.form.TabSheet_Browse)));
    QVERIFY(!pages->isTabVisible(pages->indexOf(w.form.TabBIT)));
    QCOMPARE(w.form.ComboBox_COM_Baud->currentText(), QString("460800 bps"));
    QVERIFY(w.form.BitBtn_connect->isEnabled());
    QCOMPARE(w.form.BitBtn_connect->text(), QString("Connect "));
    // The extra area is off screen but still in the focus order.
    QVERIFY(w.form.Button_Log_info->x() >= 646);
    // Walks the focus chain from the Connect button, which loops back on itself. The cap of 300
    // steps ends the loop if Button_Log_info is never reached, so the test fails instead of
    // hanging.
    QWidget* next = w.form.BitBtn_connect;
    bool reached = false;
    for (int i = 0; i < 300 && !reached; ++i) {
      next = next->nextInFocusChain();
      reached = next == w.form.Button_Log_info;
    }
    QVERIFY(reached);
  }

  void connectShowsTheWatch() {
    WindowOnWatch w;
    // Pinning the form's local time fixes the date and time stamp in the proposed file name
    // checked below.
    w.form.localTime = test::EndOfJanuary2014;
    w.form.BitBtn_connect->click();
    // The whole memo is compared in order, so an added, dropped or reordered step of the connect
    // fails here.
    QCOMPARE(w.MemoLines(),
             QStringList({"Device in MTN mode.", "Detecting device...", "Device sync OK.",
                          "FW:V1.4Z0104O ", "Settings read successfully.",
                          "Log points:1234,Max points:131072,Dev sno:12345,User:kim",
                          "Device connected "}));
    QVERIFY(w.boxes.isEmpty());
    // The caption adds the serial, padded to nine digits (12345 becomes 000012345), and the user
    // name after two colons.
    QCOMPARE(w.form.windowTitle(), QString("ZQ37 UTIL V1.4Z0104O (000012345::kim)"));
    QCOMPARE(w.form.BitBtn_connect->text(), QString("Disconnect"));
    QVERIFY(w.form.BitBtn_connect->isEnabled());
    QVERIFY(!w.form.ComboBox_COM->isEnabled());
    QVERIFY(w.form.Button_Power_Off->isEnabled());
    QCOMPARE(w.form.Label_current_sno->text(), QString("000012345"));
    QCOMPARE(w.form.Edit_username->text(), QString("kim"));
    QCOMPARE(w.form.Edit_ZQ37_Ver->text(), QString("V1.4Z0104O"));
    QCOMPARE(w.form.Edit_log_data_gps_ver->text(), QString("GN_3.84_3187"));
    // 1234 of 131072 points is under one percent, and it is shown as 0%.
    QCOMPARE(w.form.Edit_pointslogged->text(), QString("1234(0%)"));
    QCOMPARE(w.form.Edit_maximumpoints->text(), QString("131072"));
    QVERIFY(w.form.Edit_Filename->text().endsWith("/kim_000012345_20140131_235959.sbp"));
    QCOMPARE(w.form.ComboBox_LOG->currentText(), QString("1HZ"));
    // Index -1 means no item is selected: the connect leaves this box untouched for the short
    // settings record.
    QCOMPARE(w.form.ComboBox_SPEED_AVG->currentIndex(), -1);  // short record: never read
    // Connected in about 2.7 s: seven quick answers, and the pauses of 1500 and 500 ms.
    QVERIFY(w.clock.NowMs() >= 2600 && w.clock.NowMs() < 3000);

    // Clicking the same button again disconnects, because its text has turned to Disconnect.
    w.form.BitBtn_connect->click();
    QCOMPARE(w.MemoLines().last(), QString("Device disconnected."));
    QCOMPARE(w.form.BitBtn_connect->text(), QString("Connect"));
    QVERIFY(w.form.ComboBox_COM->isEnabled());
    QVERIFY(!w.form.Button_Power_Off->isEnabled());
    QVERIFY(w.boxes.isEmpty());
    // The caption keeps the watch after the disconnect.
    QCOMPARE(w.form.windowTitle(), QString("ZQ37 UTIL V1.4Z0104O (000012345::kim)"));
  }

  // Four boxes are set, then written with one click. The last request the watch received is
  // compared byte for byte with the expected frame.
  void settingsPageWritesTheBoxes() {
    WindowOnWatch w;
    w.form.BitBtn_connect->click();
    w.form.ComboBox_utc_offset->setCurrentText("+08:00");
    w.form.ComboBox_LOG->setCurrentText("1HZ");
    w.form.ComboBox_MIN_SPEED->setCurrentText("2");
    w.form.ComboBox_UNIT->setCurrentText("KM");
    w.form.Button_Set_language->click();
    const std::vector<uint8_t> sent = w.watch->Requests().back();
    QCOMPARE(sent, (std::vector<uint8_t>{0xA0, 0xA2, 0x05, 0x00, 0x0C, 0x00, 0x10, 0x00, 0x12, 0x2E,
                                         0x00, 0xB0, 0xB3}));
    QCOMPARE(w.MemoLines().last(), QString("Settings updated successfully."));

    // Moving the box away and reading the settings back proves the +08:00 came from the watch, not
    // from the box's leftover value.
    w.form.ComboBox_utc_offset->setCurrentIndex(0);
    w.form.Button_Read_Config->click();
    QCOMPARE(w.form.ComboBox_utc_offset->currentText(), QString("+08:00"));
  }

  // With dropAnswer at 8, the connect gets all its answers and only the reset's answer is lost.
  // The window must report the failure and still read the settings again.
  void unacknowledgedFactoryResetStillReads() {
    sim::WatchConfig config;
    config.faults.dropAnswer = 8;  // the seven answers of the connect, then the reset's
    WindowOnWatch w(config);
    w.form.BitBtn_connect->click();
    const int readsBefore = w.RequestsWithId(11);
    // Answering yes lets the reset go ahead without a real dialog.
    w.form.yesNoHook = [](const QString&) { return true; };
    w.form.Button_Factory_Reset->click();
    QCOMPARE(w.boxes, QStringList({"Factory reset failed,"}));
    // Exactly one more request with id 11 goes out after the failed reset.
    QCOMPARE(w.RequestsWithId(11), readsBefore + 1);
    QCOMPARE(w.MemoLines().last(), QString("Settings read successfully."));
    QVERIFY(w.form.Button_Factory_Reset->isEnabled());
  }

  // Answering no must stop the reset before anything is sent. The question text is captured to pin
  // its wording.
  void factoryResetAsksFirst() {
    WindowOnWatch w;
    w.form.BitBtn_connect->click();
    const size_t requestsBefore = w.watch->Requests().size();
    QStringList asked;
    w.form.yesNoHook = [&](const QString& question) {
      asked << question;
      return false;
    };
    w.form.Button_Factory_Reset->click();
    QCOMPARE(asked, QStringList({" Reset the watch's settings to the factory values?"}));
    QCOMPARE(w.watch->Requests().size(), requestsBefore);  // No sends nothing
  }

  // Runs once with each firmware version. longRecord is true only for the version containing 'G',
  // and the six boxes must be enabled, with no tooltip, only then.
  void settingsTheFirmwareDoesNotKeepCannotBeChanged() {
    for (const char* firmware : {"V1.4Z0104O", "V2.0G15"}) {
      sim::WatchConfig config;
      config.firmwareVersion = firmware;
      WindowOnWatch w(config);
      w.form.BitBtn_connect->click();
      const bool longRecord = std::string(firmware).find('G') != std::string::npos;
      for (QComboBox* box : {w.form.ComboBox_SPEED_AVG, w.form.ComboBox_SPD_GENIE,
                             w.form.ComboBox_ACTION_SPD, w.form.ComboBox_SPD_FONT,
                             w.form.ComboBox_history, w.form.ComboBox_scroll_sec}) {
        QCOMPARE(box->isEnabled(), longRecord);
        QCOMPARE(box->toolTip().isEmpty(), longRecord);
      }
      // The log rate box stays usable on both firmwares.
      QVERIFY(w.form.ComboBox_LOG->isEnabled());
    }
  }

  // vanishAfter of 8 lets the connect finish, so the next request (Read Config) finds the watch
  // gone.
  void anUnpluggedWatchLeavesTheWindowDisconnected() {
    sim::WatchConfig config;
    config.faults.vanishAfter = 8;  // the seven answers of the connect, and one more
    WindowOnWatch w(config);
    w.form.BitBtn_connect->click();
    QCOMPARE(w.form.BitBtn_connect->text(), QString("Disconnect"));
    w.form.Button_Read_Config->click();
    QCOMPARE(w.MemoLines().last(), QString("The watch was unplugged or stopped answering"));
    // The loss must be reported once, not once per failed step.
    QCOMPARE(w.MemoLines().count("The watch was unplugged or stopped answering"), 1);
    QCOMPARE(w.form.BitBtn_connect->text(), QString("Connect"));
    QVERIFY(w.form.ComboBox_COM->isEnabled());
    QVERIFY(!w.form.Button_Power_Off->isEnabled());
    // The globals show the link itself was released, not just the buttons reset.
    QCOMPARE(activePort, nullptr);
    QCOMPARE(connection.linkConnected, 0);
  }

  // A port set with SetOwnPort is used for the connect but must not reach the settings file on
  // close. closingWhileConnectedSaysGoodbye checks that an ordinary port is saved.
  void itsOwnSimulatedPortIsNeverSaved() {
    WindowOnWatch w;
    w.form.SetOwnPort("/dev/ttyACM0");
    w.form.BitBtn_connect->click();
    // close() returns true when the window accepted the close.
    QVERIFY(w.form.close());
    SettingsStore saved(w.settings.path());
    saved.Load();
    QVERIFY(!saved.Value("COM").has_value());
  }

  void aLinkThatCannotOpenSaysSoInABox() {
    WindowOnWatch w;
    // With no hook the real opener runs, and it fails in the offscreen test platform, so the error
    // box path is exercised.
    w.form.openHook = nullptr;  // offscreen, no program opens links
    w.form.OpenWithShell("https://maps.example.org/maps?q=1,2");
    QCOMPARE(w.boxes.size(), 1);
    QVERIFY(w.boxes[0].startsWith("Cannot open https://maps.example.org/maps?q=1,2: "));
  }

  void noSecondOperationWhileOneRuns_andExitWaits() {
    WindowOnWatch w;
    bool refused = false;
    // Inside the connect's first wait the user clicks Connect again, Read, then Exit.
    QTimer::singleShot(0, &w.form, [&] {
      const size_t before = w.watch->Requests().size();
      w.form.BitBtn_connectClick();
      w.form.Button_Read_ConfigClick();
      // Refusal means no request was added and the form still reports itself busy.
      refused = w.watch->Requests().size() == before && w.form.DeviceBusy();
      w.form.BitBtn_ExitClick();
    });
    w.form.BitBtn_connect->click();
    QVERIFY(refused);
    // Only one request with id 31 went out, so the second Connect sent nothing of its own.
    QCOMPARE(w.RequestsWithId(31), 1);
    // Exit stops the connect, with no question (nothing is lost), and runs
    // once the connect has returned: the watch let go, the window closed.
    QVERIFY(w.questions.isEmpty());
    QCOMPARE(w.MemoLines().last(), QString("Connect cancelled."));
    // Right after the click returns the window is still shown. The close runs later, which
    // QTRY_VERIFY waits for.
    QVERIFY(w.form.isVisible());
    QTRY_VERIFY(!w.form.isVisible());
    // One request with id 14 is sent on the way out, as closingWhileConnectedSaysGoodbye also
    // expects when closing while connected.
    QCOMPARE(w.RequestsWithId(14), 1);
    QCOMPARE(activePort, nullptr);
    QVERIFY(w.boxes.isEmpty());
  }

  // The connect shows itself as running, with Cancel; Esc (as Cancel) ends
  // it at once, even while a stalled watch keeps it waiting: one line, no
  // box, and the window as before Connect.
  void cancelEndsAConnectThatWaitsForAStalledWatch() {
    sim::WatchConfig config;
    // With stallAfter at 3 the watch answers up to the firmware version, then stays silent, so the
    // settings read would wait out its timeout.
    config.faults.stallAfter = 3;  // silent after the firmware's version
    WindowOnWatch w(config);
    w.form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w.form));
    bool shownRunning = false;
    uint64_t cancelledAtMs = 0;
    // Pressed in a wait once the watch has stopped answering (the settings
    // read): a timer of 0 ms looks at every pump of the connect's waits.
    QTimer everyPump;
    // An interval of 0 makes the timer fire on every pass of the connect's event pump.
    everyPump.setInterval(0);
    QObject::connect(&everyPump, &QTimer::timeout, &w.form, [&] {
      // The press waits until four requests have gone out, the settings read being in flight.
      // cancelledAtMs guards against pressing Esc a second time.
      if (cancelledAtMs != 0 || w.watch->Requests().size() < 4) return;
      shownRunning = w.form.Button_Cancel->isVisible() && w.form.Button_Cancel->isEnabled() &&
                     w.form.Label_busy->text() == "Connecting to the watch..." &&
                     !w.form.BitBtn_connect->isEnabled();
      cancelledAtMs = w.clock.NowMs();
      QTest::keyClick(&w.form, Qt::Key_Escape);
    });
    everyPump.start();
    w.form.BitBtn_connect->click();
    everyPump.stop();
    QVERIFY(cancelledAtMs != 0);
    QVERIFY(shownRunning);
    // Cancelling must end the wait within 1500 ms of virtual time, not let the timeout run out.
    QVERIFY(w.clock.NowMs() - cancelledAtMs < 1500);  // the settings' wait was not sat out
    QCOMPARE(w.MemoLines().last(), QString("Connect cancelled."));
    QVERIFY(!w.MemoLines().contains("Settings read failed!"));
    QVERIFY(w.boxes.isEmpty());
    // One kMsgDeviceInfo request means the connect did not go on to its status query after the
    // cancel.
    QCOMPARE(w.RequestsWithId(kMsgDeviceInfo), 1);  // the firmware's; no status query
    QCOMPARE(activePort, nullptr);
    QCOMPARE(w.form.BitBtn_connect->text(), QString("Connect"));
    QVERIFY(w.form.BitBtn_connect->isEnabled());
    QVERIFY(w.form.ComboBox_COM->isEnabled());
    // Download stays disabled, since no watch is connected after the cancel.
    QVERIFY(!w.form.Button_downloadlog->isEnabled());
    QVERIFY(!w.form.Button_Cancel->isVisible());
  }

  // A close while connected sends one request with id 14, hides the window and, unlike the
  // simulated own port, saves the COM port.
  void closingWhileConnectedSaysGoodbye() {
    WindowOnWatch w;
    w.form.BitBtn_connect->click();
    QVERIFY(w.form.close());
    QCOMPARE(w.RequestsWithId(14), 1);
    QVERIFY(!w.form.isVisible());
    SettingsStore saved(w.settings.path());
    saved.Load();
    QVERIFY(saved.Value("COM").has_value());
  }

  // The scanner lambda reads the local ports vector by reference, so changing the vector changes
  // what the next rescan finds.
  void portListIsKeptUpToDate() {
    WindowOnWatch w;
    std::vector<std::string> ports = {"/dev/ttyACM0"};
    w.form.SetPortScanner([&] { return std::optional<std::vector<std::string>>(ports); });
    // The first tick finds a list that differs from the empty one the form started with, so it
    // rescans and logs once.
    w.form.Timer1Timer();
    QCOMPARE(w.MemoLines(), QStringList({"Device changed, com ports rescaned!!!"}));
    w.form.Timer1Timer();  // nothing changed: no second rescan
    QCOMPARE(w.MemoLines().size(), 1);

    ports.push_back("/dev/ttyUSB0");
    // DeviceChanged marks a change, and the next tick shows a box naming the new port while
    // keeping the current selection.
    w.form.DeviceChanged();
    w.form.Timer1Timer();
    QCOMPARE(w.boxes.size(), 1);
    QVERIFY(w.boxes[0].contains("/dev/ttyUSB0"));
    QCOMPARE(w.form.ComboBox_COM->count(), 2);
    QCOMPARE(w.form.ComboBox_COM->currentText(), QString("/dev/ttyACM0"));
    // Each port tells what is behind it, as zq37 ports does.
    for (int i = 0; i < 2; ++i) {
      // Each item's tooltip must equal DescribePort for that port and begin with the port's name
      // and a colon.
      const QString port = w.form.ComboBox_COM->itemText(i);
      QCOMPARE(w.form.ComboBox_COM->itemData(i, Qt::ToolTipRole).toString(),
               QString::fromStdString(DescribePort(port.toStdString())));
      QVERIFY(w.form.ComboBox_COM->itemData(i, Qt::ToolTipRole).toString().startsWith(port + ": "));
    }

    // Opening the list after a change rescans and selects the first port.
    ports = {"/dev/ttyS4", "/dev/ttyUSB0"};
    w.form.DeviceChanged();
    // Opening the drop-down after a change rescans at once and selects the first port.
    w.form.ComboBox_COMDropDown();
    QCOMPARE(w.form.ComboBox_COM->currentText(), QString("/dev/ttyS4"));
    w.form.Timer1Timer();  // the drop-down took the request
    // The memo holds two lines, so the later tick added no further rescan line.
    QCOMPARE(w.MemoLines().size(), 2);
  }

  void logoAndMemoDoubleClicks() {
    WindowOnWatch w;
    // A double click on Image2 toggles the hidden Reboot button, and a second one hides it again.
    QVERIFY(w.form.Button_Reboot->isHidden());
    QTest::mouseDClick(w.form.Image2, Qt::LeftButton);
    QVERIFY(!w.form.Button_Reboot->isHidden());
    QTest::mouseDClick(w.form.Image2, Qt::LeftButton);
    QVERIFY(w.form.Button_Reboot->isHidden());
    // The memo's double click asks before the messages go.
    w.form.AppendMemoLine("Saved /tmp/log.sbp (1234 points)");
    QTest::mouseDClick(w.form.Memo_MP->viewport(), Qt::LeftButton);
    // With answerYes still false, the question is asked but the memo keeps its text.
    QCOMPARE(w.questions, QStringList({"Clear the messages?"}));
    QCOMPARE(w.form.Memo_MP->toPlainText(), QString("Saved /tmp/log.sbp (1234 points)"));
    w.answerYes = true;
    QTest::mouseDClick(w.form.Memo_MP->viewport(), Qt::LeftButton);
    QVERIFY(w.form.Memo_MP->toPlainText().isEmpty());
  }

  void loadSbpFillsTheBrowseTableAndTheMapLink() {
    // The table is reset first: built afterwards, the window would already be listening to a table
    // left over from an earlier test.
    pointTable = PointTable();  // before the window, which listens to it
    WindowOnWatch w;
    QCOMPARE(w.form.StringGrid1->model()->rowCount(), 0);  // empty until a file is loaded

    // A downloaded file: the identity header, then two records.
    std::vector<uint8_t> file(kSbpHeaderSize);
    // The header carries the identity. The second record copies the worked example fix with a
    // southern latitude and a different longitude, so its coordinates are the longest texts.
    BuildSbpHeader(SbpIdentity{"kim", 12345, 1, "V1.4Z0104O"},
                   std::span<uint8_t, kSbpHeaderSize>(file.data(), kSbpHeaderSize));
    sim::LogFix south = test::WorkedExampleFix();
    south.lat = -335012345;
    south.lon = 1511234567;
    for (const sim::LogFix& fix : {test::WorkedExampleFix(), south}) {
      const test::RecordBytes bytes = test::EncodeRecord(fix);
      file.insert(file.end(), bytes.begin(), bytes.end());
    }
    const QString path = w.dir.filePath("session.sbp");
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<qint64>(file.size()));
    out.close();

    // An empty path stands for a cancelled dialog: no load, no memo line, no rows.
    w.form.fileDialogHook = [] { return QString(); };  // cancelled: nothing changes
    w.form.Load_SBP->click();
    QCOMPARE(w.form.StringGrid1->model()->rowCount(), 0);
    w.form.fileDialogHook = [&] { return path; };
    w.form.Load_SBP->click();
    QCOMPARE(w.MemoLines(),
             QStringList({"Load SBP file " + path, "Total SBP file size=64, points=2"}));
    QCOMPARE(w.form.Edit_Filename->text(), path);

    QAbstractItemModel* model = w.form.StringGrid1->model();
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(model->columnCount(), 15);
    QCOMPARE(model->headerData(14, Qt::Horizontal).toString(), QString("===RMC==="));
    QCOMPARE(model->index(0, 0).data().toString(), QString("1"));
    QCOMPARE(model->index(0, 4).data().toString(), QString("2014-03-05 12:34:56"));
    QCOMPARE(model->index(0, 14).data().toString(),
             QString("$GPRMC,123456.200,A,2230.0741,N,11320.7407,W,19.44,123.45,050314,,*2A"));
    // The sentence column keeps its set width of 430, while the date column grows to at least 113
    // to fit its text.
    QCOMPARE(w.form.StringGrid1->horizontalHeader()->sectionSize(14), 430);
    QVERIFY(w.form.StringGrid1->horizontalHeader()->sectionSize(4) >= 113);  // widened to fit
    // Every value fits its column; the second point's coordinates are the
    // longest texts (the sentence column keeps its set width).
    const QFontMetrics metrics(w.form.StringGrid1->font());
    // Column 14, the sentence, is left out, because it is allowed to be wider than its column.
    for (int c = 0; c < 14; ++c) {
      for (int r = 0; r < 2; ++r) {
        QVERIFY(metrics.horizontalAdvance(model->index(r, c).data().toString()) <
                w.form.StringGrid1->horizontalHeader()->sectionSize(c));
      }
    }

    // Selecting the second point makes its link; a double click opens it.
    QStringList opened;
    w.form.openHook = [&](const QString& link) { opened << link; };
    // Selecting model row 1 sets selectedRow to 2, which counts from one. The stored -335012345
    // turns into -33.5012345 in the link, seven decimal places.
    w.form.StringGrid1->selectionModel()->setCurrentIndex(model->index(1, 3),
                                                          QItemSelectionModel::SelectCurrent);
    QCOMPARE(w.form.selectedRow, 2);
    QCOMPARE(QString::fromStdString(w.form.mapLinkUrl),
             QString("https://maps.google.com/maps?q=-33.5012345,151.1234567"
                     "&spn=0.05636,0.011996&t=k  "));
    // The double click hands the link to openHook, and only its start is checked.
    w.form.StringGrid1DblClick();
    QCOMPARE(opened.size(), 1);
    QVERIFY(opened[0].startsWith("https://maps.google.com/maps?q=-33.5012345,151.1234567"));

    // A file that cannot be read leaves everything as it was.
    w.form.fileDialogHook = [&] { return w.dir.filePath("missing.sbp"); };
    // A missing file must leave the table and file name as they were, with a box and a memo line
    // naming the system's error.
    w.form.Load_SBP->click();
    QCOMPARE(w.boxes, QStringList({"Load SBP failed!"}));
    QCOMPARE(w.MemoLines().last(), w.dir.filePath("missing.sbp") + ": No such file or directory");
    QCOMPARE(model->rowCount(), 2);
    QCOMPARE(w.form.Edit_Filename->text(), path);
  }

  void oversizedFileSaysWhatWasLeftOut() {
    WindowOnWatch w;
    const QString path = w.dir.filePath("huge.sbp");
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // A zero-filled file 4096 bytes over the limit. It has no header and no valid points, which
    // brings the warning.
    QVERIFY(out.resize(8388608 + 4096));
    out.close();
    w.form.fileDialogHook = [&] { return path; };
    w.form.Load_SBP->click();
    // mid(1) skips the first line, "Load SBP file" with the path. 8388608 bytes at 32 bytes per
    // point gives 262144 points.
    QCOMPARE(w.MemoLines().mid(1),
             QStringList({"Total SBP file size=8388608, points=262144",
                          "Warning: " + path +
                              " does not look like a log of the watch (no SBP header, and most "
                              "points have impossible times or positions).",
                          "The file is larger than 8388608 bytes: only the first 8388608 bytes "
                          "were loaded."}));
    QCOMPARE(w.form.StringGrid1->model()->rowCount(), 262144);
  }

  // Files that Qt wrote for earlier releases are read by the store, and what
  // the store writes is read back by Qt alike.
  void settingsFileSharedWithQt() {
    // Runs without a window: only SettingsStore and QSettings share the file.
    QTemporaryDir dir;
    const QString path = dir.filePath("qt.conf");
    // The port name holds a comma, quotes, a semicolon and a trailing space, all of which the INI
    // format has to escape or quote.
    const QString awkwardPath = "/dev/serial/by-id/usb-ZQ37, \"watch\"; port=1 ";
    {
      // The braces end the QSettings object, which writes its values to the file before the store
      // reads them.
      QSettings qt(path, QSettings::IniFormat);
      qt.setValue("COM", awkwardPath);
      qt.setValue("BAUD", "460800");
      qt.setValue("MAPBASE", "@https://maps.example.org");
    }
    SettingsStore store(path.toStdString());
    store.Load();
    QVERIFY(!store.parseFailed());
    QCOMPARE(QString::fromStdString(store.Value("COM").value_or("")), awkwardPath);
    QCOMPARE(QString::fromStdString(LoadMapBaseAddress(store)),
             QString("@https://maps.example.org"));
    // The stored 460800 maps to index 7 of the baud list.
    QCOMPARE(LoadPortSettings(store).baudIndex, 7);

    // A tab and a control character check that the store's escaping is read back the same by
    // QSettings, and that the other keys survive the save.
    store.SetValue("COM", "/dev/tty\tACM0\x01");
    QVERIFY(store.Save());
    QSettings reread(path, QSettings::IniFormat);
    QCOMPARE(reread.value("COM").toString(), QString("/dev/tty\tACM0\x01"));
    QCOMPARE(reread.value("MAPBASE").toString(), QString("@https://maps.example.org"));
    QCOMPARE(reread.value("BAUD").toString(), QString("460800"));
  }
};

// QTEST_MAIN supplies main() and runs every private slot in declaration order; the moc include
// adds the meta-object that Q_OBJECT needs.
QTEST_MAIN(WindowTest)
#include "window_test.moc"
