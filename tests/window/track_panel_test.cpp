// The ZQ19 track panel on the simulated watch and the virtual clock: what
// it shows before and after a download, deleting a ticked track, and the
// refusals without a watch. The conversions run the real GPSBabel and the
// naming helper of this build.
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <filesystem>

#include "app/zqtest_main.h"
#include "link/message_ids.h"
#include "sim/track_image.h"
#include "tests/support/window_on_watch.h"

using namespace zq37;

class TrackPanelTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() {
    const std::string path = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    setenv("PATH",
           (std::filesystem::path(ZQ37_NAMING_PROGRAM).parent_path().string() + ":" + path).c_str(),
           1);
  }

  void downloadShowsEachTracksPointsAndDeletingReadsAgain() {
    test::WindowOnWatch w;
    w.WorkInOwnFolder();
    // As the window starts: the edits show their names; four boxes ticked.
    for (int t = 0; t < 4; ++t) {
      QCOMPARE(w.form.Edit_trk[t]->text(), QString("Edit_trk%1").arg(t + 1));
      QVERIFY(w.form.CheckBox_track[t]->isChecked());
    }
    QVERIFY(w.form.TRK_Download->isVisibleTo(w.form.Panel_TRK));
    QVERIFY(!w.form.TRK_Upload->isVisibleTo(w.form.Panel_TRK));
    QVERIFY(!w.form.Button_TRK_TO_RMC->isVisibleTo(w.form.Panel_TRK));

    w.form.TRK_Download->click();
    QCOMPARE(w.boxes, QStringList({"Com Port Error!"}));
    w.form.TRK_Erase->click();
    QCOMPARE(w.boxes.last(), QString("Com port error!"));
    QCOMPARE(w.watch->Requests().size(), size_t{0});

    w.Connect();
    w.form.Memo_MP->clear();
    w.form.TRK_Download->click();
    const std::vector<uint8_t> image = sim::BuildTrackImage(w.watch->Config().seed);
    for (uint32_t t = 0; t < 4; ++t) {
      QCOMPARE(w.form.Edit_trk[t]->text(), QString::number(sim::CountTrackPoints(image, t)));
    }
    QVERIFY(w.form.Memo1->toPlainText().contains("===Summary===\n65KB,"));
    QVERIFY(QFile::exists(w.dir.filePath("ZQ19_TRK_64KB.bin")));
    QCOMPARE(w.MemoLines().last(), QString("TRK To RMC/GPX/KML conversion completed."));
    QVERIFY2(!w.MemoLines().join("\n").contains("not"), qPrintable(w.MemoLines().join("\n")));

    for (int t = 1; t < 4; ++t) w.form.CheckBox_track[t]->setChecked(false);
    const int erasesBefore = w.RequestsWithId(kMsgTrackErase);
    w.form.TRK_Erase->click();
    QCOMPARE(w.RequestsWithId(kMsgTrackErase) - erasesBefore, 4);
    QCOMPARE(w.form.Edit_trk[0]->text(), QString("0"));
    QCOMPARE(w.form.Edit_trk[1]->text(), QString::number(sim::CountTrackPoints(image, 1)));
    QVERIFY(w.MemoLines().contains("Track 1 deleted."));
    QVERIFY(w.form.TRK_Erase->isEnabled());
    QCOMPARE(w.boxes.size(), 2);
  }
};

QTEST_MAIN(TrackPanelTest)
#include "track_panel_test.moc"
