// "Log Convert" in the window: the file named on the "Log Data" page becomes
// files in the working directory; the memo, the statistic label, the hidden
// boxes and the KML viewer follow; the window keeps painting meanwhile.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <fstream>

#include "app/zqtest_main.h"
#include "device/settings_store.h"
#include "export/export_counters.h"
#include "link/platform.h"
#include "tests/export/small_log.h"

using namespace zq37;

namespace {

// A window whose working directory is a folder of its own.
struct WindowInFolder {
  // Remembers the folder it started in so the destructor can go back; the settings file lives in
  // the temporary folder, so nothing reaches the user's own settings.
  WindowInFolder()
      : previous(QDir::currentPath()),
        settings(dir.filePath("zq37link.ini").toStdString()),
        form(settings) {
    // Conversion writes its files into the current folder, so making dir current keeps every
    // output inside the temporary folder, where the tests look for them.
    QDir::setCurrent(dir.path());
    // Zeroes the shared export counters, so counts left from an earlier test in the same process
    // do not show up here.
    exportCounters = ExportCounters{};
    // Only the Ui of the platform is replaced; the destructor's UseDefaultPlatform puts the whole
    // platform back.
    platform.ui = &form;
    form.messageBoxHook = [this](const QString& text) { boxes << text; };
    form.openHook = [this](const QString& target) { opened << target; };
    // An empty scan means no port is listed, so no test here touches a serial port.
    form.SetPortScanner([] { return std::optional<std::vector<std::string>>({}); });
    form.show();
  }
  ~WindowInFolder() {
    // Runs before the members are destroyed, so the folder is left before QTemporaryDir removes
    // it.
    QDir::setCurrent(previous);
    UseDefaultPlatform();
  }
  void WriteLog(const QString& name, const std::vector<uint8_t>& bytes) {
    std::ofstream(dir.filePath(name).toStdString(), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
  }
  // A converter that takes its time and writes a few bytes to the file after -F.
  void UseSlowStandInGpsBabel() {
    QDir(dir.path()).mkdir("bin");
    const QString script = dir.filePath("bin/gpsbabel");
    // The script waits 0.3 s, then for each -F argument writes a line into the file named by the
    // next argument.
    std::ofstream(script.toStdString())
        << "#!/bin/sh\nsleep 0.3\n"
           "while [ $# -gt 0 ]; do [ \"$1\" = -F ] && echo made > \"$2\"; shift; done\n";
    // Without the owner's execute bit the shell could not run the script.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    savedPath = qgetenv("PATH");
    // Putting bin first on PATH makes this script win over any gpsbabel installed on the system;
    // the colon separator is the POSIX form.
    qputenv("PATH", dir.filePath("bin").toLocal8Bit() + ":" + savedPath);
  }
  QStringList MemoLines() const {
    QStringList lines = form.Memo_MP->toPlainText().split('\n');
    lines.removeAll(QString());
    return lines;
  }

  QTemporaryDir dir;
  QString previous;
  SettingsStore settings;
  TForm1 form;
  QStringList boxes;
  QStringList opened;
  QByteArray savedPath;
};

}  // namespace

class ConvertPageTest : public QObject {
  Q_OBJECT

