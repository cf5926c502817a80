#include "app/zqtest_main.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileSystemWatcher>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QUrl>
#include <initializer_list>

#include "app/device_operation.h"
#include "device/port_settings.h"
#include "device/version.h"
#include "form/form_controls.h"
#include "link/com_port.h"
#include "link/platform.h"
#include "link/port_description.h"

namespace zq37 {

namespace {

// A list of controls that get the same treatment.
using Widgets = std::initializer_list<QWidget*>;

constexpr int kTimerIntervalMs = 1000;

QString ToQString(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::vector<std::string> ItemsOf(const QComboBox* box) {
  std::vector<std::string> items;
  for (int i = 0; i < box->count(); ++i) items.push_back(box->itemText(i).toStdString());
  return items;
}

}  // namespace

TForm1::TForm1(SettingsStore& settings, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      settings_(settings),
      scanPorts_(ScanPortNames) {
  setWindowTitle(kApplicationTitle);
  BuildControls();

  ComboBox_COM->onDropDown = [this] { ComboBox_COMDropDown(); };
  connect(BitBtn_connect, &QPushButton::clicked, this, &TForm1::BitBtn_connectClick);
  connect(BitBtn_Exit, &QPushButton::clicked, this, &TForm1::BitBtn_ExitClick);
  connect(Button_Read_Config, &QPushButton::clicked, this, &TForm1::Button_Read_ConfigClick);
  connect(Button_Set_language, &QPushButton::clicked, this, &TForm1::Button_Set_languageClick);
  connect(Button_Factory_Reset, &QPushButton::clicked, this, &TForm1::Button_Factory_ResetClick);
  connect(Load_SBP, &QPushButton::clicked, this, &TForm1::Load_SBPClick);
  connect(Button_Browse, &QPushButton::clicked, this, &TForm1::Button_BrowseClick);
  ConnectLogDataHandlers();
  ConnectDeviceHandlers();
  ConnectSelfTestHandlers();
  connect(BitBtn_offline_convert, &QPushButton::clicked, this,
          &TForm1::BitBtn_offline_convertClick);
  pointTableModel = new PointTableModel(pointTable, this);
  StringGrid1->setModel(pointTableModel);
  connect(pointTableModel, &QAbstractItemModel::modelReset, this, &TForm1::ShowPointTableColumns);
  // The columns fit the first point once it is there.
  connect(pointTableModel, &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& topLeft) {
            if (topLeft.row() == 0) ShowPointTableColumns();
          });
  connect(StringGrid1->selectionModel(), &QItemSelectionModel::currentChanged, this,
          [this](const QModelIndex& current) {
            if (current.isValid()) {
              StringGrid1SelectCell(current.column(),
                                    static_cast<int>(PointTableModel::TableRow(current.row())));
            }
          });
  connect(StringGrid1, &QAbstractItemView::doubleClicked, this, [this] { StringGrid1DblClick(); });
  mapBaseAddress_ = QString::fromStdString(LoadMapBaseAddress(settings_));
  connect(Button_Cancel, &QPushButton::clicked, this, &TForm1::Button_CancelClick);
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(escape, &QShortcut::activated, this, [this] {
    if (Button_Cancel->isVisible() && Button_Cancel->isEnabled()) Button_Cancel->click();
  });

  Timer1 = new QTimer(this);
  Timer1->setInterval(kTimerIntervalMs);
  connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);

