// The window's controls: their places, sizes, captions and hints. Behaviour
// lives in the handlers; this file only builds what the user sees.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <initializer_list>

#include "app/artwork.h"
#include "app/zqtest_main.h"
#include "device/settings_boxes.h"

namespace zq37 {

namespace {

// A list of controls that get the same treatment.
using Widgets = std::initializer_list<QWidget*>;

// The designed client area, also the smallest; everything beyond x = 646 is
// the extra area (it moves right when the window grows).
constexpr int kClientWidth = 646;
constexpr int kClientHeight = 576;
constexpr int kExtraX = kClientWidth + 14;

QPushButton* MakeButton(QWidget* parent, const QString& caption, int x, int y, int w, int h) {
  auto* b = new QPushButton(caption, parent);
  b->setGeometry(x, y, w, h);
  b->setAutoDefault(false);
  return b;
}

QLabel* MakeLabel(QWidget* parent, const QString& caption, int x, int y, int w = 90, int h = 20) {
  auto* l = new QLabel(caption, parent);
  l->setGeometry(x, y, w, h);
  return l;
}

QLineEdit* MakeEdit(QWidget* parent, const QString& text, int x, int y, int w, int h = 24) {
  auto* e = new QLineEdit(text, parent);
  e->setGeometry(x, y, w, h);
  return e;
}

// A read-only box on a grey ground, for values the watch reports.
QLineEdit* MakeReadOnlyEdit(QWidget* parent, const QString& text, int x, int y, int w) {
  QLineEdit* e = MakeEdit(parent, text, x, y, w);
  e->setReadOnly(true);
  e->setStyleSheet("QLineEdit { background: #d4d0c8; }");
  return e;
}

QComboBox* MakeCombo(QWidget* parent, const QStringList& items, int x, int y, int w, int h = 24) {
  auto* c = new QComboBox(parent);
  c->addItems(items);
  c->setGeometry(x, y, w, h);
  return c;
}

QCheckBox* MakeCheck(QWidget* parent, const QString& caption, int x, int y, int w, bool checked) {
  auto* c = new QCheckBox(caption, parent);
  c->setGeometry(x, y, w, 22);
  c->setChecked(checked);
  return c;
}

void SetBold(QWidget* w, const char* colour) {
  QFont f = w->font();
  f.setBold(true);
  w->setFont(f);
  if (colour != nullptr) w->setStyleSheet(QString("color: %1;").arg(colour));
}

// A labelled settings box: the caption to its left, the items of the watch's
// setting.
QComboBox* MakeSettingsBox(QWidget* parent, SettingsBox setting, int x, int y) {
  MakeLabel(parent, SettingsBoxLabel(setting), x, y + 2, 84);
  QStringList items;
  for (const std::string& item : SettingsBoxItems(setting)) items << QString::fromStdString(item);
  return MakeCombo(parent, items, x + 86, y, 72);
}

QGroupBox* MakeRadioGroup(QWidget* parent, const QString& caption, const QStringList& items,
                          int columns, QRect at, QButtonGroup*& group) {
  auto* box = new QGroupBox(caption, parent);
  box->setGeometry(at);
  group = new QButtonGroup(box);
  const int rows = (items.size() + columns - 1) / columns;
  const int cellW = (at.width() - 16) / columns;
  for (int i = 0; i < items.size(); ++i) {
    auto* r = new QRadioButton(items[i], box);
    r->setGeometry(8 + (i / rows) * cellW, 20 + (i % rows) * 22, cellW, 20);
    group->addButton(r, i);
  }
  group->button(0)->setChecked(true);
  return box;
}

}  // namespace

void TForm1::BuildControls() {
  resize(kClientWidth, kClientHeight);
  Panel1 = new QWidget(this);
  Panel1->setGeometry(0, 0, kClientWidth, kClientHeight);
  BuildTopArea();
  BuildSettingsPage();
  BuildLogDataPage();
  BuildBrowsePage();
  BuildTestPage();
  Memo_MP = new QPlainTextEdit(Panel1);
  Memo_MP->setGeometry(13, 472, 620, 89);
  Memo_MP->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Long lines (a port's open error with its reason) wrap instead of running
  // past the edge.
  Memo_MP->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  Memo_MP->viewport()->installEventFilter(this);
  // The extra area is built last so that it ends the focus order.
  BuildExtraArea();
  BuildDeviceExtras();
  BuildTrackPanel();
}

void TForm1::BuildTopArea() {
  Image2 = new QLabel(Panel1);
  Image2->setGeometry(48, 13, 129, 148);
  Image2->setPixmap(RenderArtwork(":/artwork/logo.svg", Image2->size()));
  Image2->setToolTip("Double click to enable  extra functions!!");
  Image2->installEventFilter(this);

  GroupBox_Port = new QGroupBox("Connection", Panel1);
  GroupBox_Port->setGeometry(232, 4, 401, 101);
  ComboBox_COM = new DropDownComboBox(GroupBox_Port);
  ComboBox_COM->setGeometry(16, 26, 180, 26);
  ComboBox_COM->setEditable(true);
  ComboBox_COM->setEditText("COM1");
  ComboBox_COM->setToolTip("4 digits(login password)");
  ComboBox_COM_Baud = MakeCombo(GroupBox_Port,
                                {"4800 bps", "9600 bps", "19200 bps", "38400 bps", "57600 bps",
                                 "115200 bps", "230400 bps", "460800 bps"},
                                16, 62, 180, 26);
  ComboBox_COM_Baud->setEnabled(false);
  ComboBox_COM_Baud->setToolTip("Baud rate for login in ");
  BitBtn_connect = MakeButton(GroupBox_Port, "Connect ", 214, 22, 170, 34);
  SetBold(BitBtn_connect, "green");
  BitBtn_connect->setEnabled(false);
  BitBtn_Exit = MakeButton(GroupBox_Port, "&Exit", 214, 62, 170, 28);
  BitBtn_Exit->setStyleSheet("color: maroon;");

  Common_Command = new QGroupBox("Common Commands", Panel1);
  Common_Command->setGeometry(232, 104, 401, 60);
  Common_Command->installEventFilter(this);
  Button_Power_Off = MakeButton(Common_Command, "Power Off", 16, 24, 120, 28);
  Button_Power_Off->setEnabled(false);
  Button_Power_Off->hide();
  Label_busy = MakeLabel(Common_Command, "", 146, 28, 160, 20);
  Label_busy->hide();
  Button_Cancel = MakeButton(Common_Command, "Cancel", 308, 22, 84, 30);
  Button_Cancel->hide();

  PageControl = new QTabWidget(Panel1);
  PageControl->setGeometry(12, 168, 621, 297);
  TabSheet_sno = new QWidget;
  TabSheet_logdata = new QWidget;
  TabSheet_Browse = new QWidget;
  TabBIT = new QWidget;
  PageControl->addTab(TabSheet_sno, "Settings");
  PageControl->addTab(TabSheet_logdata, "Log Data");
  PageControl->addTab(TabSheet_Browse, "Browse");
  PageControl->addTab(TabBIT, "Test");
  Common_Command->raise();
}

void TForm1::BuildSettingsPage() {
  QWidget* page = TabSheet_sno;
  MakeLabel(page, "ZQ37 Version", 10, 14);
  Edit_ZQ37_Ver = MakeReadOnlyEdit(page, "", 100, 10, 160);
  MakeLabel(page, "GPS version", 10, 44);
  Edit_log_data_gps_ver = MakeReadOnlyEdit(page, "", 100, 40, 160);
  MakeLabel(page, "Serial No", 10, 74);
  Label_current_sno = MakeLabel(page, "999999999", 100, 72, 160, 24);
  SetBold(Label_current_sno, "green");
  MaskEdit_sno = MakeEdit(page, "         ", 100, 100, 100);
  MaskEdit_sno->setInputMask("999999999;_");
  MaskEdit_sno->setEnabled(false);
  SetBold(MaskEdit_sno, "red");
  BitBtn_update_sno = MakeButton(page, "Update SNo", 204, 98, 60, 28);
  SetBold(BitBtn_update_sno, "red");
  CheckBox_SNO_AUTO_INCREASE = MakeCheck(page, "Auto Increased", 100, 128, 140, true);

  auto* Panel2 = new QFrame(page);
  Panel2->setFrameShape(QFrame::StyledPanel);
  Panel2->setGeometry(6, 164, 258, 92);
  MakeLabel(Panel2, "Username", 10, 8);
  Edit_username = MakeEdit(Panel2, "", 10, 32, 150);
  Edit_username->setToolTip("CHAR(15)");
  Button_update_username_bin = MakeButton(Panel2, "Update", 168, 30, 80, 28);

  auto* Panel3 = new QFrame(page);
  Panel3->setFrameShape(QFrame::StyledPanel);
  Panel3->setGeometry(272, 6, 335, 250);
  constexpr int kCol1 = 6, kCol2 = 172, kRow0 = 8, kRowStep = 34;
  ComboBox_LOG = MakeSettingsBox(Panel3, kBoxLog, kCol1, kRow0);
  ComboBox_MIN_SPEED = MakeSettingsBox(Panel3, kBoxMinSpeed, kCol1, kRow0 + kRowStep);
  ComboBox_UNIT = MakeSettingsBox(Panel3, kBoxUnit, kCol1, kRow0 + 2 * kRowStep);
  ComboBox_utc_offset = MakeSettingsBox(Panel3, kBoxUtcOffset, kCol1, kRow0 + 3 * kRowStep);
  ComboBox_SPEED_AVG = MakeSettingsBox(Panel3, kBoxSpeedAvg, kCol1, kRow0 + 4 * kRowStep);
  ComboBox_SPD_GENIE = MakeSettingsBox(Panel3, kBoxSpdGenie, kCol2, kRow0);
  ComboBox_ACTION_SPD = MakeSettingsBox(Panel3, kBoxActionSpd, kCol2, kRow0 + kRowStep);
  ComboBox_SPD_FONT = MakeSettingsBox(Panel3, kBoxSpdFont, kCol2, kRow0 + 2 * kRowStep);
  ComboBox_history = MakeSettingsBox(Panel3, kBoxHistory, kCol2, kRow0 + 3 * kRowStep);
  ComboBox_scroll_sec = MakeSettingsBox(Panel3, kBoxScrollSec, kCol2, kRow0 + 4 * kRowStep);
  ComboBox_utc_offset->setCurrentIndex(24);
  ComboBox_SPEED_AVG->setCurrentIndex(9);
  Button_Set_language = MakeButton(Panel3, "Update", 6, 196, 100, 32);
  Button_Read_Config = MakeButton(Panel3, "Read ", 117, 196, 100, 32);
  Button_Factory_Reset = MakeButton(Panel3, "Reset", 228, 196, 100, 32);
}

void TForm1::BuildLogDataPage() {
  QWidget* page = TabSheet_logdata;
  MakeLabel(page, "Maximum Points ", 10, 12, 100);
  Edit_maximumpoints = MakeReadOnlyEdit(page, "0", 116, 8, 96);
  MakeLabel(page, "Points Logged", 10, 42, 100);
  Edit_pointslogged = MakeReadOnlyEdit(page, "0", 116, 38, 96);
  CheckBox_auto_log_clear_after_download = MakeCheck(page, "Auto clear", 226, 10, 100, false);
  CheckBox_sbp_header = MakeCheck(page, "SBP Header", 226, 40, 100, true);
  Button_downloadlog = MakeButton(page, "Log Download ", 340, 6, 126, 30);
  Button_clearlog = MakeButton(page, "Log Clear", 340, 40, 126, 30);
  Load_SBP = MakeButton(page, "Load SBP ", 478, 6, 126, 30);
  Button_Speeds = MakeButton(page, "Speeds", 478, 40, 126, 30);
  ConnectSpeedsButton();

  auto* fileSelection = new QGroupBox("File Selection", page);
  fileSelection->setGeometry(6, 78, 600, 58);
  Edit_Filename = MakeEdit(fileSelection, "", 10, 24, 490);
  Button_Browse = MakeButton(fileSelection, "Browse", 508, 22, 84, 28);

  CheckBox_Google_Earth_View = MakeCheck(page, "Google Earth View", 10, 150, 150, false);
  BitBtn_offline_convert = MakeButton(page, "Log Convert", 160, 144, 126, 30);
  BitBtn_offline_convert->setToolTip("convert SBP to GPX,KML,NMEA,PLT");
  Label_convert_statistic = MakeLabel(page, "", 296, 150, 310);
  Button_Sessions = MakeButton(page, "Sessions", 478, 174, 126, 28);
  Button_Sessions->setToolTip("Every downloaded session, its results and your personal bests");
  CheckBox_split_sbp = MakeCheck(page, "Split sbp", 10, 172, 100, false);
  CheckBox_split_sbp->hide();
  CheckBox_splite_track = MakeCheck(page, "Split Log", 160, 172, 100, true);
  CheckBox_splite_track->hide();

  auto* GroupBox2 = new QGroupBox("Top 10 Speeds", page);
  GroupBox2->setGeometry(6, 186, 290, 62);
  Button_TOP10_Read = MakeButton(GroupBox2, "Download", 10, 24, 130, 28);
  Button_TOP10_Clear = MakeButton(GroupBox2, "Clear", 150, 24, 130, 28);

  CGauge_uart = new QProgressBar(page);
  CGauge_uart->setGeometry(310, 206, 296, 28);
  CGauge_uart->setRange(0, 100);
  CGauge_uart->setValue(0);
  CGauge_uart->setAlignment(Qt::AlignCenter);
  CGauge_uart->setStyleSheet(
      "QProgressBar { background: red; color: white; border: 1px solid #404040; }"
      "QProgressBar::chunk { background: navy; }");
}

void TForm1::BuildBrowsePage() {
  QWidget* page = TabSheet_Browse;
  StringGrid1 = new QTableView(page);
  StringGrid1->setGeometry(0, 0, 601, 233);
  StringGrid1->setToolTip("Double click to view point on map!");
  StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  StringGrid1->verticalHeader()->setDefaultSectionSize(20);
  StringGrid1->verticalHeader()->hide();
  // The designed column widths were set for a narrow 12-pixel sans font; the
  // nearest common font needs a pixel less to fit the same texts.
  QFont gridFont = StringGrid1->font();
  gridFont.setPixelSize(11);
  StringGrid1->setFont(gridFont);
  StringGrid1->horizontalHeader()->setFont(gridFont);
  StringGrid1->horizontalHeader()->setMinimumSectionSize(16);
  Edit_StringGrid = MakeEdit(page, "", 0, 238, 500);
  Edit_StringGrid->setEnabled(false);
  Edit_StringGrid->setStyleSheet("QLineEdit { background: #d4d0c8; }");
  BitBtn_MapView = MakeButton(page, "Convert", 508, 236, 93, 28);
  BitBtn_MapView->setToolTip("convert SBP to KML,PLT,NMEA");
  BitBtn_MapView->hide();
}

void TForm1::BuildTestPage() {
  QWidget* page = TabBIT;
  GroupBoxTestItems = new QGroupBox("Auto Test ", page);
  GroupBoxTestItems->setGeometry(4, 4, 605, 256);
  QWidget* group = GroupBoxTestItems;
  BuildTestItems(group);
  BitBtn_Test = MakeButton(group, "Start ", 475, 142, 120, 34);
  SetBold(BitBtn_Test, "red");
  // The service buttons share one row below the items.
  Button_VCON_ON = MakeButton(group, "Enable NMEA", 10, 218, 94, 28);
  Button_GPSVCOM_OFF = MakeButton(group, "Disable NMEA", 108, 218, 94, 28);
  Button_GPSPWRON = MakeButton(group, "GPS PWR ON", 206, 218, 94, 28);
  Button_GPSPWROFF = MakeButton(group, "GPS PWR OFF", 304, 218, 94, 28);
  Button_GPS_ColdStart = MakeButton(group, "Cold Start", 402, 218, 94, 28);
  Button_Reboot = MakeButton(group, "Reboot", 500, 218, 94, 28);
  SetBold(Button_GPS_ColdStart, "blue");
  SetBold(Button_Reboot, nullptr);
  for (QWidget* w : ServiceButtons()) {
    w->hide();
  }
  // The four verdicts share one place; only one is shown at a time.
  const QRect verdict(475, 16, 120, 120);
  auto makeVerdict = [&](const char* file) {
    auto* image = new QLabel(group);
    image->setGeometry(verdict);
    image->setPixmap(RenderArtwork(file, verdict.size()));
    return image;
  };
  ImageGRAY = makeVerdict(":/artwork/verdict_gray.svg");
  ImageGREEN = makeVerdict(":/artwork/verdict_green.svg");
  ImageRED = makeVerdict(":/artwork/verdict_red.svg");
  ImageYELLOWx = makeVerdict(":/artwork/verdict_yellow.svg");
}

void TForm1::BuildExtraArea() {
  // Children of the window itself, placed beyond its right edge: never on
  // screen, but reachable through the keyboard focus order.
  Memo1 = new QPlainTextEdit(this);
  Memo1->setGeometry(kExtraX, 10, 180, 100);
  MemoBin = new QPlainTextEdit(this);
  MemoBin->setGeometry(kExtraX, 116, 180, 60);
  RadioGroup_lang = MakeRadioGroup(this, "Select Language",
                                   {"English", "Taiwan", "Chinese", "Japan", "French", "German",
                                    "Nederlands", "Italian", "Russian", "Spanish"},
                                   2, QRect(kExtraX, 184, 220, 136), RadioGroup_lang_items);
  RadioGroup_unit = MakeRadioGroup(this, "Units", {"Km", "Mile", "NM"}, 1,
                                   QRect(kExtraX, 326, 220, 90), RadioGroup_unit_items);
  Button_off_and_clear = MakeButton(this, "Pwr Off+Clr Log", kExtraX, 424, 160, 28);
  SetBold(Button_off_and_clear, nullptr);
  Button_off_and_clear->setToolTip(
      "fw V0.6 or above ,disable auto connect ! Delete log tracks,waypoints!");
  Button_off_and_clear->setEnabled(false);
  CheckBox_auto_log_clear = MakeCheck(this, "auto log/trk/wpt clear", kExtraX, 458, 200, false);
  CheckBox_auto_poweroff = MakeCheck(this, "auto poweroff", kExtraX, 482, 200, false);

  auto* chk = new QGroupBox("chk", this);
  chk->setGeometry(kExtraX + 240, 10, 220, 90);
  CheckBox_VER = MakeCheck(chk, "Check Version", 8, 20, 140, false);
  Edit_ver_match = MakeEdit(chk, "", 8, 44, 120);
  Label2_ver = MakeLabel(chk, "", 136, 66, 80);
  Button_Log_info = MakeButton(this, "Log_info", kExtraX + 240, 110, 120, 28);
  Test_SBP_Header = MakeButton(this, "Test_SBP_Header", kExtraX + 240, 144, 120, 28);
  Panel_TRK = new QFrame(this);
  Panel_TRK->setGeometry(kExtraX + 240, 180, 220, 200);
  Panel_TRK->hide();
}

}  // namespace zq37
