// TForm1: the utility's one window. Its handlers are the entry points of
// every user action; they read their controls, call an operation of the core
// and write the result back. The window is also the core's Ui and shows the
// connection as it happens (ConnectionView).
#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "app/drop_down_combo_box.h"
#include "app/point_table_model.h"
#include "device/connection.h"
#include "device/device_settings.h"
#include "device/self_test.h"
#include "device/service_commands.h"
#include "device/settings_store.h"
#include "export/track_jobs.h"
#include "form/transfer_texts.h"
#include "link/port_list.h"
#include "logdata/sbp_header.h"
#include "link/ui.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFileSystemWatcher;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QTabWidget;
class QTableView;
class QTimer;

namespace zq37 {

class FormBuilder;
class SessionsWindow;

class TForm1 : public QWidget, public Ui, public ConnectionView {
 public:
  // settings: where the port is kept between runs (owned by the caller).
  explicit TForm1(SettingsStore& settings, QWidget* parent = nullptr);
  ~TForm1() override;

  // Lists these ports instead of the system's (the simulated watch's pty).
  void SetPortScanner(std::function<std::optional<std::vector<std::string>>()> scan);
  // Selects this text in the port list, as if typed.
  void SelectPort(const QString& text);
  // A port the program made itself (its simulated watch): never kept as the
  // port of the last good connection.
  void SetOwnPort(const std::string& path) { ownPort_ = path; }

  // --- Ui ---
  void AppendMemoLine(std::string_view line) override;
  void ShowMessage(std::string_view text) override;
  bool AskYesNo(std::string_view question) override;
  void SetBusyCursor(bool busy) override;
  void SetGaugeMax(uint32_t max) override;
  void SetGaugePosition(uint32_t position) override;
  void StepGauge() override;
  int GaugeTag() const override { return gaugeTag_; }
  void SetGaugeTag(int tag) override { gaugeTag_ = tag; }
  void PumpMessages() override;
  void OpenWithShell(std::string_view pathOrLink) override;

  // --- ConnectionView ---
  void ReadSettings() override { ReadSettingsIntoBoxes(); }
  void ShowDeviceInfo() override;
  void ShowSerialPending() override;
  void ShowFirmwareVersion(const std::string& version) override;
  void ShowGpsVersion(const std::string& version) override;
  void SetCaption(const std::string& caption) override;
  void SetProposedFileName(const std::string& path) override;

  // --- handlers ---
  void FormShow();
  void Timer1Timer();
  void ComboBox_COMDropDown();
  void Image2DblClick();
  void Memo_MPDblClick();
  void BitBtn_connectClick();
  void BitBtn_ExitClick();
  void Button_Read_ConfigClick();
  void Button_Set_languageClick();
  void Button_Factory_ResetClick();
  void Load_SBPClick();
  // Loads the SBP file at path into the point table (Load SBP after its
  // dialog, and Enter in the file box).
  void LoadSbpIntoTable(const QString& path);
  void Button_BrowseClick();
  void StringGrid1SelectCell(int column, int row);
  void StringGrid1DblClick();
  // "Top 10 Speeds"
  void Button_TOP10_ReadClick();
  void Button_TOP10_ClearClick();
  // Points of interest
  void Button_POI_downloadClick();
  void Button_POI_uploadClick();
  void Button_POI_deleteClick();
  void CheckBox_POI2Click();
  // User name and serial number
  void Button_update_username_binClick();
  void BitBtn_update_snoClick();
  // Service commands. A null sender: run by another operation, not a click.
  void Button_Power_OffClick(QPushButton* sender);
  void Button_off_and_clearClick(QPushButton* sender);
  void Button_RebootClick();
  void Button_VCON_ONClick(QPushButton* sender);
  void Button_GPSVCOM_OFFClick(QPushButton* sender);
  void Button_GPSPWRONClick(QPushButton* sender);
  void Button_GPSPWROFFClick(QPushButton* sender);
  void Button_GPS_ColdStartClick(QPushButton* sender);
  void Button_debugClick(QPushButton* sender);
  void Button5Click();
  // ZQ19 track memory (track_panel.cpp). A null sender: not a click.
  void TRK_DownloadClick();
  void Button_TRK_TO_RMCClick();
  void TRK_EraseClick(QPushButton* sender);
  void TRK_UploadClick();
  void BitBtn1Click();
  void Common_CommandDblClick();
  // "Test": the production self-test and its two group toggles
  void BitBtn_TestClick();
  void Label_PCBA_TestClick();
  void Label_VIS_TESTClick();
  // Hides the four verdict pictures and shows the one of k (a TestVerdict).
  void ShowTestVerdict(int k);
  // "Log Data": the log group, "Log_info" and "Test_SBP_Header"
  void Button_downloadlogClick();
  void Button_clearlogClick();
  void Button_Log_infoClick();
  void Test_SBP_HeaderClick();
  void CheckBox_sbp_headerClick();
  // "Speeds": the speed results of the log in Edit_Filename (speeds_window.cpp).
  void Button_SpeedsClick();
  void BitBtn_offline_convertClick();
  // "Sessions": the library's sessions in a window of their own.
  void Button_SessionsClick();
  // A device change was seen (a port came or went).
  void DeviceChanged() { rescanRequested_ = true; }

