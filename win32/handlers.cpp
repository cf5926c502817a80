// The Win32 window's handlers of the top area and the "Settings" page:
// start-up, the port list, Connect, Exit, Power Off, the watch's settings,
// its user name and the top speeds. Each reads its controls, calls the
// operation of the core the Qt window calls, and writes the result back.
#include <array>

#include "device/device_settings.h"
#include "device/port_settings.h"
#include "device/service_commands.h"
#include "device/settings_boxes.h"
#include "device/top_speeds.h"
#include "device/user_name.h"
#include "device/version.h"
#include "link/com_port.h"
#include "link/port_list.h"
#include "link/win32_text.h"
#include "win32/operation_guards.h"

namespace zq37 {

namespace {

// The buttons that only work with a connected watch: disabled until Connect
// has found one, and again once it is gone.
constexpr std::array<const char*, 9> kWatchButtons = {
    "Button_Power_Off",       "Button_downloadlog",         "Button_clearlog",
    "Button_Read_Config",     "Button_Set_language",        "Button_Factory_Reset",
    "Button_update_username_bin", "Button_TOP10_Read",      "Button_TOP10_Clear"};

// The settings boxes in the order of SettingsBox.
constexpr std::array<const char*, kSettingsBoxCount> kSettingsBoxes = {
    "ComboBox_LOG",       "ComboBox_MIN_SPEED", "ComboBox_UNIT",       "ComboBox_utc_offset",
    "ComboBox_SPEED_AVG", "ComboBox_SPD_GENIE", "ComboBox_ACTION_SPD", "ComboBox_SPD_FONT",
    "ComboBox_history",   "ComboBox_scroll_sec"};

std::string CurrentFolder() {
  std::wstring folder(MAX_PATH, L'\0');
  DWORD n = GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data());
  if (n > folder.size()) {
    folder.resize(n);
    n = GetCurrentDirectoryW(n, folder.data());
  }
  folder.resize(n);
  return Utf8FromUtf16(folder);
}

}  // namespace

void MainWindow::FormCreate() {
  mapBaseAddress_ = LoadMapBaseAddress(settings_);
  RefreshPorts(true);
  const SavedPort saved = LoadPortSettings(settings_);
  if (!saved.comboText.empty()) {
    form_->SetText("ComboBox_COM", saved.comboText);
  } else if (!form_->ComboItems("ComboBox_COM").empty()) {
    form_->SetComboIndex("ComboBox_COM", 0);
  }
  // The link always runs at 460800 bps, whatever was kept.
  form_->SetComboIndex("ComboBox_COM_Baud", kBaudRateCount - 1);
  form_->Enable("BitBtn_connect", true);
  for (const char* name : {"BitBtn_update_sno", "CheckBox_SNO_AUTO_INCREASE", "MaskEdit_sno"}) {
    form_->Show(name, false);
  }
  form_->Show("Button_Power_Off", true);
  for (const char* name : kWatchButtons) form_->Enable(name, false);
  EnableLongSettingsBoxes();
}

void MainWindow::FormShow() {
  form_->ChoosePage("TabSheet_sno");
  form_->Focus("BitBtn_connect");
  SetCaption(std::string(kTitlePrefix) + kUtilityVersion);
}

void MainWindow::RefreshPorts(bool firstScan) {
  PortScanInput input;
  input.currentItems = form_->ComboItems("ComboBox_COM");
  input.found = ScanPortNames();
  input.previousScan = previousScan_;
  input.firstScan = firstScan;
  const PortScanResult result = RefreshPortList(input);
  const std::string text = form_->Text("ComboBox_COM");
  form_->SetComboItems("ComboBox_COM", result.items);
  form_->SetText("ComboBox_COM", text);
  previousScan_ = result.items;
  for (const std::string& message : result.newPortMessages) ShowMessage(message);
}

void MainWindow::Timer1Timer() {
  if (rescanRequested_ && rescanIdle_) {
    rescanIdle_ = false;
    rescanRequested_ = false;
    AppendMemoLine("Device changed, com ports rescaned!!!\n");
    RefreshPorts(false);
    rescanIdle_ = true;
  }
  rescanRequested_ = false;
}

void MainWindow::ComboBox_COMDropDown() {
  if (rescanRequested_) {
    RefreshPorts(false);
    if (!form_->ComboItems("ComboBox_COM").empty()) form_->SetComboIndex("ComboBox_COM", 0);
  }
  rescanRequested_ = false;
}

// --- Connect / disconnect ---

void MainWindow::BitBtn_connectClick() {
  if (RefusedWhileBusy(connection.linkConnected == 1 ? "Disconnect" : "Connect")) return;
  DeviceOperation operation(*this);
  ToggleConnection();
}

void MainWindow::ToggleConnection() {
  form_->Enable("BitBtn_connect", false);
  ConnectRequest request;
  request.portText = form_->Text("ComboBox_COM");
  request.baudIndex = form_->ComboIndex("ComboBox_COM_Baud");
  request.workingDirectory = CurrentFolder();
  // The line beside Common Commands says what runs while the watch is read
  // (its steps go to the memo as they end); a connect shows Cancel beside it.
  if (connection.linkConnected == 1) {
    form_->SetText("Label_busy", "Disconnecting...");
    form_->Show("Label_busy", true);
    ConnectToggle(request, *this);
    form_->Show("Label_busy", false);
  } else {
    TransferBusy busy(*this, TransferKind::kConnect);
    ConnectToggle(request, *this);
  }

  EnableLongSettingsBoxes();
  if (connection.linkConnected == 1) {
    form_->SetText("BitBtn_connect", "Disconnect");
    form_->Enable("ComboBox_COM", false);
    form_->Enable("ComboBox_COM_Baud", false);
    for (const char* name : kWatchButtons) form_->Enable(name, true);
  } else {
    ShowDisconnectedControls();
  }
  // The watch settles after a change of link state; the window keeps
  // repainting meanwhile, and the guard keeps every other operation out.
  SleepPumping(500);
  SetGaugeTag(1);
  form_->Enable("BitBtn_connect", true);
}

