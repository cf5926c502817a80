#include "app/transfer_busy.h"

#include <QLabel>
#include <QPushButton>

#include "link/transfer_stop.h"

namespace zq37 {

namespace {

QString Running(TForm1::TransferKind kind) {
  switch (kind) {
    case TForm1::TransferKind::kLogDownload:
      return "the log download is running";
    case TForm1::TransferKind::kTrackDownload:
      return "the track download is running";
    case TForm1::TransferKind::kLogClear:
      return "the watch is erasing its log";
    case TForm1::TransferKind::kNone:
      break;
  }
  return "the watch is busy with another operation";
}

QString Caption(TForm1::TransferKind kind) {
  switch (kind) {
    case TForm1::TransferKind::kLogDownload:
      return "Downloading the log...";
    case TForm1::TransferKind::kTrackDownload:
      return "Downloading the tracks...";
    case TForm1::TransferKind::kLogClear:
      return "Erasing the log...";
    case TForm1::TransferKind::kNone:
      break;
  }
  return {};
}

}  // namespace

TForm1::TransferBusy::TransferBusy(TForm1& form, TransferKind kind)
    : form_(form), outermost_(form.transfer_ == TransferKind::kNone) {
  if (!outermost_) return;
  form_.transfer_ = kind;
  const QString tip = "Waits: " + form_.WhyWaiting();
  for (QWidget* w : form_.DeviceControls()) {
    held_.push_back(Held{w, w->isEnabled(), w->toolTip()});
    w->setEnabled(false);
    w->setToolTip(tip);
  }
  form_.Label_busy->setText(Caption(kind));
  form_.Label_busy->show();
  const bool stoppable = kind != TransferKind::kLogClear;
  form_.Button_Cancel->setEnabled(stoppable);
  form_.Button_Cancel->setToolTip(
      stoppable ? "Stops after the block on its way and keeps what arrived (Esc)"
                : "The watch erases by itself: the erase cannot be stopped");
  form_.Button_Cancel->show();
}

TForm1::TransferBusy::~TransferBusy() {
  if (!outermost_) return;
  for (const Held& h : held_) {
    if (h.widget == nullptr) continue;
    h.widget->setEnabled(h.enabled);
    h.widget->setToolTip(h.toolTip);
  }
  form_.Label_busy->hide();
  form_.Button_Cancel->hide();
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

QString TForm1::WhyWaiting() const {
  QString why = Running(transfer_);
  if (transfer_ == TransferKind::kLogDownload || transfer_ == TransferKind::kTrackDownload) {
    why += "; Cancel (Esc) stops it";
  }
  return why + ".";
}

bool TForm1::RefusedWhileBusy(const QString& action) {
  if (!DeviceBusy()) return false;
  AppendMemoLine((action + " waits: " + WhyWaiting()).toStdString());
  return true;
}

void TForm1::Button_CancelClick() {
  if (transfer_ != TransferKind::kLogDownload && transfer_ != TransferKind::kTrackDownload) return;
  RequestTransferStop(StopCause::kCancel);
  Button_Cancel->setEnabled(false);
  Label_busy->setText("Stopping after this block...");
}

void TForm1::RequestExitDuringOperation() {
  const bool stoppable =
      transfer_ == TransferKind::kLogDownload || transfer_ == TransferKind::kTrackDownload;
  if (stoppable && TransferStopRequested() == StopCause::kNone) {
    // No: the download goes on and the window stays.
    if (!AskYesNo("A download is running. Stop it and keep what arrived?")) return;
    Button_CancelClick();
  }
  // The exit runs once the operation has returned (DeviceOperation).
  exitRequested_ = true;
}

}  // namespace zq37
