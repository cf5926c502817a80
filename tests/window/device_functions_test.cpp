// The window's functions of the watch beyond its settings: top speeds, points
// of interest, user name and serial number, and the service commands, on the
// simulated watch and the virtual clock.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "app/zqtest_main.h"
#include "device/connection.h"
#include "device/device_settings.h"
#include "device/service_commands.h"
#include "device/settings_store.h"
#include "link/com_port.h"
#include "link/frame_parser.h"
#include "library/clear_check.h"
#include "link/platform.h"
#include "sim/simulated_channel.h"
#include "sim/watch_model.h"
#include "tests/support/window_on_watch.h"

using namespace zq37;

namespace {

// A connected window on a fresh simulated watch, working in a folder of its own.
struct ConnectedWindow : test::WindowOnWatch {
  explicit ConnectedWindow(sim::WatchConfig config = {}) : WindowOnWatch(std::move(config)) {
    WorkInOwnFolder();
    Connect();
    form.Memo_MP->clear();
  }
};

}  // namespace

class DeviceFunctionsTest : public QObject {
  Q_OBJECT

 private slots:
  void topSpeedsDownloadIntoTheCurrentFolderAndClear() {
    ConnectedWindow w;
    w.form.Button_TOP10_Read->click();
    const QStringList lines = w.MemoLines();
    QCOMPARE(lines.size(), 23);
    QCOMPARE(lines.first(), QString("===TOP 10 MAX SPEED==="));
    QCOMPARE(lines.last(), QString("History Speed saved to ZQ37.SPD"));
    QFile file(w.dir.filePath("ZQ37.SPD"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromLatin1(file.readAll()), lines.mid(0, 22).join("\r\n") + "\r\n");

    const size_t before = w.watch->Requests().size();
    w.form.Button_TOP10_Clear->click();
    QCOMPARE(w.questions, QStringList({" Clear top 10 speeds?"}));
    QCOMPARE(w.watch->Requests().size(), before);
    w.answerYes = true;
    w.form.Button_TOP10_Clear->click();
    QCOMPARE(w.boxes, QStringList({"Top 10 Speeds cleared successfully."}));
  }

  void poiBoxesAndTheMapCheckBox() {
    ConnectedWindow w;
    w.form.CheckBox_POI[2]->setChecked(false);
    w.form.Edit_POI[2]->setText("left alone");
    w.form.Button_POI_download->click();
    QCOMPARE(w.form.Edit_POI[0]->text(), QString("36.0131000,-5.6098000"));
    QCOMPARE(w.form.Edit_POI[2]->text(), QString("left alone"));
    QCOMPARE(w.form.Edit_POI[3]->text(), QString("0.0000000,0.0000000"));
    QCOMPARE(w.MemoLines().size(), 3);

    w.form.Edit_POI[3]->setText("-33.5012345,18.4");
    w.form.CheckBox_POI[0]->setChecked(false);
    w.form.CheckBox_POI[1]->setChecked(false);
    w.form.Button_POI_upload->click();
    QCOMPARE(w.MemoLines().last(), QString("POI#4(-33.5012345,18.4000000) uploaded successfully."));

    // Unticking the second box opens the map as ticking it does.
    QTest::mouseClick(w.form.CheckBox_POI[1], Qt::LeftButton, {}, QPoint(5, 10));
    QTest::mouseClick(w.form.CheckBox_POI[1], Qt::LeftButton, {}, QPoint(5, 10));
    QCOMPARE(w.opened.size(), 2);
    QVERIFY(w.opened[0].endsWith("/maps?q=25.0619373,121.6457805&spn=0.05636,0.011996&t=k"));
  }

  void userNameIsWrittenWithoutBlanks() {
    ConnectedWindow w;
    w.form.Edit_username->setText(" a n n ");
    w.form.Button_update_username_bin->click();
    QCOMPARE(w.MemoLines(), QStringList({"Username updated successfully."}));
    QCOMPARE(w.form.Edit_username->text(), QString("ann"));
    QCOMPARE(QString::fromStdString(connection.deviceUserName), QString("ann"));
    // The caption and the proposed file name follow the new name, as after a connect.
    QVERIFY(w.form.windowTitle().endsWith(" (000012345::ann)"));
    QCOMPARE(QFileInfo(w.form.Edit_Filename->text()).path(), QDir::currentPath());
    QVERIFY(QFileInfo(w.form.Edit_Filename->text()).fileName().startsWith("ann_000012345_"));
    // A name the user gave the file stays.
    w.form.Edit_Filename->setText(w.dir.filePath("mine.sbp"));
    w.form.Edit_username->setText("bea");
    w.form.Button_update_username_bin->click();
    QVERIFY(w.form.windowTitle().endsWith(" (000012345::bea)"));
    QCOMPARE(w.form.Edit_Filename->text(), w.dir.filePath("mine.sbp"));

    w.form.Edit_username->setText("sixteen letters!!");
    w.form.Button_update_username_bin->click();
    QCOMPARE(w.boxes, QStringList({"Username format Error(1~15 char)!"}));
    QVERIFY(w.form.windowTitle().endsWith(" (000012345::bea)"));
    QCOMPARE(w.form.Edit_username->text(), QString("sixteenletters!!"));
  }

  void serialNumberThenTheAutomaticClearAndPowerOff() {
    ConnectedWindow w;
    w.form.MaskEdit_sno->setEnabled(true);
    w.form.MaskEdit_sno->setInputMask(QString());
    w.form.MaskEdit_sno->setText("999999999");
    w.form.CheckBox_auto_log_clear->setChecked(true);
    w.form.CheckBox_auto_poweroff->setChecked(true);
    w.answerYes = true;
    const size_t before = w.watch->Requests().size();
    w.form.BitBtn_update_sno->click();
    QCOMPARE(w.form.Label_current_sno->text(), QString("999999999"));
    // The log was never downloaded here, so the clear asks the other question.
    QCOMPARE(w.questions, QStringList({QString::fromStdString(library::NotDownloadedQuestion(1234))}));
    // The serial number, the library's look at the log (its area, its
    // oldest and newest records), the log erase, the power off and the goodbye.
    QCOMPARE(w.RequestIdsSince(before), (std::vector<int>{5, 75, 4, 4, 5, 64, 14}));
    QCOMPARE(w.MemoLines().last(), QString("Remove USB Cable now."));
    QVERIFY(activePort == nullptr);

    // A text that is no number is refused before the port is even looked at.
    w.form.MaskEdit_sno->setText("12x");
    w.form.BitBtn_update_sno->click();
    QCOMPARE(w.boxes, QStringList({"SNO format Error(0~999999999)!"}));
  }

  void powerOffEndsDisconnected() {
    ConnectedWindow w;
    QVERIFY(w.form.Button_Power_Off->isEnabled());
    w.form.Button_Power_Off->click();
    QCOMPARE(w.MemoLines(), QStringList({"Poweroff device...", "Device off OK.",
                                         "Device disconnected.", "Remove USB Cable now."}));
    QCOMPARE(w.form.BitBtn_connect->text(), QString("Connect"));
    QVERIFY(!w.form.Button_Power_Off->isEnabled());
    QVERIFY(activePort == nullptr);
    w.form.Button_Power_OffClick(nullptr);
    QCOMPARE(w.boxes, QStringList({"Com port error!"}));
  }

  void powerOffAndClearGoesOnWhenTheClearTimesOut() {
    sim::WatchConfig config;
    config.faults.dropAnswer = 9;  // seven answers of the connect, the erase's ack, its end
    ConnectedWindow w(config);
    QVERIFY(w.form.Button_off_and_clear->isEnabled());
    w.form.Button_off_and_clear->click();
    const QStringList lines = w.MemoLines();
    QVERIFY(lines.contains("Time out, Failed to clear data"));
    QCOMPARE(lines.mid(lines.indexOf("Log cleared.")),
             QStringList({"Log cleared.", "Poweroff device...", "Device off OK.",
                          "Device disconnected.", "Remove USB Cable now."}));
    QVERIFY(!w.form.Button_off_and_clear->isEnabled());
    QVERIFY(activePort == nullptr);
  }

  void coldStartHandsThePortOver() {
    ConnectedWindow w;
    w.form.Image2DblClick();  // shows the service buttons
    w.form.Button_GPS_ColdStart->click();
    QCOMPARE(w.MemoLines(),
             QStringList({"GPS2VCOM ON...", "GPS Cold Start...",
                          "GPS/NMEA enabled,closing COM port...", "Device disconnected."}));
    QCOMPARE(w.form.BitBtn_connect->text(), QString("Connect"));
    QVERIFY(w.form.Button_GPS_ColdStart->isEnabled());
  }

  void trackTagsAndTheCommonButtons() {
    ConnectedWindow w;
    trackTagClicks = 0;
    const size_t before = w.watch->Requests().size();
    for (int click = 0; click < 4; ++click) w.form.Button5Click();
    QCOMPARE(w.RequestIdsSince(before).size(), size_t{12});  // 3 clicks x 4 tracks
    QCOMPARE(w.MemoLines().size(), 15);

    // Shown means not hidden: "Log Clear" sits on a page that is not in front.
    auto shown = [&w] {
      return !w.form.Button_Power_Off->isHidden() && !w.form.Button_clearlog->isHidden();
    };
    auto hidden = [&w] {
      return w.form.Button_Power_Off->isHidden() && w.form.Button_clearlog->isHidden();
    };
    QVERIFY(shown());
    // The first double click changes nothing visible, the second hides both.
    QTest::mouseDClick(w.form.Common_Command, Qt::LeftButton);
    QVERIFY(shown());
    QTest::mouseDClick(w.form.Common_Command, Qt::LeftButton);
    QVERIFY(hidden());
    QTest::mouseDClick(w.form.Common_Command, Qt::LeftButton);
    QVERIFY(shown());
  }
};

QTEST_MAIN(DeviceFunctionsTest)
#include "device_functions_test.moc"