void MainWindow::ShowDisconnectedControls() {
  form_->SetText("BitBtn_connect", "Connect");
  form_->Enable("ComboBox_COM", true);
  form_->Enable("BitBtn_connect", true);
  form_->Focus("BitBtn_connect");
  for (const char* name : kWatchButtons) form_->Enable(name, false);
}

void MainWindow::DeviceOperationEnded() {
  if (!ReleaseGoneWatch()) return;
  SetBusyCursor(false);
  ShowDisconnectedControls();
  // One box for an operation whose watch went away: its own failure box, or
  // this one when it showed none.
  if (boxesShown_ == boxesAtOperationStart_) ShowMessage(kWatchGoneMessage);
}

void MainWindow::Button_Power_OffClick() {
  if (DeviceBusy()) return;
  DeviceOperation operation(*this);
  if (activePort != nullptr) form_->Enable("Button_Power_Off", false);
  // After the acknowledgement the disconnect leaves the button disabled.
  if (PowerOffDevice([this] { ToggleConnection(); }) == kServiceNotAcknowledged) {
    form_->Enable("Button_Power_Off", true);
  }
}

// --- Exit ---

void MainWindow::BitBtn_ExitClick() {
  if (exiting_) return;
  SendMessageW(hwnd_, WM_CLOSE, 0, 0);
}

void MainWindow::FinishExit() {
  exitRequested_ = false;
  if (activePort != nullptr) BitBtn_connectClick();
  SleepPumping(200);
  SavePortSettings(settings_, connection);
  SaveWindowSizeIfChanged();
  exiting_ = true;
}

void MainWindow::RequestExitDuringOperation() {
  if (TransferStoppable(transfer_) && TransferStopRequested() == StopCause::kNone) {
    // No: the download goes on and the window stays. A connect just stops.
    if (ClosingAsksToStop(transfer_) && !AskYesNo(kStopDownloadQuestion)) return;
    Button_CancelClick();
  }
  // The exit runs once the operation has returned (DeviceOperation).
  exitRequested_ = true;
}

// --- "Settings" ---

void MainWindow::ReadSettingsIntoBoxes() {
  if (ReadDeviceSettings(connection.extendedConfig == 1) != 0) return;
  const SettingsBoxIndices indices = BoxIndicesOf(currentSettings);
  for (int i = 0; i < kSettingsBoxCount; ++i) {
    const int count = static_cast<int>(form_->ComboItems(kSettingsBoxes[i]).size());
    // An index outside the box's list leaves no selection.
    form_->SetComboIndex(kSettingsBoxes[i], indices[i] < count ? indices[i] : -1);
  }
}

void MainWindow::EnableLongSettingsBoxes() {
  // A watch whose settings record is the short one drops these values: a
  // change in them would be reported as saved and never reach the watch.
  const bool kept = connection.extendedConfig == 1;
  for (int i = 0; i < kSettingsBoxCount; ++i) {
    if (!IsLongFormBox(static_cast<SettingsBox>(i))) continue;
    form_->Enable(kSettingsBoxes[i], kept);
    form_->SetHint(kSettingsBoxes[i],
                   kept ? "" : "The watch's firmware does not keep this setting.");
  }
}

void MainWindow::Button_Read_ConfigClick() {
  if (DeviceBusy()) return;
  DeviceOperation operation(*this);
  ReadSettingsIntoBoxes();
}

void MainWindow::Button_Set_languageClick() {
  if (DeviceBusy()) return;
  DeviceOperation operation(*this);
  const bool extended = connection.extendedConfig == 1;
  SettingsBoxIndices chosen{};
  for (int i = 0; i < kSettingsBoxCount; ++i) chosen[i] = form_->ComboIndex(kSettingsBoxes[i]);
  WriteDeviceSettings(SettingsFromBoxes(chosen, extended, currentSettings), extended);
}

void MainWindow::Button_Factory_ResetClick() {
  if (DeviceBusy()) return;
  if (activePort == nullptr) {
    ShowMessage("Com port not open Error!");
    return;
  }
  if (!AskYesNo(kFactoryResetQuestion)) return;
  DeviceOperation operation(*this);
  form_->Enable("Button_Factory_Reset", false);
  SetBusyCursor(true);
  FactoryResetSettings();
  // The settings are read back whether or not the watch acknowledged.
  ReadSettingsIntoBoxes();
  form_->Enable("Button_Factory_Reset", true);
  SetBusyCursor(false);
}

void MainWindow::Button_update_username_binClick() {
  if (DeviceBusy()) return;
  DeviceOperation operation(*this);
  std::string stripped;
  const int result = WriteUserName(form_->Text("Edit_username"), stripped);
  if (result == kIdentityNoPort) return;
  form_->SetText("Edit_username", stripped);
  if (result == kIdentityWritten) {
    connection.deviceUserName = stripped;
    ShowDeviceInfo();
  }
}

// --- "Top 10 Speeds": the lines and ZQ37.SPD go to the current folder ---

void MainWindow::Button_TOP10_ReadClick() {
  if (DeviceBusy()) return;
  DeviceOperation operation(*this);
  DownloadTopSpeeds(CurrentFolder());
}

void MainWindow::Button_TOP10_ClearClick() {
  if (DeviceBusy()) return;
  DeviceOperation operation(*this);
  ClearTopSpeeds();
}

}  // namespace zq37