  // True while an operation on the watch runs; the window starts no other.
  bool DeviceBusy() const { return deviceBusy_ > 0; }

  // The transfers the window shows as running, with a Cancel for the two
  // downloads (transfer_busy.cpp).
  using TransferKind = ::zq37::TransferKind;
  TransferKind RunningTransfer() const { return transfer_; }
  // "Cancel" (and Esc): the running download stops after the block on its
  // way and keeps what arrived.
  void Button_CancelClick();

  // Replace the modal boxes and the desktop's opener (tests; unset: the real ones).
  std::function<void(const QString&)> messageBoxHook;
  std::function<bool(const QString&)> yesNoHook;
  std::function<void(const QString&)> openHook;
  // Replaces the SBP file dialog (tests): returns the chosen path, empty to cancel.
  std::function<QString()> fileDialogHook;
  // The local time for proposed file names (unset: the wall clock).
  std::function<std::tm()> localTime;

  // The controls, named as the handlers know them.
  QWidget* Panel1 = nullptr;
  QLabel* Image2 = nullptr;
  QGroupBox* GroupBox_Port = nullptr;
  DropDownComboBox* ComboBox_COM = nullptr;
  QComboBox* ComboBox_COM_Baud = nullptr;
  QPushButton* BitBtn_connect = nullptr;
  QPushButton* BitBtn_Exit = nullptr;
  QGroupBox* Common_Command = nullptr;
  QPushButton* Button_Power_Off = nullptr;
  // In "Common Commands", shown while a transfer runs: what runs, and its Cancel.
  QLabel* Label_busy = nullptr;
  QPushButton* Button_Cancel = nullptr;
  QTabWidget* PageControl = nullptr;
  QWidget* TabSheet_sno = nullptr;
  QWidget* TabSheet_logdata = nullptr;
  QWidget* TabSheet_Browse = nullptr;
  QWidget* TabBIT = nullptr;
  QPlainTextEdit* Memo_MP = nullptr;

  // "Settings"
  QLineEdit* Edit_ZQ37_Ver = nullptr;
  QLineEdit* Edit_log_data_gps_ver = nullptr;
  QLabel* Label_current_sno = nullptr;
  QLineEdit* MaskEdit_sno = nullptr;
  QPushButton* BitBtn_update_sno = nullptr;
  QCheckBox* CheckBox_SNO_AUTO_INCREASE = nullptr;
  QLineEdit* Edit_username = nullptr;
  QPushButton* Button_update_username_bin = nullptr;
  QComboBox* ComboBox_LOG = nullptr;
  QComboBox* ComboBox_MIN_SPEED = nullptr;
  QComboBox* ComboBox_UNIT = nullptr;
  QComboBox* ComboBox_utc_offset = nullptr;
  QComboBox* ComboBox_SPEED_AVG = nullptr;
  QComboBox* ComboBox_SPD_GENIE = nullptr;
  QComboBox* ComboBox_ACTION_SPD = nullptr;
  QComboBox* ComboBox_SPD_FONT = nullptr;
  QComboBox* ComboBox_history = nullptr;
  QComboBox* ComboBox_scroll_sec = nullptr;
  QPushButton* Button_Set_language = nullptr;
  QPushButton* Button_Read_Config = nullptr;
  QPushButton* Button_Factory_Reset = nullptr;

  // "Log Data"
  QLineEdit* Edit_maximumpoints = nullptr;
  QLineEdit* Edit_pointslogged = nullptr;
  QCheckBox* CheckBox_auto_log_clear_after_download = nullptr;
  QCheckBox* CheckBox_sbp_header = nullptr;
  QPushButton* Button_downloadlog = nullptr;
  QPushButton* Load_SBP = nullptr;
  QLineEdit* Edit_Filename = nullptr;
  QPushButton* Button_Browse = nullptr;
  QPushButton* Button_clearlog = nullptr;
  QCheckBox* CheckBox_Google_Earth_View = nullptr;
  QPushButton* BitBtn_offline_convert = nullptr;
  QLabel* Label_convert_statistic = nullptr;
  QCheckBox* CheckBox_split_sbp = nullptr;     // hidden
  QCheckBox* CheckBox_splite_track = nullptr;  // hidden
  QPushButton* Button_TOP10_Read = nullptr;
  QPushButton* Button_TOP10_Clear = nullptr;
  QPushButton* Button_Speeds = nullptr;
  QPushButton* Button_Sessions = nullptr;
  // The sessions window, while it is open.
  QPointer<SessionsWindow> sessionsWindow;
  QProgressBar* CGauge_uart = nullptr;

