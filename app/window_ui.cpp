// The window as the core's Ui: the message log (Memo_MP), message boxes and
// questions, the busy cursor, the progress gauge, message pumping and the
// desktop's opener. The core reaches the user only through these.
#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QUrl>
#include <algorithm>

#include "app/zqtest_main.h"
#include "form/form_controls.h"

namespace zq37 {

namespace {

QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The gauge's look while a transfer runs, and while none does: the red
// ground of a running gauge would read as an error when nothing runs.
constexpr const char* kGaugeRunningStyle =
    "QProgressBar { background: red; color: white; border: 1px solid #404040; }"
    "QProgressBar::chunk { background: navy; }";
constexpr const char* kGaugeIdleStyle = "QProgressBar { border: 1px solid #404040; }";

// The bar counts tenths of a percent.
constexpr int kGaugeSteps = 1000;

constexpr const char* kClearMessagesQuestion = "Clear the messages?";

}  // namespace

void TForm1::AppendMemoLine(std::string_view line) { Memo_MP->appendPlainText(ToQString(line)); }

void TForm1::ShowMessage(std::string_view text) {
  if (messageBoxHook) {
    messageBoxHook(ToQString(text));
    return;
  }
  QMessageBox box(QMessageBox::NoIcon, kApplicationTitle, ToQString(text), QMessageBox::Ok, this);
  box.exec();
}

bool TForm1::AskYesNo(std::string_view question) {
  // The line beside Cancel says what the watch is doing; while the user is
  // still asked, it does nothing yet (a No leaves it undone).
  const bool captionShown = Label_busy->isVisible();
  Label_busy->hide();
  bool yes = false;
  if (yesNoHook) {
    yes = yesNoHook(ToQString(question));
  } else {
    QMessageBox box(QMessageBox::Question, kApplicationTitle, ToQString(question),
                    QMessageBox::Yes | QMessageBox::No, this);
    box.setDefaultButton(QMessageBox::No);
    yes = box.exec() == QMessageBox::Yes;
  }
  if (yes && captionShown) Label_busy->show();
  return yes;
}

void TForm1::SetBusyCursor(bool busy) {
  // Qt stacks override cursors; the window keeps at most one.
  if (busy == busyCursorShown_) return;
  busyCursorShown_ = busy;
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

void TForm1::SetGaugeMax(uint32_t max) {
  gaugeMax_ = max;
  CGauge_uart->setRange(0, kGaugeSteps);
  CGauge_uart->setStyleSheet(kGaugeRunningStyle);
  CGauge_uart->setFormat("%p%");
  CGauge_uart->setTextVisible(true);
  ShowGaugeValue();
}

void TForm1::SetGaugePosition(uint32_t position) {
  gaugeValue_ = position;
  ShowGaugeValue();
}

void TForm1::StepGauge() {
  ++gaugeValue_;
  ShowGaugeValue();
}

// The bar shows tenths of a percent, so a step per received byte only
// repaints when the bar actually moves.
void TForm1::ShowGaugeValue() {
  const int permille = gaugeMax_ == 0 ? 0
                                      : static_cast<int>(std::min<uint64_t>(
                                            kGaugeSteps, uint64_t{gaugeValue_} * kGaugeSteps /
                                                             gaugeMax_));
  if (permille != CGauge_uart->value()) CGauge_uart->setValue(permille);
}

void TForm1::ShowGaugeIdle(const QString& text) {
  gaugeValue_ = 0;
  CGauge_uart->setValue(0);
  CGauge_uart->setStyleSheet(kGaugeIdleStyle);
  CGauge_uart->setFormat(text);
  CGauge_uart->setTextVisible(!text.isEmpty());
}

bool TForm1::GaugeFull() const { return CGauge_uart->value() == CGauge_uart->maximum(); }

void TForm1::PumpMessages() { QCoreApplication::processEvents(); }

void TForm1::OpenWithShell(std::string_view pathOrLink) {
  const QString target = ToQString(pathOrLink).trimmed();
  if (openHook) {
    openHook(target);
    return;
  }
  const QUrl url = target.contains("://") ? QUrl(target) : QUrl::fromLocalFile(target);
  if (!QDesktopServices::openUrl(url)) {
    ShowMessage("Cannot open " + target.toStdString() +
                ": no program on this computer is set up to open " +
                (url.isLocalFile() ? "this kind of file." : "web links (a web browser).") +
                " Install one, or open it yourself.");
  }
}

// A double click is also how a word is selected: the messages (the "Saved"
// lines among them) go only when the user says so.
void TForm1::Memo_MPDblClick() {
  if (AskYesNo(kClearMessagesQuestion)) Memo_MP->clear();
}

}  // namespace zq37
