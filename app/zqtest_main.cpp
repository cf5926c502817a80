/*
 * Builds the main window, connects its controls to their handlers, and runs its start, connection
 * and exit. The constructor builds the controls, wires the buttons and the point table, binds Esc
 * to Cancel and sets up a one-second timer. It then runs FormCreate for the port and control
 * defaults, restores the window size, and starts the timer. The first show leaves only three pages
 * visible. Connect and Disconnect toggle the link under a DeviceOperation guard and set the
 * controls to the resulting state. Exit, whether by button or by closing the window, goes through
 * FinishExit: it disconnects, saves the port settings and the size, and quits.
 */
#include "app/zqtest_main.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <initializer_list>

#include "app/device_operation.h"
#include "app/transfer_busy.h"
#include "device/port_settings.h"
#include "device/version.h"
#include "form/form_controls.h"
#include "link/com_port.h"
#include "link/platform.h"

namespace zq37 {

namespace {

// A list of controls that get the same treatment.
using Widgets = std::initializer_list<QWidget*>;

// Timer1Timer runs once per interval.
constexpr int kTimerIntervalMs = 1000;

}  // namespace

// No maximise-button hint is among the flags. scanPorts_ starts as ScanPortNames.
TForm1::TForm1(SettingsStore& settings, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint),
      settings_(settings),
      scanPorts_(ScanPortNames) {
  setWindowTitle(kApplicationTitle);
  BuildControls();

  // The port box calls ComboBox_COMDropDown through its onDropDown hook rather than through a Qt
  // signal.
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
  // The model reads pointTable and StringGrid1 shows it. A reset refits the columns.
  pointTableModel = new PointTableModel(pointTable, this);
  StringGrid1->setModel(pointTableModel);
  connect(pointTableModel, &QAbstractItemModel::modelReset, this, &TForm1::ShowPointTableColumns);
  // The columns fit the first point once it is there.
  connect(pointTableModel, &QAbstractItemModel::dataChanged, this,
          [this](const QModelIndex& topLeft) {
            if (topLeft.row() == 0) ShowPointTableColumns();
          });
  // Moving the current cell reports its column and the table row that PointTableModel::TableRow
  // maps the view row to.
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
  // Esc presses Cancel only while Cancel is visible and enabled, so it does nothing when no
  // stoppable transfer runs.
  connect(escape, &QShortcut::activated, this, [this] {
    if (Button_Cancel->isVisible() && Button_Cancel->isEnabled()) Button_Cancel->click();
  });

  Timer1 = new QTimer(this);
  Timer1->setInterval(kTimerIntervalMs);
  connect(Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);

  // FormCreate runs before RestoreWindowSize, which takes the built size as the minimum. The timer
  // starts last, once every control is set.
  FormCreate();
  RestoreWindowSize();
  EnableLongSettingsBoxes();
  Timer1->start();
}

TForm1::~TForm1() = default;

void TForm1::FormCreate() {
  WatchForDeviceChanges();

  // The saved port text is preferred over the first scanned port. The saved baud index is applied
  // here and then overridden below.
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
  // Label2_ver is moved to the row of the now hidden Edit_ver_match.
  Label2_ver->move(Label2_ver->x(), Edit_ver_match->y());
  Button_Power_Off->show();
  Button_clearlog->show();
  // Log Download needs the watch, as the buttons beside it do.
  Button_downloadlog->setEnabled(false);
  ShowGaugeIdle();
}

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // FormShow runs on the first show only, so later shows leave the tabs and the title as they are.
  if (!shownOnce_) {
    shownOnce_ = true;
    FormShow();
  }
}

void TForm1::FormShow() {
  // Every tab is hidden, then only TabSheet_sno, TabSheet_logdata and TabSheet_Browse are shown
  // again, with TabSheet_sno current. The title set here replaces the constructor's.
  for (int i = 0; i < PageControl->count(); ++i) PageControl->setTabVisible(i, false);
  PageControl->setTabVisible(PageControl->indexOf(TabSheet_sno), true);
  PageControl->setTabVisible(PageControl->indexOf(TabSheet_logdata), true);
  PageControl->setTabVisible(PageControl->indexOf(TabSheet_Browse), true);
  PageControl->setCurrentWidget(TabSheet_sno);
  BitBtn_connect->setFocus();
  setWindowTitle(QString(kTitlePrefix) + kUtilityVersion);
}

void TForm1::Image2DblClick() {
  // Each double click on Image2 shows or hides all seven service controls together.
  serviceButtonsShown_ = !serviceButtonsShown_;
  for (QWidget* w : ServiceButtons()) {
    w->setVisible(serviceButtonsShown_);
  }
}