  // "Browse"
  QTableView* StringGrid1 = nullptr;
  QLineEdit* Edit_StringGrid = nullptr;
  QPushButton* BitBtn_MapView = nullptr;
  PointTableModel* pointTableModel = nullptr;
  // The browser's state: records of the last loaded file, the row last
  // selected and the web-map link to its point.
  uint32_t loadedSbpSize = 0;
  int selectedRow = 0;
  std::string mapLinkUrl;

  // "Test" (hidden)
  QPushButton* BitBtn_Test = nullptr;
  QCheckBox* CheckBox_TTFF = nullptr;
  QPushButton* Button_VCON_ON = nullptr;
  QPushButton* Button_GPSVCOM_OFF = nullptr;
  QPushButton* Button_GPSPWROFF = nullptr;
  QPushButton* Button_GPSPWRON = nullptr;
  QPushButton* Button_GPS_ColdStart = nullptr;
  QPushButton* Button_Reboot = nullptr;
  QLabel* ImageGRAY = nullptr;
  QLabel* ImageGREEN = nullptr;
  QLabel* ImageRED = nullptr;
  QLabel* ImageYELLOWx = nullptr;
  QGroupBox* GroupBoxTestItems = nullptr;
  // The test items' check boxes by Tag (CheckBox_RTC is CheckBox_TestItem[kTagRtc],
  // CheckBox_TTFF is [kTagTtff]).
  std::array<QCheckBox*, kTestItemCount> CheckBox_TestItem{};
  QLabel* Label_PCBA_Test = nullptr;
  QLabel* Label_VIS_TEST = nullptr;
  QLineEdit* Edit_batt = nullptr;
  QLineEdit* Edit_batt_std = nullptr;
  QLineEdit* Edit_batt_vary = nullptr;
  QLineEdit* Edit_GPS_SNR_min = nullptr;
  QLineEdit* Edit_GPS_SNR_Read = nullptr;
  QLineEdit* Edit_MAX_SNR_SID = nullptr;
  QLineEdit* Edit_GPS_Ver_expectx = nullptr;
  QLineEdit* Edit_GPS_Ver_Read = nullptr;
  QLineEdit* Edit_TS_Ver_expectx = nullptr;
  QLineEdit* Edit_TS_Ver_Read = nullptr;
  QLineEdit* Edit_abort = nullptr;

  // The extra area beyond the window's right edge.
  QPlainTextEdit* Memo1 = nullptr;
  QPlainTextEdit* MemoBin = nullptr;
  QGroupBox* RadioGroup_lang = nullptr;
  QButtonGroup* RadioGroup_lang_items = nullptr;
  QGroupBox* RadioGroup_unit = nullptr;
  QButtonGroup* RadioGroup_unit_items = nullptr;
  QPushButton* Button_off_and_clear = nullptr;
  QCheckBox* CheckBox_auto_log_clear = nullptr;
  QCheckBox* CheckBox_auto_poweroff = nullptr;
  QCheckBox* CheckBox_VER = nullptr;
  QLineEdit* Edit_ver_match = nullptr;
  QLabel* Label2_ver = nullptr;
  QPushButton* Button_Log_info = nullptr;
  QPushButton* Test_SBP_Header = nullptr;
  QWidget* Panel_TRK = nullptr;
  std::array<QCheckBox*, 4> CheckBox_track{};  // CheckBox_track1 ... 4
  QPushButton* Button5 = nullptr;              // "TRK Tag Del", never shown
  std::array<QLineEdit*, 4> Edit_trk{};        // Edit_trk1 ... 4: points of each track
  QPushButton* TRK_Download = nullptr;
  QPushButton* TRK_Erase = nullptr;
  QPushButton* Button_TRK_TO_RMC = nullptr;  // hidden
  QPushButton* TRK_Upload = nullptr;         // hidden
  QPushButton* BitBtn1 = nullptr;            // hidden: names the KML track "TRK.kml"
  QPushButton* Button1 = nullptr;            // "Delete Tracks" on "Test", hidden
  QGroupBox* GroupBox_WPT = nullptr;
  std::array<QCheckBox*, 4> CheckBox_POI{};  // CheckBox_POI1 ... 4
  std::array<QLineEdit*, 4> Edit_POI{};      // Edit_POI1 ... 4
  QPushButton* Button_POI_download = nullptr;
  QPushButton* Button_POI_upload = nullptr;
  QPushButton* Button_POI_delete = nullptr;
  QPushButton* Button_debug = nullptr;  // beyond the connection group's edge, never shown

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Marks a running operation on the watch: while one lives, handlers that
  // talk to the watch refuse to start, and an exit waits for its end.
  class DeviceOperation;
  // Shows a transfer as running while it lives (transfer_busy.h).
  class TransferBusy;

