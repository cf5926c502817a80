// The production self-test of the "Test" page: the test items' check boxes
// with their readings beside them, the two group toggles, Start and the
// verdict pictures. The run itself is the core's; this file reads the boxes
// for it and paints what it reports.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <functional>

#include "app/device_operation.h"
#include "app/zqtest_main.h"

namespace zq37 {

namespace {

// A caption that acts on a click: the group toggles.
class ClickableLabel final : public QLabel {
 public:
  ClickableLabel(const QString& text, QWidget* parent) : QLabel(text, parent) {}
  std::function<void()> onClick;

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Acts only on a left-button release inside the label, so pressing and then dragging off does
    // nothing; the base handler runs either way.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        onClick) {
      onClick();
    }
    QLabel::mouseReleaseEvent(event);
  }
};

// Pixel layout of the group: rows 22 apart from y 40, board items at x 10, visual items at x 310,
// readings at x 124.
constexpr int kRowHeight = 22;
constexpr int kFirstRow = 40;
constexpr int kBoardColumn = 10;
constexpr int kVisualColumn = 310;
constexpr int kReadingColumn = 124;

// Where each item's box goes: the board items down the first column, the
// visual ones down the second, those never offered after them.
QPoint PlaceOf(int tag) {
  switch (tag) {
    case kTagRtc: return {kBoardColumn, kFirstRow};
    case kTagFlash: return {kBoardColumn, kFirstRow + kRowHeight};
    case kTagMagnetometer: return {kBoardColumn, kFirstRow + 2 * kRowHeight};
    case kTagAccelerometer: return {kBoardColumn, kFirstRow + 3 * kRowHeight};
    case kTagBattery: return {kBoardColumn, kFirstRow + 4 * kRowHeight};
    case kTagGpsRmc: return {kBoardColumn, kFirstRow + 5 * kRowHeight};
    case kTagGpsSnr: return {kBoardColumn, kFirstRow + 6 * kRowHeight};
    case kTagBuzzer: return {kVisualColumn, kFirstRow};
    case kTagLcd: return {kVisualColumn, kFirstRow + kRowHeight};
    case kTagVibrator: return {kVisualColumn, kFirstRow + 2 * kRowHeight};
    case kTagTouchKeys: return {kVisualColumn, kFirstRow + 3 * kRowHeight};
    case kTagTtff: return {kVisualColumn, kFirstRow + 4 * kRowHeight};
    // Tags without a case go to a third column at x 460, one of four rows by tag % 4; tag 13 lands
    // at y 40 + 1 x 22 = 62.
    default: return {kVisualColumn + 150, kFirstRow + (tag % 4) * kRowHeight};
  }
}

// Builds a line edit one row high at (x, y) with width w; the hint becomes its tooltip.
QLineEdit* Edit(QWidget* parent, const QString& text, const QString& hint, int x, int y, int w,
                bool readOnly = false) {
  auto* e = new QLineEdit(text, parent);
  e->setGeometry(x, y, w, kRowHeight);
  e->setToolTip(hint);
  e->setReadOnly(readOnly);
  return e;
}

const char* ColourName(TestColour colour) {
  switch (colour) {
    case TestColour::kWhite: return "#ffffff";
    case TestColour::kGrey: return "#c0c0c0";
    case TestColour::kGreen: return "#60d060";
    case TestColour::kRed: return "#ff6060";
    case TestColour::kYellow: return "#ffff60";
    case TestColour::kWindow: break;
  }
  // kWindow gives no colour, which Paint turns into an empty style sheet and so the widget's
  // default look.
  return nullptr;
}

void Paint(QWidget* w, const char* kind, TestColour colour) {
  const char* name = ColourName(colour);
  // The selector limits the rule to the widget's class, e.g. "QCheckBox { background: #60d060; }".
  w->setStyleSheet(name == nullptr ? QString()
                                   : QString("%1 { background: %2; }").arg(kind, name));
}

}  // namespace

