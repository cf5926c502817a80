// The "Test" page's self-test in the window, on the simulated watch and the
// virtual clock: the boxes it reads, what it paints, the group toggles and
// the production line's end steps.
#include <QCheckBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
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
#include "sim/simulated_channel.h"
#include "sim/watch_model.h"
#include "tests/support/window_on_watch.h"

using namespace zq37;

namespace {

// A connected window on a fresh simulated watch; requests are counted from
// the end of the connect.
struct ConnectedWindow : test::WindowOnWatch {
  // Connects, then clears Memo_MP and records how many requests the watch has had, so each test
  // sees only what the self-test writes and sends after the connect.
  explicit ConnectedWindow(sim::WatchConfig config = {}) : WindowOnWatch(std::move(config)) {
    Connect();
    form.Memo_MP->clear();
    firstRequest = watch->Requests().size();
  }
  // Hides the base overload: the starting index is always firstRequest, so the list begins with
  // the self-test's first request.
  std::vector<int> RequestIdsSince() const { return WindowOnWatch::RequestIdsSince(firstRequest); }
  // Looks a box up by its tag in CheckBox_TestItem, so tests use the tag constants rather than
  // positions on the page.
  QCheckBox* Box(int tag) const { return form.CheckBox_TestItem[tag]; }
  // Judges a colour by searching the widget's style sheet text for the colour string, not by
  // reading painted pixels.
  bool Shows(const QWidget* w, const char* colour) const {
    return w->styleSheet().contains(colour);
  }

  // Stays 0 until the constructor sets it; the probe window in the no-acknowledgement test reads
  // it as the number of requests the connect made.
  size_t firstRequest = 0;
};

// Style sheet colours that mark a passed item (green) or a failed one (red).
constexpr const char* kGreen = "#60d060";
constexpr const char* kRed = "#ff6060";

}  // namespace

class SelfTestPageTest : public QObject {
  Q_OBJECT

 private slots:
  // Every entry of TestItems() is checked against its box: caption, Tag property, checked state at
  // start and whether it is offered.
  void pageStaysHiddenAndItsBoxesStartAsDesigned() {
    ConnectedWindow w;
    QVERIFY(!w.form.PageControl->isTabVisible(w.form.PageControl->indexOf(w.form.TabBIT)));
    QCOMPARE(w.form.GroupBoxTestItems->title(), QString("Auto Test "));
    QCOMPARE(w.form.Label_PCBA_Test->text(), QString::fromUtf8("單板檢測項目") + QString(10, ' '));
    QCOMPARE(w.form.Label_VIS_TEST->text(), QString::fromUtf8("目視檢測項目") + QString(13, ' '));
    for (const TestItem& item : TestItems()) {
      QCheckBox* box = w.Box(item.tag);
      QCOMPARE(box->text(), QString(item.caption));
      QCOMPARE(box->property("Tag").toInt(), item.tag);
      QCOMPARE(box->isChecked(), item.checkedAtStart);
      QCOMPARE(box->isVisibleTo(w.form.GroupBoxTestItems), item.offered);
    }
    QVERIFY(w.form.ImageGRAY->isVisibleTo(w.form.TabBIT));
    QVERIFY(!w.form.ImageGREEN->isVisibleTo(w.form.TabBIT));
    QVERIFY(w.form.Edit_abort->isHidden());
    QVERIFY(w.form.BitBtn_Test->isEnabled());
  }

  // Each group label toggles its whole group: the first clicks clear the board items and check the
  // visual ones, and a second board toggle checks the board items again but leaves the kTagGpsSnr
  // box unchecked.
  void groupTogglesClearTheBoardItemsAndCheckTheVisualOnes() {
    ConnectedWindow w;
    QTest::mouseClick(w.form.Label_PCBA_Test, Qt::LeftButton);
    QTest::mouseClick(w.form.Label_VIS_TEST, Qt::LeftButton);
    for (int tag : kBoardTestTags) QVERIFY(!w.Box(tag)->isChecked());
    for (int tag : kVisualTestTags) QVERIFY(w.Box(tag)->isChecked());
    w.form.Label_PCBA_TestClick();
    for (int tag : kBoardTestTags) QVERIFY(w.Box(tag)->isChecked());
    QVERIFY(!w.Box(kTagGpsSnr)->isChecked());
  }

