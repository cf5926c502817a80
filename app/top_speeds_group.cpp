// "Top 10 Speeds" on the "Log Data" page: download and clear the watch's two
// top-ten lists. The lines and ZQ37.SPD go to the current folder.
#include <QDir>

#include "app/device_operation.h"
#include "app/zqtest_main.h"
#include "device/top_speeds.h"

namespace zq37 {

void TForm1::Button_TOP10_ReadClick() {
  if (DeviceBusy()) return;
  DeviceOperation operation(*this);
  DownloadTopSpeeds(QDir::currentPath().toStdString());
}

void TForm1::Button_TOP10_ClearClick() {
  if (DeviceBusy()) return;
  DeviceOperation operation(*this);
  ClearTopSpeeds();
}

}  // namespace zq37