std::array<QWidget*, 7> TForm1::ServiceButtons() const {
  return {CheckBox_TTFF,   Button_VCON_ON,       Button_GPSVCOM_OFF, Button_GPSPWROFF,
          Button_GPSPWRON, Button_GPS_ColdStart, Button_Reboot};
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  // Double clicks on Image2 and Common_Command are consumed; the memo's is passed on.
  if (event->type() == QEvent::MouseButtonDblClick) {
    if (watched == Image2) {
      Image2DblClick();
      return true;
    }
    if (watched == Memo_MP->viewport()) {
      // The memo still selects the word under the mouse when its messages stay.
      Memo_MPDblClick();
      return false;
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
  // While an operation runs, RefusedWhileBusy logs "Connect waits" or "Disconnect waits" and
  // nothing is toggled.
  if (RefusedWhileBusy(connection.linkConnected == 1 ? "Disconnect" : "Connect")) return;
  DeviceOperation operation(*this);
  ToggleConnection();
}

void TForm1::ToggleConnection() {
  // The connect button stays disabled until the half-second settle below has passed.
  BitBtn_connect->setEnabled(false);

  ConnectRequest request;
  request.portText = ComboBox_COM->currentText().toStdString();
  request.baudIndex = ComboBox_COM_Baud->currentIndex();
  request.workingDirectory = QDir::toNativeSeparators(QDir::currentPath()).toStdString();
  request.localTime = localTime;
  // A disconnect runs without TransferBusy, so it shows no busy line and cannot be cancelled.
  if (connection.linkConnected == 1) {
    ConnectToggle(request, *this);
  } else {
    // The connect shows itself as running, with Cancel beside it.
    TransferBusy busy(*this, TransferKind::kConnect);
    ConnectToggle(request, *this);
  }

  // The controls follow the link state that ConnectToggle left in connection, not the request, so
  // a failed connect ends in the disconnected layout.
  const bool connected = connection.linkConnected == 1;
  EnableLongSettingsBoxes();
  if (connected) {
    BitBtn_connect->setText("Disconnect");
    ComboBox_COM->setEnabled(false);
    ComboBox_COM_Baud->setEnabled(false);
    for (QWidget* w : Widgets{BitBtn_Test, Button_Power_Off, Button_downloadlog, Button_clearlog,
                              Button_off_and_clear, Button_Factory_Reset}) {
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
  Button_downloadlog->setEnabled(false);
  Button_clearlog->setEnabled(false);
  Button_off_and_clear->setEnabled(false);
}

void TForm1::DeviceOperationEnded() {
  // Only when ReleaseGoneWatch returns true does the window drop the busy cursor and show the
  // disconnected controls.
  if (!ReleaseGoneWatch()) return;
  SetBusyCursor(false);
  ShowDisconnectedControls();
}

void TForm1::ShowDeviceInfo() {
  // Printed as nine zero-padded digits after a cast to int.
  Label_current_sno->setText(
      QString::asprintf("%09d", static_cast<int>(connection.deviceSerialNo)));
  Edit_username->setText(QString::fromStdString(connection.deviceUserName));
  Edit_pointslogged->setText(QString::fromStdString(
      PointsLoggedText(connection.logPointCount, connection.logCapacityBytes)));
  // The capacity in bytes divided by 32 with integer division, for example 4194304 bytes give
  // 131072.
  Edit_maximumpoints->setText(QString::number(connection.logCapacityBytes / 32));
}

// Nine dashes, as wide as a printed serial number.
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
  proposedFileName_ = QString::fromStdString(path);
  Edit_Filename->setText(proposedFileName_);
}

void TForm1::ShowNewOwner() {
  SetCaption(ConnectedCaption(connection.deviceSerialNo, connection.deviceUserName));
  // A name the user typed or chose stays; the one the window proposed names
  // the watch's owner, so it follows the owner.
  if (proposedFileName_.isEmpty() || Edit_Filename->text() != proposedFileName_) return;
  // The new name keeps the folder of the old proposal and takes the current owner and local time.
  const std::tm local = localTime ? localTime() : WallClockLocalTime();
  const QString folder = QDir::toNativeSeparators(QFileInfo(proposedFileName_).path());
  SetProposedFileName(ProposedLogFileName(folder.toStdString(), connection.deviceUserName,
                                          connection.deviceSerialNo, local));
}

// --- Exit ---

void TForm1::BitBtn_ExitClick() {
  // A second Exit while the first is finishing is ignored.
  if (exiting_) return;
  if (DeviceBusy()) {
    // Leaving in the middle of an operation would cut the watch off mid-answer.
    RequestExitDuringOperation();
    return;
  }
  BitBtn_Exit->setEnabled(false);
  // FinishExit asks the application to quit before close(), so closeEvent finds exiting_ set and
  // accepts without finishing again.
  FinishExit();
  close();
  BitBtn_Exit->setEnabled(true);
}

void TForm1::FinishExit() {
  exitRequested_ = false;
  // An open port is closed through the connect button's handler, which toggles the link under its
  // own guard.
  if (activePort != nullptr) BitBtn_connectClick();
  SleepPumping(200);
  // Port settings are saved unless ownPort_ is set and equals the saved port path.
  if (ownPort_.empty() || connection.savedPortPath != ownPort_) {
    SavePortSettings(settings_, connection);
  }
  SaveWindowSizeIfChanged();
  exiting_ = true;
  QCoreApplication::quit();
}

void TForm1::closeEvent(QCloseEvent* event) {
  // Closing the window during an operation is refused and becomes an exit request. Otherwise it
  // runs the same finish as Exit.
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

}  // namespace zq37
