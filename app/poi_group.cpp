// "POI" in the window's extra area: the watch's four points of interest. A
// slot takes part when its check box is ticked; its text box holds the point
// as "latitude,longitude" in degrees.
#include <QCheckBox>
#include <QLineEdit>

#include "app/device_operation.h"
#include "app/zqtest_main.h"
#include "device/points_of_interest.h"

namespace zq37 {

namespace {

PoiSlotChoice ChosenSlots(const std::array<QCheckBox*, 4>& boxes) {
  PoiSlotChoice chosen{};
  for (int s = 0; s < kPoiSlotCount; ++s) chosen[s] = boxes[s]->isChecked();
  return chosen;
}

PoiSlotTexts SlotTexts(const std::array<QLineEdit*, 4>& edits) {
  PoiSlotTexts texts;
  for (int s = 0; s < kPoiSlotCount; ++s) texts[s] = edits[s]->text().toStdString();
  return texts;
}

}  // namespace

void TForm1::Button_POI_downloadClick() {
  if (DeviceBusy()) return;
  DeviceOperation operation(*this);
  PoiSlotTexts texts = SlotTexts(Edit_POI);
  DownloadPois(ChosenSlots(CheckBox_POI), texts);
  for (int s = 0; s < kPoiSlotCount; ++s) Edit_POI[s]->setText(QString::fromStdString(texts[s]));
}

void TForm1::Button_POI_uploadClick() {
  if (DeviceBusy()) return;
  DeviceOperation operation(*this);
  UploadPois(ChosenSlots(CheckBox_POI), SlotTexts(Edit_POI));
}

void TForm1::Button_POI_deleteClick() {
  if (DeviceBusy()) return;
  DeviceOperation operation(*this);
  DeletePois(ChosenSlots(CheckBox_POI));
}

void TForm1::CheckBox_POI2Click() { OpenWithShell(FixedPoiMapLink(mapBaseAddress_.toStdString())); }

}  // namespace zq37
