// The single service commands: "Power Off" of "Common Commands", "Pwr
// Off+Clr Log" of the extra area, the GPS and reboot buttons of the "Test"
// page, and the two buttons no window shows (link debug, track tags).
// Commands after which the watch is gone end the connection the way the
// Connect button does, so the window shows the disconnected state.
#include <QCheckBox>
#include <QPushButton>

#include "app/device_operation.h"
#include "app/zqtest_main.h"
#include "link/com_port.h"
#include "logdata/log_clear.h"

namespace zq37 {

namespace {

void SetEnabled(QPushButton* button, bool enabled) {
  if (button != nullptr) button->setEnabled(enabled);
}

}  // namespace

void TForm1::RunServiceButton(QPushButton* sender, ServiceCommand command) {
  if (DeviceBusy()) return;
  DeviceOperation operation(*this);
  SetEnabled(sender, false);
  RunServiceCommand(command);
  SetEnabled(sender, true);
}

void TForm1::Button_VCON_ONClick(QPushButton* sender) {
  RunServiceButton(sender, ServiceCommand::kNmeaOn);
}

void TForm1::Button_GPSVCOM_OFFClick(QPushButton* sender) {
  RunServiceButton(sender, ServiceCommand::kNmeaOff);
}

void TForm1::Button_GPSPWRONClick(QPushButton* sender) {
  RunServiceButton(sender, ServiceCommand::kGpsPowerOn);
}

void TForm1::Button_GPSPWROFFClick(QPushButton* sender) {
  RunServiceButton(sender, ServiceCommand::kGpsPowerOff);
}

void TForm1::Button_debugClick(QPushButton* sender) {
  RunServiceButton(sender, ServiceCommand::kLinkDebug);
}

void TForm1::Button_GPS_ColdStartClick(QPushButton* sender) {
  if (DeviceBusy()) return;
  DeviceOperation operation(*this);
  SetEnabled(sender, false);
  ColdStartGps([this] { ToggleConnection(); });
  SetEnabled(sender, true);
}

void TForm1::Button_RebootClick() {
  if (DeviceBusy()) return;
  DeviceOperation operation(*this);
  Button_Reboot->setEnabled(false);
  RebootDevice([this] {
    Button_Reboot->setEnabled(true);
    ToggleConnection();
  });
  Button_Reboot->setEnabled(true);
}

void TForm1::Button_Power_OffClick(QPushButton* sender) {
  if (DeviceBusy()) return;
  DeviceOperation operation(*this);
  if (activePort != nullptr) SetEnabled(sender, false);
  // After the acknowledgement the disconnect leaves the button disabled.
  if (PowerOffDevice([this] { ToggleConnection(); }) == kServiceNotAcknowledged) {
    SetEnabled(sender, true);
  }
}

void TForm1::Button_off_and_clearClick(QPushButton* sender) {
  if (DeviceBusy()) return;
  DeviceOperation operation(*this);
  // Without a port the button stays disabled.
  SetEnabled(sender, false);
  const auto quickClear = [this] {
    const int result = ClearLog(/*quick=*/true);
    if (result == kClearDone) {
      connection.logPointCount = 0;
      ShowDeviceInfo();
    }
    return result;
  };
  if (PowerOffAndClearLog(quickClear, [this] { ToggleConnection(); }) == kServiceNotAcknowledged) {
    SetEnabled(sender, true);
  }
}

void TForm1::Button5Click() {
  if (DeviceBusy()) return;
  DeviceOperation operation(*this);
  std::array<bool, 4> tracks{};
  for (size_t t = 0; t < tracks.size(); ++t) tracks[t] = CheckBox_track[t]->isChecked();
  InvalidateTrackTags(tracks);
}

void TForm1::Common_CommandDblClick() {
  commonButtonsShown_ = !commonButtonsShown_;
  Button_Power_Off->setVisible(commonButtonsShown_);
  Button_clearlog->setVisible(commonButtonsShown_);
}

}  // namespace zq37