  // The controls that start work on the watch (or on the point table a
  // download fills): held back while a transfer runs.
  std::vector<QWidget*> DeviceControls() const;
  // "the log download is running; Cancel (Esc) stops it." and the like.
  QString WhyWaiting() const;
  // True (after a line saying why the action waits) while an operation runs.
  bool RefusedWhileBusy(const QString& action);
  // Exit or closing asked for while an operation runs: a download is stopped
  // first when the user says so; the exit runs once the operation returns.
  void RequestExitDuringOperation();

  void BuildControls();
  void BuildTopArea(FormBuilder& form);
  void BuildSettingsPage(FormBuilder& form);
  void BuildLogDataPage(FormBuilder& form);
  void ConnectSpeedsButton();
  void BuildBrowsePage(FormBuilder& form);
  void ShowPointTableColumns();
  QString ChooseSbpFile();
  void BuildTestPage();
  void BuildExtraArea();
  void BuildDeviceExtras();
  void BuildTrackPanel();
  // What the track jobs need to know: the time now, the watch's owner.
  TrkJobContext TrackJobContext() const;
  void ShowTrackCounts(const TrkConvertResult& result);
  void ShowTrackDownload(const TrkDownloadJob& job);
  void ConnectDeviceHandlers();
  void BuildTestItems(QWidget* group);
  void ConnectSelfTestHandlers();
  // The test items' boxes as the self-test reads them.
  TestItemBoxes TestItemBoxesShown() const;
  void ShowSelfTest(const SelfTestDisplay& display);
  // Connects or disconnects inside a running operation (the work of Connect).
  void ToggleConnection();
  // The common shape of the single service commands.
  void RunServiceButton(QPushButton* sender, ServiceCommand command);
  void ConnectLogDataHandlers();
  void FormCreate();
  void RefreshPorts(bool firstScan);
  void ReadSettingsIntoBoxes();
  void ShowSettingsInBoxes();
  SettingsBoxIndices BoxesChosen() const;
  void ShowGaugeValue();
  // The gauge with no transfer running: empty, or saying how the last one
  // ended ("Cancelled").
  void ShowGaugeIdle(const QString& text = {});
  bool GaugeFull() const;
  // A new user name or serial number: the caption and the proposed file
  // name show it, as they do after a connect.
  void ShowNewOwner();
  void WatchForDeviceChanges();
  // The service buttons of the "Test" page that the logo shows and hides.
  std::array<QWidget*, 7> ServiceButtons() const;
  // Disconnects, keeps the port for the next start and ends the program.
  void FinishExit();
  // The controls of a window with no watch connected.
  void ShowDisconnectedControls();
  // The settings boxes that only the long settings record holds are usable
  // only when the connected watch's firmware keeps them.
  void EnableLongSettingsBoxes();
  // Runs when the last operation on the watch has returned: a watch that
  // went away meanwhile leaves the window disconnected.
  void DeviceOperationEnded();

  SettingsStore& settings_;
  // The designed size is the smallest; a size kept from the last run is
  // restored, and a changed one kept at exit.
  void RestoreWindowSize();
  void SaveWindowSizeIfChanged();
  QSize sizeAtStart_;
  QString mapBaseAddress_;
  QTimer* Timer1 = nullptr;
  QFileSystemWatcher* deviceWatcher_ = nullptr;
  std::function<std::optional<std::vector<std::string>>()> scanPorts_;
  int gaugeTag_ = 1;
  uint32_t gaugeMax_ = 100;
  uint32_t gaugeValue_ = 0;
  int deviceBusy_ = 0;
  TransferKind transfer_ = TransferKind::kNone;
  bool exitRequested_ = false;
  bool exiting_ = false;
  bool shownOnce_ = false;
  bool rescanRequested_ = true;
  bool rescanIdle_ = true;
  bool serviceButtonsShown_ = false;
  bool commonButtonsShown_ = false;
  bool pcbaGroupChecked_ = true;
  bool visualGroupChecked_ = false;
  bool busyCursorShown_ = false;
  std::vector<std::string> previousScan_;
  std::array<uint8_t, kSbpHeaderSize> sbpHeaderBuffer_{};
  std::string ownPort_;
  // The log file name the window last proposed (empty: none yet).
  QString proposedFileName_;
};

}  // namespace zq37