void TForm1::BuildTestItems(QWidget* group) {
  for (const TestItem& item : TestItems()) {
    auto* box = new QCheckBox(item.caption, group);
    box->setGeometry(QRect(PlaceOf(item.tag), QSize(item.tag == kTagTtff ? 120 : 110, 20)));
    box->setChecked(item.checkedAtStart);
    // The Tag property lets TestItemBoxesShown find each box's item by scanning the group's
    // children.
    box->setProperty("Tag", item.tag);
    // Items not offered are still created and stored, so painting by tag reaches every slot.
    if (!item.offered) {
      box->setEnabled(false);
      box->hide();
    }
    // Indexed by tag; ShowSelfTest and the group toggles reach the boxes through this array.
    CheckBox_TestItem[item.tag] = box;
  }
  // The logo's double click shows it, still disabled: it has no bit to ask for.
  CheckBox_TTFF = CheckBox_TestItem[kTagTtff];

  QFont bold = group->font();
  bold.setBold(true);
  auto* pcba = new ClickableLabel(QString::fromUtf8("單板檢測項目") + QString(10, ' '), group);
  pcba->setGeometry(kBoardColumn, 18, 200, 20);
  pcba->setFont(bold);
  pcba->onClick = [this] { Label_PCBA_TestClick(); };
  Label_PCBA_Test = pcba;
  auto* visual = new ClickableLabel(QString::fromUtf8("目視檢測項目") + QString(13, ' '), group);
  visual->setGeometry(kVisualColumn, 18, 150, 20);
  visual->setFont(bold);
  visual->onClick = [this] { Label_VIS_TESTClick(); };
  Label_VIS_TEST = visual;

  // Each item's readings share its row: the battery row is y = 40 + 4 x 22 = 128, with boxes at x
  // 124, 172 and 220.
  const int batteryRow = PlaceOf(kTagBattery).y();
  Edit_batt = Edit(group, "", "batt voltage(0.01v)", kReadingColumn, batteryRow, 44, true);
  Edit_batt_std = Edit(group, "423x", "batt-std(in 0.01v, typ 423)", kReadingColumn + 48,
                       batteryRow, 44);
  Edit_batt_vary = Edit(group, "6x", "batt-range(typ 6)", kReadingColumn + 96, batteryRow, 32);
  const int gpsRow = PlaceOf(kTagGpsRmc).y();
  Edit_GPS_Ver_expectx = Edit(group, "0", "GPS version expect", kReadingColumn, gpsRow, 44);
  Edit_GPS_Ver_Read = Edit(group, "", "GPS version read", kReadingColumn + 48, gpsRow, 128, true);
  const int snrRow = PlaceOf(kTagGpsSnr).y();
  Edit_GPS_SNR_min = Edit(group, "40", "SNR threshold(typ 40)", kReadingColumn, snrRow, 44);
  Edit_GPS_SNR_Read = Edit(group, "", "max SNR read ", kReadingColumn + 48, snrRow, 44);
  Edit_MAX_SNR_SID = Edit(group, "0", "max SNR SID", kReadingColumn + 96, snrRow, 32);
  // The touch-sensor version sits in the versions row, under the visual items.
  Edit_TS_Ver_expectx = Edit(group, "1", "TS ver exptect", kVisualColumn, gpsRow, 44);
  Edit_TS_Ver_Read = Edit(group, "", "TS ver read", kVisualColumn + 48, gpsRow, 100, true);
  // Hidden, but its text is still read into the request on each run.
  Edit_abort = Edit(group, "12", "", 475, 180, 40);
  Edit_abort->hide();
}

void TForm1::ConnectSelfTestHandlers() {
  connect(BitBtn_Test, &QPushButton::clicked, this, &TForm1::BitBtn_TestClick);
}

TestItemBoxes TForm1::TestItemBoxesShown() const {
  TestItemBoxes boxes;
  // Every check box among the group's children, by its Tag.
  for (QCheckBox* box : GroupBoxTestItems->findChildren<QCheckBox*>()) {
    const QVariant tagProperty = box->property("Tag");
    const int tag = tagProperty.toInt();
    if (!tagProperty.isValid() || tag < 0 || tag >= kTestItemCount) continue;
    boxes.checked[tag] = box->isChecked();
    // Visible as the page has it, whether or not the page itself is on screen.
    boxes.visible[tag] = box->isVisibleTo(GroupBoxTestItems);
  }
  return boxes;
}

