// The controls of the watch's service functions that the window keeps out of
// sight: the POI group, the link debug button and the track tag controls.
// They lie in the extra area (or beyond a group's edge), reachable only
// through the keyboard focus order, and are built after the rest of it.
#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include "app/zqtest_main.h"

namespace zq37 {

namespace {

// The third column of the extra area.
constexpr int kPoiGroupX = 646 + 14 + 480;

QPushButton* Button(QWidget* parent, const QString& caption, QRect at) {
  auto* b = new QPushButton(caption, parent);
  b->setGeometry(at);
  b->setAutoDefault(false);
  return b;
}

QCheckBox* Check(QWidget* parent, const QString& caption, QRect at, bool checked) {
  auto* c = new QCheckBox(caption, parent);
  c->setGeometry(at);
  c->setChecked(checked);
  return c;
}

}  // namespace

void TForm1::BuildDeviceExtras() {
  GroupBox_WPT = new QGroupBox("POI", this);
  GroupBox_WPT->setGeometry(kPoiGroupX, 10, 260, 170);
  for (int s = 0; s < 4; ++s) {
    CheckBox_POI[s] =
        Check(GroupBox_WPT, QString("POI#%1").arg(s + 1), QRect(8, 22 + s * 28, 64, 22), true);
    Edit_POI[s] = new QLineEdit(GroupBox_WPT);
    Edit_POI[s]->setGeometry(76, 22 + s * 28, 176, 24);
  }
  Button_POI_download = Button(GroupBox_WPT, "Download", QRect(8, 136, 76, 26));
  Button_POI_upload = Button(GroupBox_WPT, "Upload", QRect(92, 136, 76, 26));
  Button_POI_delete = Button(GroupBox_WPT, "Delete", QRect(176, 136, 76, 26));

  Button_debug = Button(GroupBox_Port, "REZuze Debug ON", QRect(410, 22, 120, 28));
  Button_debug->hide();

  for (int t = 0; t < 4; ++t) {
    CheckBox_track[t] =
        Check(Panel_TRK, QString("Track#%1").arg(t + 1), QRect(8, 8 + t * 24, 90, 22), true);
  }
  Button5 = Button(Panel_TRK, "TRK Tag Del", QRect(8, 170, 100, 26));
  Button5->hide();
}

void TForm1::ConnectDeviceHandlers() {
  connect(Button_TOP10_Read, &QPushButton::clicked, this, &TForm1::Button_TOP10_ReadClick);
  connect(Button_TOP10_Clear, &QPushButton::clicked, this, &TForm1::Button_TOP10_ClearClick);
  connect(Button_POI_download, &QPushButton::clicked, this, &TForm1::Button_POI_downloadClick);
  connect(Button_POI_upload, &QPushButton::clicked, this, &TForm1::Button_POI_uploadClick);
  connect(Button_POI_delete, &QPushButton::clicked, this, &TForm1::Button_POI_deleteClick);
  connect(CheckBox_POI[1], &QCheckBox::clicked, this, &TForm1::CheckBox_POI2Click);
  connect(Button_update_username_bin, &QPushButton::clicked, this,
          &TForm1::Button_update_username_binClick);
  connect(BitBtn_update_sno, &QPushButton::clicked, this, &TForm1::BitBtn_update_snoClick);
  connect(Button_Reboot, &QPushButton::clicked, this, &TForm1::Button_RebootClick);
  connect(Button5, &QPushButton::clicked, this, &TForm1::Button5Click);
  // Handlers that may also run without a click take the button that was clicked.
  const std::pair<QPushButton*, void (TForm1::*)(QPushButton*)> withSender[] = {
      {Button_Power_Off, &TForm1::Button_Power_OffClick},
      {Button_off_and_clear, &TForm1::Button_off_and_clearClick},
      {Button_VCON_ON, &TForm1::Button_VCON_ONClick},
      {Button_GPSVCOM_OFF, &TForm1::Button_GPSVCOM_OFFClick},
      {Button_GPSPWRON, &TForm1::Button_GPSPWRONClick},
      {Button_GPSPWROFF, &TForm1::Button_GPSPWROFFClick},
      {Button_GPS_ColdStart, &TForm1::Button_GPS_ColdStartClick},
      {Button_debug, &TForm1::Button_debugClick},
  };
  for (const auto& [button, handler] : withSender) {
    connect(button, &QPushButton::clicked, this,
            [this, button = button, handler = handler] { (this->*handler)(button); });
  }
}

}  // namespace zq37
