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
#include "library/sessions_view.h"
#include "library/utc_text.h"
#include "link/ui.h"

namespace zq37 {

namespace {

// The library's gauge as a progress dialog, kept responsive while it adds.
class ProgressUi final : public Ui {
 public:
  // Keeps only a reference, so the dialog must outlive this object, as it does in AddFolder, where
  // both are locals.
  explicit ProgressUi(QProgressDialog& dialog) : dialog_(dialog) {}
  // Messages, memo lines and the cursor are dropped, and any question is answered no, so adding
  // never waits on the user.
  void AppendMemoLine(std::string_view) override {}
  void ShowMessage(std::string_view) override {}
  bool AskYesNo(std::string_view) override { return false; }
  void SetBusyCursor(bool) override {}
  void SetGaugeMax(uint32_t max) override { dialog_.setMaximum(static_cast<int>(max)); }
  void SetGaugePosition(uint32_t position) override {
    dialog_.setValue(static_cast<int>(position));
  }
  // Advances the bar by one from wherever it stands.
  void StepGauge() override { dialog_.setValue(dialog_.value() + 1); }
  int GaugeTag() const override { return 0; }
  void SetGaugeTag(int) override {}
  // Lets the dialog repaint and the window handle its events between the steps of an add.
  void PumpMessages() override { QCoreApplication::processEvents(); }
  void OpenWithShell(std::string_view) override {}

 private:
  QProgressDialog& dialog_;
};

}  // namespace

void SessionsWindow::FillYears() {
  // The chosen year is remembered by its data, not its index, so it is chosen again if it still
  // has sessions; otherwise the list falls back to All years.
  const QVariant chosen = year->currentData();
  // Set while the list is cleared and refilled, so the index changes this causes do not refill the
  // table.
  filling_ = true;
  year->clear();
  year->addItem("All years", 0);
  // All years carries 0, which Shows reads as no filter.
  for (const int y : library::SessionYears(rows_)) year->addItem(QString::number(y), y);
  const int again = year->findData(chosen);
  year->setCurrentIndex(again < 0 ? 0 : again);
  filling_ = false;
}

bool SessionsWindow::Shows(const library::SessionRow& s) const {
  const int chosen = year->currentData().toInt();
  // Zero, the data of All years, lets every row through.
  return chosen == 0 || library::YearOf(s.startMs) == chosen;
}

bool SessionsWindow::Ask(const QString& question) {
  if (yesNoHook) return yesNoHook(question);
  return QMessageBox::question(this, windowTitle(), question) == QMessageBox::Yes;
}

void SessionsWindow::AddFolder(const QString& folder) {
  // No cancel button (empty text) and a 0 to 0 range, which shows a busy bar until the library
  // sets a maximum; the dialog appears only if the add takes longer than 300 ms.
  QProgressDialog progress("Adding the logs of " + folder + "...", QString(), 0, 0, this);
  progress.setWindowModality(Qt::WindowModal);
  progress.setMinimumDuration(300);
  ProgressUi ui(progress);
  // The returned text is what the library says about the add; it is told once the table has been
  // reloaded.
  const std::string said = library::AddFolder(db_, folder.toStdString(), ui);
  progress.close();
  Reload();
  Tell(QString::fromStdString(said));
}

void SessionsWindow::ForgetSelected() {
  const library::SessionRow* session = Selected();
  if (session == nullptr) {
    Tell("Select the session to forget first.");
    return;
  }
  // Declining leaves the library and the table as they were.
  if (!Ask(QString::fromStdString(library::ForgetQuestion(*session)))) return;
  const std::string failed = library::Forget(db_, *session);
  if (!failed.empty()) Tell(QString::fromStdString(failed));
  // Reloaded even after a failure, so the table shows what the library holds.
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
    // Only the rows of the chosen year are exported, in the order of rows_, not in the table's
    // sort order.
    if (Shows(s)) shown.push_back(s);
  }
  const std::string csv = library::SessionsCsv(shown, kmh->isChecked());
  // Written whole under a temporary name, then renamed over the file.
  QSaveFile out(file);
  // A failed open, a short write or a failed commit reports QSaveFile's error; an uncommitted
  // QSaveFile leaves the existing file untouched.
  if (!out.open(QIODevice::WriteOnly) ||
      out.write(csv.data(), static_cast<qint64>(csv.size())) != static_cast<qint64>(csv.size()) ||
      !out.commit()) {
    Tell(file + " could not be written: " + out.errorString() + ".");
    return false;
  }
  return true;
}

}  // namespace zq37
