// The "Log Data" page's log group and its two buttons in the extra area:
// download, clear, the log-area information and the SBP header request. Each
// handler reads its controls, runs the operation of the core inside the
// window's guard, and writes what came back into its controls. The download
// and the clear show themselves as running (TransferBusy); the download can
// be cancelled between two blocks.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>

#include "app/device_operation.h"
#include "app/transfer_busy.h"
#include "app/zqtest_main.h"
#include "logdata/log_area.h"
#include "logdata/log_clear.h"
#include "logdata/log_download.h"
#include "library/library_hooks.h"
#include "app/sessions_window.h"

namespace zq37 {

namespace {

// The watch as the header of a downloaded file names it.
SbpIdentity CurrentSbpIdentity() {
  return SbpIdentity{connection.deviceUserName, static_cast<int32_t>(connection.deviceSerialNo),
                     currentSettings.logMode, connection.firmwareVersion};
}

}  // namespace

void TForm1::ConnectLogDataHandlers() {
  connect(Button_downloadlog, &QPushButton::clicked, this, &TForm1::Button_downloadlogClick);
  connect(Button_clearlog, &QPushButton::clicked, this, &TForm1::Button_clearlogClick);
  connect(Button_Log_info, &QPushButton::clicked, this, &TForm1::Button_Log_infoClick);
  connect(Test_SBP_Header, &QPushButton::clicked, this, &TForm1::Test_SBP_HeaderClick);
  connect(CheckBox_sbp_header, &QCheckBox::clicked, this, &TForm1::CheckBox_sbp_headerClick);
  connect(Button_Sessions, &QPushButton::clicked, this, &TForm1::Button_SessionsClick);
  // "Auto clear" has no handler of its own: the download reads the box.
}

void TForm1::Button_downloadlogClick() {
  if (DeviceBusy()) return;
  // The gauge of the last transfer says nothing about this one.
  ShowGaugeIdle();
  DownloadRequest request;
  request.fileName = Edit_Filename->text().toStdString();
  // A name the folder cannot take is said before the watch is asked anything.
  if (const std::string problem = DownloadFileProblem(request.fileName); !problem.empty()) {
    ShowMessage(problem);
    return;
  }
  DeviceOperation operation(*this);
  TransferBusy busy(*this, TransferKind::kLogDownload);
  request.sbpHeader = CheckBox_sbp_header->isChecked();
  request.autoClear = CheckBox_auto_log_clear_after_download->isChecked();
  request.identity = CurrentSbpIdentity();
  const DownloadResult result = DownloadLog(request);

  if (result.pointsKnown) connection.logPointCount = result.points;
  // The export statistic belonged to another file.
  if (result.PassedChecks()) Label_convert_statistic->clear();
  if (result.Succeeded()) {
    StringGrid1->setEnabled(true);
    // "Log Convert" works on the file just written.
    Edit_StringGrid->setText(Edit_Filename->text());
    BitBtn_MapView->setEnabled(true);
  }
  if (!result.summary.empty()) Memo1->insertPlainText(QString::fromStdString(result.summary));
  if (result.Succeeded()) {
    // The library indexes every log downloaded; an open sessions window
    // shows the new sessions at once.
    library::AddDownloadToLibrary(*this, result.savedFile, "");
    if (sessionsWindow) sessionsWindow->Reload();
  }
  if (result.LogCleared()) {
    connection.logPointCount = 0;
    ShowDeviceInfo();
  }
  // The window closes once the download has returned: its memo goes with
  // it, so the kept file is named where the user still sees it.
  if (exitRequested_ && !result.partialFile.empty()) {
    ShowMessage("The download was stopped. What arrived is kept in " + result.partialFile + ".");
  }
}

void TForm1::Button_clearlogClick() {
  if (RefusedWhileBusy("Log Clear")) return;
  DeviceOperation operation(*this);
  // Holds this button and the others back until the erase has ended.
  TransferBusy busy(*this, TransferKind::kLogClear);
  const int result = library::ClearAfterLibraryCheck(*this, /*quick=*/false, "");
  if (result == kClearDeclined) AppendMemoLine("Log Clear cancelled; nothing was erased.");
  if (result == kClearDone) {
    connection.logPointCount = 0;
    ShowDeviceInfo();
  }
}

void TForm1::Button_Log_infoClick() {
  if (DeviceBusy()) return;
  DeviceOperation operation(*this);
  ReadLogAreaInfo();
}

void TForm1::Test_SBP_HeaderClick() {
  if (DeviceBusy()) return;
  DeviceOperation operation(*this);
  RequestSbpHeader();
}

void TForm1::CheckBox_sbp_headerClick() {
  // Built from the identity of the moment; the download builds its own again
  // when it writes the file, so nothing shows.
  BuildSbpHeader(CurrentSbpIdentity(), sbpHeaderBuffer_);
}

}  // namespace zq37