  FormCreate();
  RestoreWindowSize();
  EnableLongSettingsBoxes();
  Timer1->start();
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() {
  // Ports come and go as device nodes appear in /dev: a change there asks the
  // timer for a rescan.
  deviceWatcher_ = new QFileSystemWatcher(this);
  if (!deviceWatcher_->addPath("/dev")) {
    AppendMemoLine("RegisterDeviceNotification failed");
    AppendMemoLine("DoRegisterDeviceInterface failed\n");
  }
  connect(deviceWatcher_, &QFileSystemWatcher::directoryChanged, this, [this] { DeviceChanged(); });

  RefreshPorts(true);
  const SavedPort saved = LoadPortSettings(settings_);
  ComboBox_COM_Baud->setCurrentIndex(saved.baudIndex);
  if (!saved.comboText.empty()) {
    ComboBox_COM->setEditText(QString::fromStdString(saved.comboText));
  } else if (ComboBox_COM->count() > 0) {
    ComboBox_COM->setCurrentIndex(0);
  }
  // The link always runs at 460800 bps, whatever was kept.
  ComboBox_COM_Baud->setCurrentIndex(kBaudRateCount - 1);

  MaskEdit_sno->setStyleSheet("QLineEdit { background: #d4d0c8; color: red; font-weight: bold; }");
  BitBtn_connect->setEnabled(true);
  ImageGRAY->show();
  ImageGREEN->hide();
  ImageRED->hide();
  ImageYELLOWx->hide();
  Panel_TRK->show();
  for (QWidget* w :
       Widgets{BitBtn_update_sno, CheckBox_SNO_AUTO_INCREASE, MaskEdit_sno, Edit_ver_match,
               CheckBox_auto_log_clear, CheckBox_auto_poweroff, CheckBox_VER}) {
    w->hide();
  }
  CheckBox_VER->setChecked(false);
  Label2_ver->move(Label2_ver->x(), Edit_ver_match->y());
  Button_Power_Off->show();
  Button_clearlog->show();
}

void TForm1::SetPortScanner(std::function<std::optional<std::vector<std::string>>()> scan) {
  scanPorts_ = std::move(scan);
  // The new list replaces the start-up scan: nothing in it is news.
  RefreshPorts(true);
}

void TForm1::SelectPort(const QString& text) {
  const int index = ComboBox_COM->findText(text);
  if (index >= 0) {
    ComboBox_COM->setCurrentIndex(index);
  } else {
    ComboBox_COM->setEditText(text);
  }
}

void TForm1::RefreshPorts(bool firstScan) {
  PortScanInput input;
  input.currentItems = ItemsOf(ComboBox_COM);
  input.found = scanPorts_();
  input.previousScan = previousScan_;
  input.firstScan = firstScan;
  const PortScanResult result = RefreshPortList(input);
  const QString text = ComboBox_COM->currentText();
  ComboBox_COM->clear();
  for (const std::string& item : result.items) {
    ComboBox_COM->addItem(QString::fromStdString(item));
    // A port named by its path tells what is behind it and whether it can be
    // opened, as zq37 ports does.
    if (!item.empty() && item[0] == '/') {
      ComboBox_COM->setItemData(ComboBox_COM->count() - 1,
                                QString::fromStdString(DescribePort(item)), Qt::ToolTipRole);
    }
  }
  ComboBox_COM->setEditText(text);
  previousScan_ = result.items;
  for (const std::string& message : result.newPortMessages) ShowMessage(message);
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!shownOnce_) {
    shownOnce_ = true;
    FormShow();
  }
}

void TForm1::FormShow() {
  for (int i = 0; i < PageControl->count(); ++i) PageControl->setTabVisible(i, false);
  PageControl->setTabVisible(PageControl->indexOf(TabSheet_sno), true);
  PageControl->setTabVisible(PageControl->indexOf(TabSheet_logdata), true);
  PageControl->setTabVisible(PageControl->indexOf(TabSheet_Browse), true);
  PageControl->setCurrentWidget(TabSheet_sno);
  BitBtn_connect->setFocus();
  setWindowTitle(QString(kTitlePrefix) + kUtilityVersion);
}

void TForm1::Timer1Timer() {
  if (rescanRequested_ && rescanIdle_) {
    rescanIdle_ = false;
    rescanRequested_ = false;
    AppendMemoLine("Device changed, com ports rescaned!!!\n");
    RefreshPorts(false);
    for (int i = 0; i < ComboBox_COM->count(); ++i)
      Memo1->appendPlainText(ComboBox_COM->itemText(i));
    rescanIdle_ = true;
  }
  rescanRequested_ = false;
}

void TForm1::ComboBox_COMDropDown() {
  if (rescanRequested_) {
    RefreshPorts(false);
    if (ComboBox_COM->count() > 0) ComboBox_COM->setCurrentIndex(0);
  }
  rescanRequested_ = false;
}

void TForm1::Image2DblClick() {
  serviceButtonsShown_ = !serviceButtonsShown_;
  for (QWidget* w : ServiceButtons()) {
    w->setVisible(serviceButtonsShown_);
  }
}

std::array<QWidget*, 7> TForm1::ServiceButtons() const {
  return {CheckBox_TTFF,   Button_VCON_ON,       Button_GPSVCOM_OFF, Button_GPSPWROFF,
          Button_GPSPWRON, Button_GPS_ColdStart, Button_Reboot};
}

void TForm1::Memo_MPDblClick() { Memo_MP->clear(); }

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick) {
    if (watched == Image2) {
      Image2DblClick();
      return true;
    }
    if (watched == Memo_MP->viewport()) {
      Memo_MPDblClick();
      return true;
    }
    if (watched == Common_Command) {
      Common_CommandDblClick();
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// --- Connect / disconnect ---

void TForm1::BitBtn_connectClick() {
  if (RefusedWhileBusy(connection.linkConnected == 1 ? "Disconnect" : "Connect")) return;
  DeviceOperation operation(*this);
  ToggleConnection();
}

void TForm1::ToggleConnection() {
  BitBtn_connect->setEnabled(false);

  ConnectRequest request;
  request.portText = ComboBox_COM->currentText().toStdString();
  request.baudIndex = ComboBox_COM_Baud->currentIndex();
  request.workingDirectory = QDir::toNativeSeparators(QDir::currentPath()).toStdString();
  request.localTime = localTime;
  ConnectToggle(request, *this);

  const bool connected = connection.linkConnected == 1;
  EnableLongSettingsBoxes();
  if (connected) {
    BitBtn_connect->setText("Disconnect");
    ComboBox_COM->setEnabled(false);
    ComboBox_COM_Baud->setEnabled(false);
    for (QWidget* w : Widgets{BitBtn_Test, Button_Power_Off, Button_clearlog, Button_off_and_clear,
                              Button_Factory_Reset}) {
      w->setEnabled(true);
    }
  } else {
    ShowDisconnectedControls();
  }
  // The watch settles after a change of link state; the window keeps
  // repainting meanwhile, and the guard keeps every other operation out.
  SleepPumping(500);
  SetGaugeTag(1);
  BitBtn_connect->setEnabled(true);
}

void TForm1::ShowDisconnectedControls() {
  BitBtn_connect->setText("Connect");
  ComboBox_COM->setEnabled(true);
  BitBtn_connect->setEnabled(true);
  BitBtn_connect->setFocus();
  Button_Power_Off->setEnabled(false);
  Button_clearlog->setEnabled(false);
  Button_off_and_clear->setEnabled(false);
}

void TForm1::DeviceOperationEnded() {
  if (!ReleaseGoneWatch()) return;
  SetBusyCursor(false);
  ShowDisconnectedControls();
}

void TForm1::ShowDeviceInfo() {
  Label_current_sno->setText(
      QString::asprintf("%09d", static_cast<int>(connection.deviceSerialNo)));
  Edit_username->setText(QString::fromStdString(connection.deviceUserName));
  Edit_pointslogged->setText(QString::fromStdString(
      PointsLoggedText(connection.logPointCount, connection.logCapacityBytes)));
  Edit_maximumpoints->setText(QString::number(connection.logCapacityBytes / 32));
}

void TForm1::ShowSerialPending() { Label_current_sno->setText("---------"); }

void TForm1::ShowFirmwareVersion(const std::string& version) {
  Label2_ver->setText(QString::fromStdString(version));
  Edit_ZQ37_Ver->setText(QString::fromStdString(version));
}

void TForm1::ShowGpsVersion(const std::string& version) {
  Edit_log_data_gps_ver->setText(QString::fromStdString(version));
}

void TForm1::SetCaption(const std::string& caption) {
  setWindowTitle(QString::fromStdString(caption));
}

void TForm1::SetProposedFileName(const std::string& path) {
  Edit_Filename->setText(QString::fromStdString(path));
}

// --- Exit ---

void TForm1::BitBtn_ExitClick() {
  if (exiting_) return;
  if (DeviceBusy()) {
    // Leaving in the middle of an operation would cut the watch off mid-answer.
    RequestExitDuringOperation();
    return;
  }
  BitBtn_Exit->setEnabled(false);
  FinishExit();
  close();
  BitBtn_Exit->setEnabled(true);
}

void TForm1::FinishExit() {
  exitRequested_ = false;
  if (activePort != nullptr) BitBtn_connectClick();
  SleepPumping(200);
  if (ownPort_.empty() || connection.savedPortPath != ownPort_) {
    SavePortSettings(settings_, connection);
  }
  SaveWindowSizeIfChanged();
  exiting_ = true;
  QCoreApplication::quit();
}

void TForm1::closeEvent(QCloseEvent* event) {
  if (!exiting_) {
    if (DeviceBusy()) {
      RequestExitDuringOperation();
      event->ignore();
      return;
    }
    FinishExit();
  }
  event->accept();
}

// --- Ui ---

void TForm1::AppendMemoLine(std::string_view line) { Memo_MP->appendPlainText(ToQString(line)); }

void TForm1::ShowMessage(std::string_view text) {
  if (messageBoxHook) {
    messageBoxHook(ToQString(text));
    return;
  }
  QMessageBox box(QMessageBox::NoIcon, kApplicationTitle, ToQString(text), QMessageBox::Ok, this);
  box.exec();
}

bool TForm1::AskYesNo(std::string_view question) {
  if (yesNoHook) return yesNoHook(ToQString(question));
  QMessageBox box(QMessageBox::Question, kApplicationTitle, ToQString(question),
                  QMessageBox::Yes | QMessageBox::No, this);
  box.setDefaultButton(QMessageBox::No);
  return box.exec() == QMessageBox::Yes;
}

void TForm1::SetBusyCursor(bool busy) {
  // Qt stacks override cursors; the window keeps at most one.
  if (busy == busyCursorShown_) return;
  busyCursorShown_ = busy;
  if (busy) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
  } else {
    QApplication::restoreOverrideCursor();
  }
}

void TForm1::SetGaugeMax(uint32_t max) {
  gaugeMax_ = max;
  CGauge_uart->setRange(0, 1000);
  ShowGaugeValue();
}

void TForm1::SetGaugePosition(uint32_t position) {
  gaugeValue_ = position;
  ShowGaugeValue();
}

void TForm1::StepGauge() {
  ++gaugeValue_;
  ShowGaugeValue();
}

// The bar shows tenths of a percent, so a step per received byte only
// repaints when the bar actually moves.
void TForm1::ShowGaugeValue() {
  const int permille =
      gaugeMax_ == 0
          ? 0
          : static_cast<int>(std::min<uint64_t>(1000, uint64_t{gaugeValue_} * 1000 / gaugeMax_));
  if (permille != CGauge_uart->value()) CGauge_uart->setValue(permille);
}

void TForm1::PumpMessages() { QCoreApplication::processEvents(); }

void TForm1::OpenWithShell(std::string_view pathOrLink) {
  const QString target = ToQString(pathOrLink).trimmed();
  if (openHook) {
    openHook(target);
    return;
  }
  const QUrl url = target.contains("://") ? QUrl(target) : QUrl::fromLocalFile(target);
  if (!QDesktopServices::openUrl(url)) {
    ShowMessage("Cannot open " + target.toStdString() +
                ": no program on this computer is set up to open " +
                (url.isLocalFile() ? "this kind of file." : "web links (a web browser).") +
                " Install one, or open it yourself.");
  }
}

}  // namespace zq37
