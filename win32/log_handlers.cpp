// The Win32 window's "Log Data" and "Browse" handlers: download and clear
// the log, load an SBP file into the point table, choose the file, convert
// it, open a point on a web map, and Cancel a running download. As in the Qt
// window, the download and the clear show themselves as running and the
// download can be cancelled between two blocks.
#include <cwchar>

#include "analysis/log_file_analysis.h"
#include "device/device_settings.h"
#include "export/export_counters.h"
#include "export/sbp_export.h"
#include "link/win32_text.h"
#include "logdata/log_clear.h"
#include "logdata/log_download.h"
#include "logdata/map_link.h"
#include "logdata/point_table.h"
#include "logdata/sbp_loader.h"
#include "library/library_hooks.h"
#include "win32/operation_guards.h"
#include "win32/sessions_window.h"
#include "win32/speeds_window.h"

// After windows.h (through the window's headers), whose types it uses.
#include <commdlg.h>

namespace zq37 {

namespace {

// The watch as the header of a downloaded file names it.
SbpIdentity CurrentSbpIdentity() {
  return SbpIdentity{connection.deviceUserName, static_cast<int32_t>(connection.deviceSerialNo),
                     currentSettings.logMode, connection.firmwareVersion};
}

bool IsFile(const std::string& path) {
  const DWORD attributes = GetFileAttributesW(Utf16FromUtf8(path).c_str());
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace

// --- the transfer shown as running ---

MainWindow::TransferBusy::TransferBusy(MainWindow& window, TransferKind kind)
    : window_(window), outermost_(window.transfer_ == TransferKind::kNone) {
  if (!outermost_) return;
  FormWindow& form = *window_.form_;
  window_.transfer_ = kind;
  const std::string hint = "Waits: " + WhyWaitingText(kind);
  for (const std::string& name : window_.DeviceControls()) {
    held_.push_back(Held{name, form.Enabled(name), form.Hint(name)});
    form.Enable(name, false);
    form.SetHint(name, hint);
  }
  form.SetText("Label_busy", TransferCaption(kind));
  form.Show("Label_busy", true);
  form.Enable("Button_Cancel", TransferStoppable(kind));
  form.SetHint("Button_Cancel", CancelHint(kind));
  form.Show("Button_Cancel", true);
}

MainWindow::TransferBusy::~TransferBusy() {
  if (!outermost_) return;
  FormWindow& form = *window_.form_;
  for (const Held& h : held_) {
    form.Enable(h.name, h.enabled);
    form.SetHint(h.name, h.hint);
  }
  form.Show("Label_busy", false);
  form.Show("Button_Cancel", false);
  window_.transfer_ = TransferKind::kNone;
}

std::vector<std::string> MainWindow::DeviceControls() const {
  return {"BitBtn_connect",
          "Button_Power_Off",
          "Button_downloadlog",
          "Button_clearlog",
          "Load_SBP",
          "BitBtn_offline_convert",
          "Button_TOP10_Read",
          "Button_TOP10_Clear",
          "Button_Read_Config",
          "Button_Set_language",
          "Button_Factory_Reset",
          "Button_update_username_bin",
          "BitBtn_update_sno"};
}

bool MainWindow::RefusedWhileBusy(const std::string& action) {
  if (!DeviceBusy()) return false;
  AppendMemoLine(action + " waits: " + WhyWaitingText(transfer_));
  return true;
}

void MainWindow::Button_CancelClick() {
  if (!TransferStoppable(transfer_)) return;
  RequestTransferStop(StopCause::kCancel);
  form_->Enable("Button_Cancel", false);
  form_->SetText("Label_busy", StoppingCaption(transfer_));
}

// --- "Log Data" ---

void MainWindow::Button_downloadlogClick() {
  if (DeviceBusy()) return;
  DeviceOperation operation(*this);
  TransferBusy busy(*this, TransferKind::kLogDownload);
  DownloadRequest request;
  request.fileName = form_->Text("Edit_Filename");
  request.sbpHeader = form_->Checked("CheckBox_sbp_header");
  request.autoClear = form_->Checked("CheckBox_auto_log_clear_after_download");
  request.identity = CurrentSbpIdentity();
  const DownloadResult result = DownloadLog(request);

  if (result.pointsKnown) connection.logPointCount = result.points;
  // The export statistic belonged to another file.
  if (result.PassedChecks()) form_->SetText("Label_convert_statistic", "");
  if (result.Succeeded()) {
    form_->Enable("StringGrid1", true);
    // "Log Convert" works on the file just written.
    form_->SetText("Edit_StringGrid", form_->Text("Edit_Filename"));
    form_->Enable("BitBtn_MapView", true);
    // The library indexes every log downloaded; an open Sessions window
    // shows the new sessions at once.
    library::AddDownloadToLibrary(*this, result.savedFile, "");
    SessionsWindow::ReloadOpen();
  }
  if (result.LogCleared()) {
    connection.logPointCount = 0;
    ShowDeviceInfo();
  }
}

void MainWindow::Button_clearlogClick() {
  if (RefusedWhileBusy("Log Clear")) return;
  DeviceOperation operation(*this);
  // Holds this button and the others back until the erase has ended.
  TransferBusy busy(*this, TransferKind::kLogClear);
  if (library::ClearAfterLibraryCheck(*this, /*quick=*/false, "") == kClearDone) {
    connection.logPointCount = 0;
    ShowDeviceInfo();
  }
}

void MainWindow::BitBtn_offline_convertClick() {
  // The conversion keeps the window painting; a click that lands meanwhile
  // must not start an operation on the watch inside it, nor a second
  // conversion, and a conversion must not stall a running transfer.
  if (DeviceBusy()) return;
  const std::string path = form_->Text("Edit_Filename");
  if (!IsFile(path)) {
    ShowMessage("File not exist!");
    return;
  }
  DeviceOperation operation(*this);
  form_->Enable("BitBtn_offline_convert", false);
  form_->SetText("Edit_StringGrid", path);
  SbpExportOptions options;
  options.splitSbp = form_->Checked("CheckBox_split_sbp");
  options.splitTrack = form_->Checked("CheckBox_splite_track");
  options.openKml = form_->Checked("CheckBox_Google_Earth_View");
  const SbpExportResult result = RunSbpExport(path, options, *this);
  if (result.statisticChanged) {
    form_->SetText("Label_convert_statistic", ConvertStatisticText(exportCounters));
  }
  form_->Enable("BitBtn_offline_convert", true);
}

// "Speeds": the results of the log named in the file box, in a window of
// their own; the page's other controls are left as they are.
void MainWindow::Button_SpeedsClick() {
  const std::string path = form_->Text("Edit_Filename");
  if (path.empty()) {
    ShowMessage("Choose an SBP file first.");
    return;
  }
  std::optional<std::vector<SbpRecord>> records = analysis::ReadLogRecords(*this, path);
  if (!records) return;
  SetBusyCursor(true);
  const bool opened = SpeedsWindow::Open(std::move(*records), path, hwnd_);
  SetBusyCursor(false);
  if (!opened) {
    ShowMessage("The Speeds window could not be opened. Close other programs and try again.");
  }
}

// --- loading a file into "Browse" ---

std::string MainWindow::ChooseSbpFile() {
  // The folder must exist; the file need not, so a new name can be typed.
  std::wstring file(32768, L'\0');
  file.replace(0, 5, L"*.sbp");
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof(dialog);
  dialog.hwndOwner = hwnd_;
  dialog.lpstrFilter = L"*.sbp\0*.sbp\0";
  dialog.lpstrFile = file.data();
  dialog.nMaxFile = static_cast<DWORD>(file.size());
  dialog.lpstrDefExt = L"sbp";
  dialog.Flags = OFN_PATHMUSTEXIST | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_EXPLORER;
  if (!GetOpenFileNameW(&dialog)) return {};
  file.resize(wcslen(file.c_str()));
  return Utf8FromUtf16(file);
}

void MainWindow::Load_SBPClick() {
  form_->Enable("Button_downloadlog", true);
  form_->Enable("StringGrid1", true);
  form_->Enable("BitBtn_MapView", true);
  const std::string path = ChooseSbpFile();
  if (path.empty()) return;

  SbpFileImage image = LoadSbpFile(path);
  if (image.result != kSbpLoadOk) {
    AppendMemoLine(LoadFailureLine(path, image));
    ShowMessage("Load SBP failed!");
    return;
  }
  const SbpRecords records = FindSbpRecords(image.bytes.data(), image.byteCount);
  const bool looksLikeLog = LooksLikeSbpLog(image.bytes.data(), image.byteCount);
  const auto firstRecord = static_cast<size_t>(records.first - image.bytes.data());
  SetBusyCursor(true);
  ResetPointTable(records.count);
  // The table keeps the file's bytes: no copy of a large log.
  TakeRecordsIntoPointTable(std::move(image.bytes), firstRecord, records.count);
  SetBusyCursor(false);
  AppendMemoLine("Load SBP file " + path);
  AppendMemoLine("Total SBP file size=" + std::to_string(records.byteCount) +
                 ", points=" + std::to_string(records.count));
  if (!looksLikeLog) AppendMemoLine(NotALogWarning(path));
  if (image.truncated) {
    // Points past the cap are not shown: the user must know.
    AppendMemoLine("The file is larger than " + std::to_string(kMaxSbpFileBytes) +
                   " bytes: only the first " + std::to_string(kMaxSbpFileBytes) +
                   " bytes were loaded.");
  }
  form_->SetText("Edit_Filename", path);
}

void MainWindow::Button_BrowseClick() {
  const std::string path = ChooseSbpFile();
  if (!path.empty()) form_->SetText("Edit_Filename", path);
}

void MainWindow::StringGrid1SelectCell(int row) {
  selectedRow_ = row;
  if (row == 0) return;
  const auto tableRow = static_cast<uint32_t>(row);
  const FixedText latitude = pointTable.CellText(tableRow, 6);
  const FixedText longitude = pointTable.CellText(tableRow, 7);
  if (const auto link = MapLinkUrl(mapBaseAddress_, latitude.View(), longitude.View())) {
    mapLinkUrl_ = *link;
  }
}

void MainWindow::StringGrid1DblClick() {
  if (selectedRow_ != 0 && !mapLinkUrl_.empty()) OpenWithShell(mapLinkUrl_);
}

}  // namespace zq37