  // Only bit 0x20 fails, so the kTagRtc box turns red while kTagFlash stays green, and the result
  // image is the yellow one with no message box.
  void aFailedItemShowsYellowAndItsBoxRed() {
    sim::WatchConfig config;
    config.selfTestFailBits = 0x20;  // the clock
    ConnectedWindow w(config);
    w.form.BitBtn_TestClick();
    QVERIFY(w.boxes.isEmpty());
    QVERIFY(w.form.ImageYELLOWx->isVisibleTo(w.form.TabBIT));
    QVERIFY(!w.form.ImageGRAY->isVisibleTo(w.form.TabBIT));
    QVERIFY(w.Shows(w.Box(kTagRtc), kRed));
    QVERIFY(w.Shows(w.Box(kTagFlash), kGreen));
    QCOMPARE(w.form.Edit_batt->text(), QString("423"));
    QCOMPARE(w.form.Edit_GPS_Ver_Read->text(), QString("GN_3.84_3187"));
    QVERIFY(w.Shows(w.form.Edit_GPS_Ver_Read, kRed));  // "0" is not in it
    QCOMPARE(w.form.Edit_TS_Ver_Read->text(), QString("TS2.10"));
    QVERIFY(w.Shows(w.form.Edit_TS_Ver_Read, kGreen));
    QVERIFY(w.form.BitBtn_Test->isEnabled());
    QCOMPARE(w.form.Edit_abort->text(), QString("12"));
  }

  // The probe counts the connect's requests; with N of them answered once each, dropping answer
  // N+1 drops exactly the self-test's acknowledgement.
  void noAcknowledgementShowsRedAndStillRunsTheEndSteps() {
    // The connection's requests are each answered once; the next answer is
    // the self-test's acknowledgement.
    uint32_t connectionAnswers = 0;
    {
      ConnectedWindow probe;
      connectionAnswers = static_cast<uint32_t>(probe.firstRequest);
    }
    sim::WatchConfig config;
    config.faults.dropAnswer = connectionAnswers + 1;
    ConnectedWindow w(config);
    w.form.CheckBox_auto_log_clear->setChecked(true);
    w.form.CheckBox_auto_poweroff->setChecked(true);
    // Auto clear and auto power off still run after the timeout; the expected requests below are
    // the self-test, the log area query, two memory reads, the power off and the end of the
    // connection.
    w.form.BitBtn_TestClick();
    // The power off ends the connection: 14 says goodbye.
    QCOMPARE(w.boxes, QStringList({"BIT Timeout Error"}));
    QVERIFY(w.form.ImageRED->isVisibleTo(w.form.TabBIT));
    QVERIFY(w.Shows(w.Box(kTagRtc), "#c0c0c0"));  // asked, never judged
    // The log was never downloaded here, so the clear asks the other question.
    QCOMPARE(w.questions, QStringList({QString::fromStdString(library::NotDownloadedQuestion(1234))}));
    QCOMPARE(w.RequestIdsSince(), std::vector<int>({kMsgSelfTest, kMsgLogAreaInfo, kMsgReadMemory,
                                                     kMsgReadMemory, kMsgPowerOff, kMsgEndConnection}));
    // The power off closed the port, so no active port remains.
    QVERIFY(activePort == nullptr);
    QVERIFY(w.form.BitBtn_Test->isEnabled());
  }

  // With only kTagGpsSnr checked the run counts as nothing selected: it stops before any request
  // and, although auto power off is ticked, the port stays open.
  void nothingAskedForStopsBeforeTheWatch() {
    ConnectedWindow w;
    w.form.Label_PCBA_TestClick();
    w.Box(kTagGpsSnr)->setChecked(true);
    w.form.CheckBox_auto_poweroff->setChecked(true);
    w.form.BitBtn_TestClick();
    QCOMPARE(w.boxes, QStringList({"No check items selected!"}));
    QVERIFY(w.RequestIdsSince().empty());
    QVERIFY(activePort != nullptr);
  }
};

QTEST_MAIN(SelfTestPageTest)
#include "self_test_page_test.moc"
