// Enter in the window (a list or a text box keeps it: the user-name box
// writes the name, the file box loads the file; elsewhere Connect/Disconnect
// is the default), and a window that grows with the point table, the message
// log and the top groups and is the same size next time.
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "app/zqtest_main.h"
#include "device/connection.h"
#include "tests/support/window_on_watch.h"

using namespace zq37;

class KeysAndSizeTest : public QObject {
  Q_OBJECT

 private slots:
  void enterPicksInAListWritesTheNameLoadsTheFileAndElsewhereDisconnects() {
    test::WindowOnWatch w;
    w.Connect();
    QCOMPARE(w.MemoLines().last(), QString("Device connected "));
    const QString log = w.dir.filePath("log.sbp");
    w.form.Edit_Filename->setText(log);
    w.form.Button_downloadlog->click();
    QVERIFY(QFile::exists(log));
    QApplication::setActiveWindow(&w.form);
    QVERIFY(QTest::qWaitForWindowActive(&w.form));

    // In the open GMT list Enter picks the next offset, and only that.
    QComboBox* gmt = w.form.ComboBox_utc_offset;
    const int before = gmt->currentIndex();
    gmt->setFocus();
    gmt->showPopup();
    QTRY_VERIFY(gmt->view()->isVisible());
    QTest::keyClick(gmt->view(), Qt::Key_Down);
    QTest::keyClick(gmt->view(), Qt::Key_Return);
    QTRY_VERIFY(!gmt->view()->isVisible());
    QCOMPARE(gmt->currentIndex(), before + 1);
    QCOMPARE(connection.linkConnected, 1);

    // In the user-name box Enter writes the name.
    w.form.Edit_username->setFocus();
    w.form.Edit_username->setText("ann");
    QTest::keyClick(w.form.Edit_username, Qt::Key_Return);
    QCOMPARE(w.MemoLines().last(), QString("Username updated successfully."));
    QCOMPARE(QString::fromStdString(connection.deviceUserName), QString("ann"));
    QCOMPARE(connection.linkConnected, 1);

    // In the file box of "File Selection" Enter loads the file, typed path
    // or not; an empty box does nothing.
    w.form.Edit_Filename->setFocus();
    QTest::keyClick(w.form.Edit_Filename, Qt::Key_Return);
    QCOMPARE(w.MemoLines().last(), QString("Total SBP file size=39488, points=1234"));
    QVERIFY(w.MemoLines().contains("Load SBP file " + log));
    w.form.Edit_Filename->clear();
    QTest::keyClick(w.form.Edit_Filename, Qt::Key_Enter);
    QCOMPARE(connection.linkConnected, 1);

    // The closed list and any other text box keep their Enter too.
    gmt->setFocus();
    QTest::keyClick(gmt, Qt::Key_Return);
    w.form.Edit_POI[0]->setFocus();
    QTest::keyClick(w.form.Edit_POI[0], Qt::Key_Return);
    QCOMPARE(connection.linkConnected, 1);

    // Elsewhere Enter is the default button: it disconnects, and connects again.
    w.form.CheckBox_sbp_header->setFocus();
    QTest::keyClick(w.form.CheckBox_sbp_header, Qt::Key_Return);
    QCOMPARE(w.MemoLines().last(), QString("Device disconnected."));
    QCOMPARE(connection.linkConnected, 0);
    QTest::keyClick(w.form.CheckBox_sbp_header, Qt::Key_Enter);
    QCOMPARE(w.MemoLines().last(), QString("Device connected "));
    QVERIFY(w.boxes.isEmpty());
  }

  void theTableTheLogAndTheTopGroupsTakeTheNewRoomAndTheSizeIsKept() {
    test::WindowOnWatch w;
    QCOMPARE(w.form.size(), QSize(646, 576));
    QCOMPARE(w.form.minimumSize(), QSize(646, 576));
    const QRect table = w.form.StringGrid1->geometry();
    const QRect memo = w.form.Memo_MP->geometry();
    const QRect port = w.form.GroupBox_Port->geometry();
    const QRect fileBox = w.form.Edit_Filename->geometry();
    const QRect connect = w.form.BitBtn_connect->geometry();
    const QRect commands = w.form.Common_Command->geometry();
    const QRect download = w.form.Button_downloadlog->geometry();
    const QRect logo = w.form.Image2->geometry();

    w.form.resize(646 + 300, 576 + 200);
    QTRY_COMPARE(w.form.size(), QSize(946, 776));
    // 150 of the 200 new pixels of height go to the table, 50 to the log.
    QCOMPARE(w.form.StringGrid1->geometry(), table.adjusted(0, 0, 300, 150));
    QCOMPARE(w.form.Memo_MP->geometry(), memo.adjusted(0, 150, 300, 200));
    // The top groups stretch with the width; what is in them and on the
    // pages spreads over the new room and keeps its size.
    QCOMPARE(w.form.GroupBox_Port->geometry(), port.adjusted(0, 0, 300, 0));
    QCOMPARE(w.form.Common_Command->geometry(), commands.adjusted(0, 0, 300, 0));
    QVERIFY(w.form.BitBtn_connect->x() > connect.x() + 150);
    QCOMPARE(w.form.BitBtn_connect->size(), connect.size());
    QVERIFY(w.form.BitBtn_connect->geometry().right() <= w.form.GroupBox_Port->width());
    QVERIFY(w.form.Button_downloadlog->x() > download.x() + 100);
    QVERIFY(w.form.Button_downloadlog->y() > download.y());
    QCOMPARE(w.form.Button_downloadlog->size(), download.size());
    QCOMPARE(w.form.Image2->geometry(), logo);
    QCOMPARE(w.form.Edit_Filename->geometry(), fileBox);
    // The extra area stays beyond the right edge.
    QVERIFY(w.form.Button_Log_info->mapTo(&w.form, QPoint(0, 0)).x() >= w.form.width());
    QVERIFY(w.form.Memo1->x() >= w.form.width());

    w.form.resize(300, 200);  // never smaller than designed
    QTRY_COMPARE(w.form.size(), QSize(646, 576));
    QCOMPARE(w.form.StringGrid1->geometry(), table);
    QCOMPARE(w.form.GroupBox_Port->geometry(), port);
    QCOMPARE(w.form.BitBtn_connect->geometry(), connect);
    QCOMPARE(w.form.Button_downloadlog->geometry(), download);

    w.form.resize(900, 700);
    QTRY_COMPARE(w.form.size(), QSize(900, 700));
    QVERIFY(w.form.close());
    SettingsStore saved(w.settings.path());
    saved.Load();
    TForm1 again(saved);
    again.show();
    QCOMPARE(again.size(), QSize(900, 700));
    QCOMPARE(again.StringGrid1->width(), table.width() + 900 - 646);
  }
};

QTEST_MAIN(KeysAndSizeTest)
#include "keys_and_size_test.moc"
