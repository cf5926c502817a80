/*
 * Implements the window's transfer guard. A TransferBusy made while no transfer is recorded is the
 * outermost one: it records its kind in the form, disables every device control with a tooltip
 * saying why it waits, and shows the busy line and Cancel. A guard made while another is alive
 * changes nothing. The destructor of the outermost guard restores each control as it found it,
 * resets a gauge left part-filled and clears the recorded kind. The Cancel, refusal and
 * exit-request handlers below read that recorded kind to decide whether a stop can be asked for.
 */
#include "app/transfer_busy.h"

#include <QLabel>
#include <QPushButton>

#include "link/transfer_stop.h"

namespace zq37 {

namespace {

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

TForm1::TransferBusy::TransferBusy(TForm1& form, TransferKind kind)
    : form_(form), outermost_(form.transfer_ == TransferKind::kNone) {
  if (!outermost_) return;
  form_.transfer_ = kind;
  form_.ShowGaugeIdle();
  const QString tip = "Waits: " + form_.WhyWaiting();
  for (QWidget* w : form_.DeviceControls()) {
    // Each control's enabled state and tooltip are saved first, so the destructor restores them as
    // they were rather than simply enabling them.
    held_.push_back(Held{w, w->isEnabled(), w->toolTip()});
    w->setEnabled(false);
    w->setToolTip(tip);
  }
  form_.Label_busy->setText(Text(TransferCaption(kind)));
  form_.Label_busy->show();
  // Cancel is shown for every kind but is enabled only for kinds that can be stopped.
  form_.Button_Cancel->setEnabled(TransferStoppable(kind));
  form_.Button_Cancel->setToolTip(Text(CancelHint(kind)));
  form_.Button_Cancel->show();
}

TForm1::TransferBusy::~TransferBusy() {
  if (!outermost_) return;
  for (const Held& h : held_) {
    // QPointer becomes null when a held control was deleted in the meantime; that control is
    // skipped.
    if (h.widget == nullptr) continue;
    h.widget->setEnabled(h.enabled);
    h.widget->setToolTip(h.toolTip);
  }
  form_.Label_busy->hide();
  form_.Button_Cancel->hide();
  // A transfer that did not finish leaves no part-filled red gauge behind.
  if (!form_.GaugeFull()) {
    // The gauge's text is "Cancelled" when a stop was requested, and empty otherwise.
    form_.ShowGaugeIdle(TransferStopRequested() != StopCause::kNone ? "Cancelled" : "");
  }
  // transfer_ is cleared last, after the display is restored.
  form_.transfer_ = TransferKind::kNone;
}

std::vector<QWidget*> TForm1::DeviceControls() const {
  return {BitBtn_connect,     Button_Power_Off,     Button_downloadlog,   Button_clearlog,
          Load_SBP,           BitBtn_offline_convert, Button_TOP10_Read,  Button_TOP10_Clear,
          Button_Read_Config, Button_Set_language,  Button_Factory_Reset, Button_update_username_bin,
          BitBtn_update_sno,  BitBtn_Test,          Button_VCON_ON,       Button_GPSVCOM_OFF,
          Button_GPSPWROFF,   Button_GPSPWRON,      Button_GPS_ColdStart, Button_Reboot,
          Button_off_and_clear, Button_Log_info,    Test_SBP_Header,      TRK_Download,
          TRK_Erase,          Button_TRK_TO_RMC,    TRK_Upload,           BitBtn1,
          Button1,            Button_POI_download,  Button_POI_upload,    Button_POI_delete,
          Button5,            Button_debug};
}

QString TForm1::WhyWaiting() const { return Text(WhyWaitingText(transfer_)); }

// Returns true and logs the reason when an operation already runs, so the caller drops its action.
bool TForm1::RefusedWhileBusy(const QString& action) {
  if (!DeviceBusy()) return false;
  AppendMemoLine((action + " waits: " + WhyWaiting()).toStdString());
  return true;
}

void TForm1::Button_CancelClick() {
  // Does nothing for a kind that cannot be stopped. Otherwise it asks for the stop, disables
  // Cancel so the stop is asked for only once, and shows the stopping caption.
  if (!TransferStoppable(transfer_)) return;
  RequestTransferStop(StopCause::kCancel);
  Button_Cancel->setEnabled(false);
  Label_busy->setText(QString::fromStdString(StoppingCaption(transfer_)));
}

void TForm1::RequestExitDuringOperation() {
  // A stop already requested is not asked for again. In every case that goes past the question,
  // the exit is only flagged here.
  if (TransferStoppable(transfer_) && TransferStopRequested() == StopCause::kNone) {
    // No: the download goes on and the window stays. A connect just stops.
    if (ClosingAsksToStop(transfer_) && !AskYesNo(kStopDownloadQuestion)) return;
    Button_CancelClick();
  }
  // The exit runs once the operation has returned (DeviceOperation).
  exitRequested_ = true;
}

}  // namespace zq37