// Item colours and the reading texts are written on every report; the verdict and the version
// colours only when the report carries them.
void TForm1::ShowSelfTest(const SelfTestDisplay& display) {
  for (int tag = 0; tag < kTestItemCount; ++tag) {
    Paint(CheckBox_TestItem[tag], "QCheckBox", display.itemColours[tag]);
  }
  if (display.verdict) ShowTestVerdict(*display.verdict);
  if (display.gpsVersionColour) Paint(Edit_GPS_Ver_Read, "QLineEdit", *display.gpsVersionColour);
  if (display.tsVersionColour) Paint(Edit_TS_Ver_Read, "QLineEdit", *display.tsVersionColour);
  Edit_batt->setText(QString::fromStdString(display.batteryText));
  Edit_GPS_SNR_Read->setText(QString::fromStdString(display.snrText));
  Edit_MAX_SNR_SID->setText(QString::fromStdString(display.satelliteText));
  Edit_GPS_Ver_Read->setText(QString::fromStdString(display.gpsVersionText));
  Edit_TS_Ver_Read->setText(QString::fromStdString(display.tsVersionText));
  // Start is disabled while running and enabled again only by BitBtn_TestClick once the end steps
  // are due.
  if (display.running) BitBtn_Test->setEnabled(false);
}

void TForm1::ShowTestVerdict(int k) {
  // k picks grey, green, red or yellow in that order; any other value leaves every picture hidden.
  QLabel* const pictures[] = {ImageGRAY, ImageGREEN, ImageRED, ImageYELLOWx};
  for (QLabel* picture : pictures) picture->hide();
  if (k >= 0 && k < 4) pictures[k]->show();
  // repaint paints at once instead of waiting for the event loop.
  for (QLabel* picture : pictures) picture->repaint();
}

void TForm1::BitBtn_TestClick() {
  if (DeviceBusy()) return;
  SelfTestOutcome outcome;
  {
    DeviceOperation operation(*this);
    SelfTestRequest request;
    request.boxes = TestItemBoxesShown();
    request.snrMinText = Edit_GPS_SNR_min->text().toStdString();
    request.gpsVersionExpected = Edit_GPS_Ver_expectx->text().toStdString();
    request.tsVersionExpected = Edit_TS_Ver_expectx->text().toStdString();
    request.abortText = Edit_abort->text().toStdString();
    request.batteryStandardText = Edit_batt_std->text().toStdString();
    request.batteryToleranceText = Edit_batt_vary->text().toStdString();
    // Forwards each report of the core to ShowSelfTest, so the run reaches the widgets only
    // through this view.
    struct View final : SelfTestView {
      explicit View(TForm1& f) : form(f) {}
      void Show(const SelfTestDisplay& display) override { form.ShowSelfTest(display); }
      TForm1& form;
    } view(*this);
    outcome = RunSelfTest(request, view);
  }
  // A run that stopped before it reached the watch leaves Start as it was.
  if (!outcome.EndStepsDue()) return;
  // The production line's options follow, each an operation of its own.
  if (CheckBox_auto_log_clear->isChecked()) Button_clearlogClick();
  // With nullptr the power-off has no button to disable or enable again.
  if (CheckBox_auto_poweroff->isChecked()) Button_Power_OffClick(nullptr);
  SetBusyCursor(false);
  BitBtn_Test->setEnabled(true);
  BitBtn_connect->setFocus();
}

void TForm1::Label_PCBA_TestClick() {
  // Flips the stored flag and sets every board item to it, whatever the boxes show now; after
  // manual changes one click may leave them as they were.
  pcbaGroupChecked_ = !pcbaGroupChecked_;
  for (int tag : kBoardTestTags) CheckBox_TestItem[tag]->setChecked(pcbaGroupChecked_);
}

void TForm1::Label_VIS_TESTClick() {
  visualGroupChecked_ = !visualGroupChecked_;
  for (int tag : kVisualTestTags) CheckBox_TestItem[tag]->setChecked(visualGroupChecked_);
}

}  // namespace zq37
