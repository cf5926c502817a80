// The window's controls. Those the form describes (form/form_controls.h) are
// built from the description; this file adds what only the Qt window has (its
// table's font, the "Test" page, the extra area). Behaviour lives in the
// handlers; this file only builds what the user sees.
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
#include "app/form_builder.h"
#include "app/zqtest_main.h"

namespace zq37 {

namespace {

// A list of controls that get the same treatment.
using Widgets = std::initializer_list<QWidget*>;

// The designed client area, also the smallest; everything beyond x = 646 is
// the extra area (it moves right when the window grows).
constexpr int kClientWidth = kFormClientWidth;
// The window is resized to exactly this designed size when BuildControls starts.
constexpr int kClientHeight = kFormClientHeight;
// The extra area starts 14 pixels past the designed client area's right edge.
constexpr int kExtraX = kClientWidth + 14;

// Autodefault is off for the same reason as in the form builder: Enter is handled by the window's
// own key handler.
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

QCheckBox* MakeCheck(QWidget* parent, const QString& caption, int x, int y, int w, bool checked) {
  auto* c = new QCheckBox(caption, parent);
  c->setGeometry(x, y, w, 22);
  c->setChecked(checked);
  return c;
}

// The colour is set as a style sheet, which replaces any sheet the widget had before.
void SetBold(QWidget* w, const char* colour) {
  QFont f = w->font();
  f.setBold(true);
  w->setFont(f);
  if (colour != nullptr) w->setStyleSheet(QString("color: %1;").arg(colour));
}

// The buttons fill the box column by column; each button's id is its index in items, and the first
// one starts checked. The new QButtonGroup is passed back through group.
QGroupBox* MakeRadioGroup(QWidget* parent, const QString& caption, const QStringList& items,
                          int columns, QRect at, QButtonGroup*& group) {
  auto* box = new QGroupBox(caption, parent);
  box->setGeometry(at);
  group = new QButtonGroup(box);
  // Rows per column, rounded up: ten items in two columns give five rows.
  const int rows = (items.size() + columns - 1) / columns;
  const int cellW = (at.width() - 16) / columns;
  for (int i = 0; i < items.size(); ++i) {
    auto* r = new QRadioButton(items[i], box);
    // With ten items, two columns and a 220-pixel box, each cell is (220 - 16) / 2 = 102 wide, so
    // item 6 goes to column 6 / 5 = 1 and row 6 % 5 = 1, at x = 110, y = 42.
    r->setGeometry(8 + (i / rows) * cellW, 20 + (i % rows) * 22, cellW, 20);
    group->addButton(r, i);
  }
  group->button(0)->setChecked(true);
  return box;
}

}  // namespace

// The order matters: BuildTopArea makes the tab widget and its pages before the page builders
// place controls on them, and BuildDeviceExtras needs GroupBox_Port and Panel_TRK, which
// BuildTopArea and BuildExtraArea create.
void TForm1::BuildControls() {
  resize(kClientWidth, kClientHeight);
  Panel1 = new QWidget(this);
  Panel1->setGeometry(0, 0, kClientWidth, kClientHeight);
  // Described entries without a parent are placed in Panel1, which covers the designed client
  // area.
  FormBuilder form(Panel1);
  BuildTopArea(form);
  BuildSettingsPage(form);
  BuildLogDataPage(form);
  BuildBrowsePage(form);
  BuildTestPage();
  Memo_MP = form.Make<QPlainTextEdit>("Memo_MP");
  Memo_MP->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Long lines (a port's open error with its reason) wrap instead of running
  // past the edge.
  Memo_MP->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  // A plain text edit receives its mouse and paint events on its viewport, so the window's event
  // filter is installed there instead of on the memo.
  Memo_MP->viewport()->installEventFilter(this);
  // The extra area is built last so that it ends the focus order.
  BuildExtraArea();
  BuildDeviceExtras();
  BuildTrackPanel();
}

void TForm1::BuildTopArea(FormBuilder& form) {
  Image2 = form.Make<QLabel>("Image2");
  Image2->installEventFilter(this);

  GroupBox_Port = form.Make<QGroupBox>("GroupBox_Port");
  // Make casts without checking, so the description must give this entry the editable combo kind;
  // only that kind is created as a DropDownComboBox.
  ComboBox_COM = form.Make<DropDownComboBox>("ComboBox_COM");
  ComboBox_COM_Baud = form.Make<QComboBox>("ComboBox_COM_Baud");
  BitBtn_connect = form.Make<QPushButton>("BitBtn_connect");
  BitBtn_Exit = form.Make<QPushButton>("BitBtn_Exit");

  Common_Command = form.Make<QGroupBox>("Common_Command");
  Common_Command->installEventFilter(this);
  Button_Power_Off = form.Make<QPushButton>("Button_Power_Off");
  Label_busy = form.Make<QLabel>("Label_busy");
  Button_Cancel = form.Make<QPushButton>("Button_Cancel");

  PageControl = form.Make<QTabWidget>("PageControl");
  TabSheet_sno = form.Make<QWidget>("TabSheet_sno");
  TabSheet_logdata = form.Make<QWidget>("TabSheet_logdata");
  TabSheet_Browse = form.Make<QWidget>("TabSheet_Browse");
  TabBIT = form.Make<QWidget>("TabBIT");
  // raise() puts the group above its sibling widgets, including the tab widget built after it,
  // which would otherwise cover it wherever they overlap.
  Common_Command->raise();
}

void TForm1::BuildSettingsPage(FormBuilder& form) {
  form.MakeUnnamed("Label_ZQ37_Ver");
  Edit_ZQ37_Ver = form.Make<QLineEdit>("Edit_ZQ37_Ver");
  form.MakeUnnamed("Label_gps_ver");
  Edit_log_data_gps_ver = form.Make<QLineEdit>("Edit_log_data_gps_ver");
  form.MakeUnnamed("Label_sno");
  Label_current_sno = form.Make<QLabel>("Label_current_sno");
  MaskEdit_sno = form.Make<QLineEdit>("MaskEdit_sno");
  // Nine digits are required, and the blanks still to be filled show as underscores.
  MaskEdit_sno->setInputMask("999999999;_");
  BitBtn_update_sno = form.Make<QPushButton>("BitBtn_update_sno");
  CheckBox_SNO_AUTO_INCREASE = form.Make<QCheckBox>("CheckBox_SNO_AUTO_INCREASE");

  form.MakeUnnamed("Panel2");
  form.MakeUnnamed("Label_username");
  Edit_username = form.Make<QLineEdit>("Edit_username");
  Button_update_username_bin = form.Make<QPushButton>("Button_update_username_bin");

  form.MakeUnnamed("Panel3");
  // Each box after its caption.
  auto settingsBox = [&form](const char* name) {
    form.MakeUnnamed(std::string(name) + "_Label");
    return form.Make<QComboBox>(name);
  };
  ComboBox_LOG = settingsBox("ComboBox_LOG");
  ComboBox_MIN_SPEED = settingsBox("ComboBox_MIN_SPEED");
  ComboBox_UNIT = settingsBox("ComboBox_UNIT");
  ComboBox_utc_offset = settingsBox("ComboBox_utc_offset");
  ComboBox_SPEED_AVG = settingsBox("ComboBox_SPEED_AVG");
  ComboBox_SPD_GENIE = settingsBox("ComboBox_SPD_GENIE");
  ComboBox_ACTION_SPD = settingsBox("ComboBox_ACTION_SPD");
  ComboBox_SPD_FONT = settingsBox("ComboBox_SPD_FONT");
  ComboBox_history = settingsBox("ComboBox_history");
  ComboBox_scroll_sec = settingsBox("ComboBox_scroll_sec");
  Button_Set_language = form.Make<QPushButton>("Button_Set_language");
  Button_Read_Config = form.Make<QPushButton>("Button_Read_Config");
  Button_Factory_Reset = form.Make<QPushButton>("Button_Factory_Reset");
}

void TForm1::BuildLogDataPage(FormBuilder& form) {
  form.MakeUnnamed("Label_maximumpoints");
  Edit_maximumpoints = form.Make<QLineEdit>("Edit_maximumpoints");
  form.MakeUnnamed("Label_pointslogged");
  Edit_pointslogged = form.Make<QLineEdit>("Edit_pointslogged");
  CheckBox_auto_log_clear_after_download =
      form.Make<QCheckBox>("CheckBox_auto_log_clear_after_download");
  CheckBox_sbp_header = form.Make<QCheckBox>("CheckBox_sbp_header");
  Button_downloadlog = form.Make<QPushButton>("Button_downloadlog");
  Button_clearlog = form.Make<QPushButton>("Button_clearlog");
  Load_SBP = form.Make<QPushButton>("Load_SBP");
  Button_Speeds = form.Make<QPushButton>("Button_Speeds");
  // The Speeds button's handler is connected as soon as the button exists.
  ConnectSpeedsButton();

  form.MakeUnnamed("GroupBox_FileSelection");
  Edit_Filename = form.Make<QLineEdit>("Edit_Filename");
  Button_Browse = form.Make<QPushButton>("Button_Browse");

  CheckBox_Google_Earth_View = form.Make<QCheckBox>("CheckBox_Google_Earth_View");
  BitBtn_offline_convert = form.Make<QPushButton>("BitBtn_offline_convert");
  Label_convert_statistic = form.Make<QLabel>("Label_convert_statistic");
  Button_Sessions = form.Make<QPushButton>("Button_Sessions");
  CheckBox_split_sbp = form.Make<QCheckBox>("CheckBox_split_sbp");
  CheckBox_splite_track = form.Make<QCheckBox>("CheckBox_splite_track");

  form.MakeUnnamed("GroupBox2");
  Button_TOP10_Read = form.Make<QPushButton>("Button_TOP10_Read");
  Button_TOP10_Clear = form.Make<QPushButton>("Button_TOP10_Clear");

  CGauge_uart = form.Make<QProgressBar>("CGauge_uart");
}

void TForm1::BuildBrowsePage(FormBuilder& form) {
  StringGrid1 = form.Make<QTableView>("StringGrid1");
  // Clicking a cell selects its whole row.
  StringGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
  StringGrid1->verticalHeader()->setDefaultSectionSize(20);
  StringGrid1->verticalHeader()->hide();
  // The designed column widths were set for a narrow 12-pixel sans font; the
  // nearest common font needs a pixel less to fit the same texts.
  QFont gridFont = StringGrid1->font();
  // The same font is used for the cells and for the headings; ShowPointTableColumns measures texts
  // with these two fonts when it widens columns.
  gridFont.setPixelSize(11);
  StringGrid1->setFont(gridFont);
  StringGrid1->horizontalHeader()->setFont(gridFont);
  // Columns may shrink to 16 pixels, below the style's usual smallest section.
  StringGrid1->horizontalHeader()->setMinimumSectionSize(16);
  Edit_StringGrid = form.Make<QLineEdit>("Edit_StringGrid");
  BitBtn_MapView = form.Make<QPushButton>("BitBtn_MapView");
}

// The "Test" page is built by hand, not from the description, inside the TabBIT page that
// BuildTopArea made.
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
  // Every widget ServiceButtons returns starts hidden.
  for (QWidget* w : ServiceButtons()) {
    w->hide();
  }
  // The four verdicts share one place; only one is shown at a time.
  const QRect verdict(475, 16, 120, 120);
  // Each verdict is rendered at the shared 120 by 120 rectangle, and all four labels are stacked
  // on it; the last one made lies on top.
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
  // Ten languages in two columns give five rows of 102-pixel cells; RadioGroup_lang_items receives
  // the button group, whose ids are the language indices.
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
  // Starts disabled; this function never enables it.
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
  // Panel_TRK starts hidden and empty; BuildDeviceExtras, which runs after this, puts the track
  // checkboxes and the tag button in it.
  Panel_TRK = new QFrame(this);
  Panel_TRK->setGeometry(kExtraX + 240, 180, 220, 200);
  Panel_TRK->hide();
}

}  // namespace zq37
