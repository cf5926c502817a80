// The Sessions window's management of the library: refresh, the year
// filter, adding a folder, forgetting a session, a log's folder, the CSV
// export, and the state of each row's file.
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDesktopServices>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressDialog>
#include <QSaveFile>
#include <QUrl>
#include <set>

#include "app/sessions_window.h"
#include "library/library_add.h"
#include "library/library_open.h"
#include "library/library_store.h"
#include "library/session_csv.h"
#include "library/utc_text.h"
#include "link/ui.h"

namespace zq37 {

namespace {

int YearOf(int64_t ms) { return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).date().year(); }

// The library's gauge as a progress dialog, kept responsive while it adds.
class ProgressUi final : public Ui {
 public:
  explicit ProgressUi(QProgressDialog& dialog) : dialog_(dialog) {}
  void AppendMemoLine(std::string_view) override {}
  void ShowMessage(std::string_view) override {}
  bool AskYesNo(std::string_view) override { return false; }
  void SetBusyCursor(bool) override {}
  void SetGaugeMax(uint32_t max) override { dialog_.setMaximum(static_cast<int>(max)); }
  void SetGaugePosition(uint32_t position) override {
    dialog_.setValue(static_cast<int>(position));
  }
  void StepGauge() override { dialog_.setValue(dialog_.value() + 1); }
  int GaugeTag() const override { return 0; }
  void SetGaugeTag(int) override {}
  void PumpMessages() override { QCoreApplication::processEvents(); }
  void OpenWithShell(std::string_view) override {}

 private:
  QProgressDialog& dialog_;
};

}  // namespace

void SessionsWindow::FillYears() {
  const QVariant chosen = year->currentData();
  std::set<int> years;
  for (const library::SessionRow& s : rows_) years.insert(YearOf(s.startMs));
  filling_ = true;
  year->clear();
  year->addItem("All years", 0);
  for (auto it = years.rbegin(); it != years.rend(); ++it) year->addItem(QString::number(*it), *it);
  const int again = year->findData(chosen);
  year->setCurrentIndex(again < 0 ? 0 : again);
  filling_ = false;
}

bool SessionsWindow::Shows(const library::SessionRow& s) const {
  const int chosen = year->currentData().toInt();
  return chosen == 0 || YearOf(s.startMs) == chosen;
}

bool SessionsWindow::Ask(const QString& question) {
  if (yesNoHook) return yesNoHook(question);
  return QMessageBox::question(this, windowTitle(), question) == QMessageBox::Yes;
}

QString SessionsWindow::FileState(const library::SessionRow& s) {
  library::FileStamp stamp;
  if (!library::StampOf(s.path, stamp)) return "missing";
  if (stamp.size != s.fileSize || stamp.mtimeNs != s.fileMtimeNs) return "changed";
  return "";
}

void SessionsWindow::AddFolder(const QString& folder) {
  std::vector<std::string> missing;
  const std::vector<std::string> files = library::CollectLogFiles({folder.toStdString()}, missing);
  QProgressDialog progress("Adding the logs of " + folder + "...", QString(), 0,
                           static_cast<int>(files.size()), this);
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(300);
  ProgressUi ui(progress);
  const library::AddCounts counts = library::AddLogFiles(db_, files, ui, library::NowMs());
  progress.close();
  Reload();
  QString said = QString::fromStdString(library::AddSummaryLine(counts));
  if (counts.failed > 0) said += "\nAdding failed for " + QString::fromStdString(counts.firstError);
  Tell(said);
}

void SessionsWindow::ForgetSelected() {
  const library::SessionRow* session = Selected();
  if (session == nullptr) {
    Tell("Select the session to forget first.");
    return;
  }
  const QString start = QString::fromStdString(library::FormatUtcSeconds(session->startMs));
  if (!Ask("Forget the session of " + start +
           "? It leaves the table and the personal bests, and stays forgotten when its "
           "log is added again.")) {
    return;
  }
  library::WriteTransaction transaction(db_);
  int changed = 0;
  if (!transaction.Began() || !library::ForgetSession(db_, session->id, changed) ||
      !transaction.Commit()) {
    Tell(QString::fromStdString("The session was not forgotten (" + db_.Error() + ")."));
  }
  Reload();
}

void SessionsWindow::OpenSelectedFolder() {
  const library::SessionRow* session = Selected();
  if (session == nullptr) {
    Tell("Select a session first.");
    return;
  }
  const QString folder = QFileInfo(QString::fromStdString(session->path)).absolutePath();
  if (openHook) {
    openHook(folder);
  } else if (!QDesktopServices::openUrl(QUrl::fromLocalFile(folder))) {
    Tell("The folder " + folder + " could not be opened.");
  }
}

bool SessionsWindow::ExportCsv(const QString& file) {
  std::vector<library::SessionRow> shown;
  for (const library::SessionRow& s : rows_) {
    if (Shows(s)) shown.push_back(s);
  }
  const std::string csv = library::SessionsCsv(shown, kmh->isChecked());
  // Written whole under a temporary name, then renamed over the file.
  QSaveFile out(file);
  if (!out.open(QIODevice::WriteOnly) ||
      out.write(csv.data(), static_cast<qint64>(csv.size())) != static_cast<qint64>(csv.size()) ||
      !out.commit()) {
    Tell(file + " could not be written: " + out.errorString() + ".");
    return false;
  }
  return true;
}

}  // namespace zq37
