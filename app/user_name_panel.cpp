// The user name and serial number on the "Settings" page. A value counts as
// written when the watch echoes it; the copies of the connection and the
// boxes then show it.
#include <QCheckBox>
#include <QLineEdit>

#include "app/device_operation.h"
#include "app/zqtest_main.h"
#include "device/user_name.h"

namespace zq37 {

void TForm1::Button_update_username_binClick() {
  if (DeviceBusy()) return;
  DeviceOperation operation(*this);
  std::string stripped;
  const int result = WriteUserName(Edit_username->text().toStdString(), stripped);
  if (result == kIdentityNoPort) return;
  Edit_username->setText(QString::fromStdString(stripped));
  if (result == kIdentityWritten) {
    connection.deviceUserName = stripped;
    ShowDeviceInfo();
    ShowNewOwner();
  }
}

void TForm1::BitBtn_update_snoClick() {
  if (DeviceBusy()) return;
  {
    DeviceOperation operation(*this);
    std::string stripped;
    uint32_t stored = 0;
    const int result = WriteSerialNumber(MaskEdit_sno->text().toStdString(), stripped, stored);
    MaskEdit_sno->setText(QString::fromStdString(stripped));
    if (result == kIdentityWritten) {
      connection.deviceSerialNo = stored;
      ShowDeviceInfo();
      ShowNewOwner();
    }
    if (result == kIdentityBadInput || result == kIdentityNoPort) return;
  }
  // Whatever the watch answered, the production line's options follow; each
  // runs as an operation of its own.
  if (CheckBox_auto_log_clear->isChecked()) Button_clearlogClick();
  if (CheckBox_auto_poweroff->isChecked()) Button_Power_OffClick(nullptr);
}

}  // namespace zq37
