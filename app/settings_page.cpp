// The "Settings" page: reading, writing and resetting the watch's settings.
#include <QAbstractButton>
#include <QButtonGroup>
#include <QComboBox>
#include <QPushButton>

#include "app/device_operation.h"
#include "app/zqtest_main.h"
#include "link/com_port.h"

namespace zq37 {

namespace {

// Selects index in box; an index outside its list leaves no selection.
void SelectItem(QComboBox* box, int index) {
  box->setCurrentIndex(index >= 0 && index < box->count() ? index : -1);
}

void CheckRadio(QButtonGroup* group, int index) {
  if (QAbstractButton* button = group->button(index)) {
    button->setChecked(true);
  } else if (QAbstractButton* checked = group->checkedButton()) {
    group->setExclusive(false);
    checked->setChecked(false);
    group->setExclusive(true);
  }
}

}  // namespace

void TForm1::ShowSettingsInBoxes() {
  const SettingsBoxIndices indices = BoxIndicesOf(currentSettings);
  QComboBox* const boxes[kSettingsBoxCount] = {
      ComboBox_LOG,       ComboBox_MIN_SPEED, ComboBox_UNIT,       ComboBox_utc_offset,
      ComboBox_SPEED_AVG, ComboBox_SPD_GENIE, ComboBox_ACTION_SPD, ComboBox_SPD_FONT,
      ComboBox_history,   ComboBox_scroll_sec};
  for (int i = 0; i < kSettingsBoxCount; ++i) SelectItem(boxes[i], indices[i]);
}

SettingsBoxIndices TForm1::BoxesChosen() const {
  return {ComboBox_LOG->currentIndex(),        ComboBox_MIN_SPEED->currentIndex(),
          ComboBox_UNIT->currentIndex(),       ComboBox_utc_offset->currentIndex(),
          ComboBox_SPEED_AVG->currentIndex(),  ComboBox_SPD_GENIE->currentIndex(),
          ComboBox_ACTION_SPD->currentIndex(), ComboBox_SPD_FONT->currentIndex(),
          ComboBox_history->currentIndex(),    ComboBox_scroll_sec->currentIndex()};
}

void TForm1::ReadSettingsIntoBoxes() {
  if (ReadDeviceSettings(connection.extendedConfig == 1) != 0) return;
  CheckRadio(RadioGroup_lang_items, currentSettings.language);
  CheckRadio(RadioGroup_unit_items, currentSettings.unit);
  ShowSettingsInBoxes();
}

void TForm1::Button_Read_ConfigClick() {
  if (DeviceBusy()) return;
  DeviceOperation operation(*this);
  ReadSettingsIntoBoxes();
}

void TForm1::Button_Set_languageClick() {
  if (DeviceBusy()) return;
  DeviceOperation operation(*this);
  const bool extended = connection.extendedConfig == 1;
  WriteDeviceSettings(SettingsFromBoxes(BoxesChosen(), extended, currentSettings), extended);
}

void TForm1::EnableLongSettingsBoxes() {
  // A watch whose settings record is the short one drops these values: a
  // change in them would be reported as saved and never reach the watch.
  const bool kept = connection.extendedConfig == 1;
  for (QComboBox* box : {ComboBox_SPEED_AVG, ComboBox_SPD_GENIE, ComboBox_ACTION_SPD,
                         ComboBox_SPD_FONT, ComboBox_history, ComboBox_scroll_sec}) {
    box->setEnabled(kept);
    box->setToolTip(kept ? QString() : "The watch's firmware does not keep this setting.");
  }
}

void TForm1::Button_Factory_ResetClick() {
  if (DeviceBusy()) return;
  if (activePort == nullptr) {
    ShowMessage("Com port not open Error!");
    return;
  }
  if (!AskYesNo(kFactoryResetQuestion)) return;
  DeviceOperation operation(*this);
  Button_Factory_Reset->setEnabled(false);
  SetBusyCursor(true);
  FactoryResetSettings();
  // The settings are read back whether or not the watch acknowledged.
  ReadSettingsIntoBoxes();
  Button_Factory_Reset->setEnabled(true);
  SetBusyCursor(false);
}

}  // namespace zq37