 private slots:
  void convertsTheNamedFileWhileTheWindowKeepsPainting() {
    WindowInFolder w;
    w.UseSlowStandInGpsBabel();
    QDir(w.dir.path()).mkdir("logs");
    w.WriteLog("logs/small.sbp", test::SmallLogFile());
    w.form.Edit_Filename->setText(w.dir.filePath("logs/small.sbp"));
    w.form.CheckBox_Google_Earth_View->setChecked(true);

    // A timer that fires during the run finds the conversion under way.
    bool ranDuringConversion = false;
    // The 100 ms timer can only fire if the window runs its event loop during the click; since the
    // script sleeps 300 ms, a disabled button at that moment shows the conversion still under way.
    QTimer::singleShot(100, &w.form,
                       [&] { ranDuringConversion = !w.form.BitBtn_offline_convert->isEnabled(); });
    w.form.BitBtn_offline_convert->click();
    // PATH is restored right after the click, before any check can fail and return early.
    qputenv("PATH", w.savedPath);

    QVERIFY(ranDuringConversion);
    QVERIFY(w.form.BitBtn_offline_convert->isEnabled());
    QCOMPARE(
        w.MemoLines(),
        QStringList({"converting...",
                     "small.gpx and small.kml leave out 4 of 6 records (3 have an "
                     "impossible date or time, 1 has a millisecond count over 999).",
                     "small.csv CSV file created.", "small.kml(plt,nmea,gpx) files generated"}));
    QCOMPARE(w.form.Label_convert_statistic->text(), QString("[Total:6,No Fix:0,Bad:3]"));
    QCOMPARE(w.form.Edit_StringGrid->text(), w.dir.filePath("logs/small.sbp"));
    // A KML viewer is opened through openHook only because the Google Earth box was ticked above.
    QCOMPARE(w.opened, QStringList({QDir(w.dir.path()).absoluteFilePath("small.kml")}));
    QCOMPARE(w.form.CGauge_uart->value(), w.form.CGauge_uart->maximum());
    for (const char* file : {"small.nmea", "small.plt", "small.csv", "small.gpx", "small.kml"}) {
      QVERIFY2(QFile::exists(w.dir.filePath(file)), file);
    }
    QVERIFY(w.boxes.isEmpty());
  }

  // The second file holds the same small log that converts in the test above, so its refusal comes
  // from its name alone.
  void refusalsInBoxes() {
    WindowInFolder w;
    w.form.Edit_Filename->setText(w.dir.filePath("none.sbp"));
    w.form.BitBtn_offline_convert->click();
    w.WriteLog("log.bin", test::SmallLogFile());
    w.form.Edit_Filename->setText(w.dir.filePath("log.bin"));
    w.form.BitBtn_offline_convert->click();
    QCOMPARE(w.boxes, QStringList({"File not exist!", "Wrong .SBP file Error"}));
    QCOMPARE(w.form.Label_convert_statistic->text(), QString());
    QVERIFY(w.MemoLines().isEmpty());
  }

  void hiddenSplitBoxCutsTheLog() {
    WindowInFolder w;
    QVERIFY(w.form.CheckBox_split_sbp->isHidden());
    QVERIFY(!w.form.CheckBox_split_sbp->isChecked());
    QVERIFY(w.form.CheckBox_splite_track->isHidden());
    QVERIFY(w.form.CheckBox_splite_track->isChecked());
    QCOMPARE(w.form.CheckBox_split_sbp->text(), QString("Split sbp"));
    QCOMPARE(w.form.CheckBox_splite_track->text(), QString("Split Log"));

    std::vector<sim::LogFix> fixes(2);
    fixes[0].utc = sim::PackUtc({2014, 6, 1, 8, 0, 0});
    // The two fixes lie an hour and a second apart and come out as two numbered SBP parts.
    fixes[1].utc = sim::PackUtc({2014, 6, 1, 9, 0, 1});
    w.WriteLog("trip.sbp", test::RecordsOf(fixes));
    w.form.Edit_Filename->setText(w.dir.filePath("trip.sbp"));
    w.form.CheckBox_split_sbp->setChecked(true);
    w.form.BitBtn_offline_convert->click();
    QCOMPARE(w.MemoLines(), QStringList({"converting...", "trip_X000.SBP created.",
                                         "trip_X001.SBP created.", "trip.csv CSV file created."}));
    // With the split on, the expected statistic stays at zero and no NMEA file is made: only the
    // SBP parts and the CSV appear.
    QCOMPARE(w.form.Label_convert_statistic->text(), QString("[Total:0,No Fix:0,Bad:0]"));
    QVERIFY(!QFile::exists(w.dir.filePath("trip.nmea")));
  }
};

// QTEST_MAIN creates the QApplication that the window's widgets need before running the slots.
QTEST_MAIN(ConvertPageTest)
#include "convert_page_test.moc"
