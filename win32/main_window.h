// The utility's window on Windows, on the Win32 API. Its controls are made
// from the form's description (form/form_controls.h) and known by the names
// the description gives them; its handlers read controls, call the same
// operations of the core as the Qt window does, and write the results back.
// The window is the core's Ui and shows the connection as it happens.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "device/connection.h"
#include "device/settings_store.h"
#include "form/form_controls.h"
#include "form/transfer_texts.h"
#include "link/ui.h"
#include "win32/form_window.h"
#include "win32/point_list.h"

namespace zq37 {

// A window that can grow and be maximised; the designed size is its smallest.
inline constexpr DWORD kMainWindowStyle = WS_OVERLAPPEDWINDOW;
// The frame around a client area of this size, as the window draws it.
SIZE FramedSize(int clientWidth, int clientHeight);

class MainWindow : public Ui, public ConnectionView {
 public:
  explicit MainWindow(SettingsStore& settings);
  ~MainWindow() override;

  // Makes the window and its controls, centred on the screen, and shows it.
  bool Create(HINSTANCE instance, int show);
  HWND Handle() const { return hwnd_; }
  // The dialog navigation (Tab, Enter) and Esc for the running transfer.
  bool TranslateForWindow(MSG& msg);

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

 private:
  // While one lives, the window runs an operation on the watch: handlers
  // that talk to the watch refuse to start, and an exit waits for its end.
  class DeviceOperation;
  // While one lives, the window shows a transfer as running.
  class TransferBusy;

  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM w, LPARAM l);
  LRESULT HandleMessage(UINT message, WPARAM w, LPARAM l);
  void OnCommand(int id, int code);
  LRESULT OnNotify(NMHDR* header);

  // --- handlers (handlers.cpp, log_handlers.cpp) ---
  void FormCreate();
  void FormShow();
  void Timer1Timer();
  void ComboBox_COMDropDown();
  void BitBtn_connectClick();
  void BitBtn_ExitClick();
  void Memo_MPDblClick();
  void Button_Power_OffClick();
  void Button_Read_ConfigClick();
  void Button_Set_languageClick();
  void Button_Factory_ResetClick();
  void Button_update_username_binClick();
  void Button_TOP10_ReadClick();
  void Button_TOP10_ClearClick();
  void Button_downloadlogClick();
  void Button_clearlogClick();
  void Load_SBPClick();
  void Button_BrowseClick();
  void BitBtn_offline_convertClick();
  void Button_SpeedsClick();
  void Button_SessionsClick();  // sessions_window.cpp
  void Button_CancelClick();
  void StringGrid1SelectCell(int row);
  void StringGrid1DblClick();

  void ToggleConnection();
  void ShowDisconnectedControls();
  void EnableLongSettingsBoxes();
  void ReadSettingsIntoBoxes();
  void RefreshPorts(bool firstScan);
  void DeviceOperationEnded();
  void FinishExit();
  void RequestExitDuringOperation();
  bool RefusedWhileBusy(const std::string& action);
  bool DeviceBusy() const { return deviceBusy_ > 0; }
  std::vector<std::string> DeviceControls() const;
  // The SBP file dialog: the chosen path, or "" when the user cancelled.
  std::string ChooseSbpFile();
  void ShowGaugeValue();

  // --- its size (window_size.cpp) ---
  int DesignedClientWidth() const;
  int DesignedClientHeight() const;
  // The kept size (or the designed one) fitted to the screen.
  SIZE ClientSizeAtStart() const;
  // The client size to keep, at 96 dpi: a maximised window's normal size.
  SIZE KeptSize() const;
  void LayOutForClientSize();
  void SaveWindowSizeIfChanged();

  SettingsStore& settings_;
  HWND hwnd_ = nullptr;
  int dpi_ = 96;
  SIZE sizeAtStart_{0, 0};
  std::unique_ptr<FormWindow> form_;
  std::unique_ptr<PointList> pointList_;
  std::string mapBaseAddress_;
  std::string mapLinkUrl_;
  int selectedRow_ = 0;
  int gaugeTag_ = 1;
  uint32_t gaugeMax_ = 100;
  uint32_t gaugeValue_ = 0;
  int gaugeShown_ = -1;
  int deviceBusy_ = 0;
  int boxesShown_ = 0;
  int boxesAtOperationStart_ = 0;
  TransferKind transfer_ = TransferKind::kNone;
  bool exitRequested_ = false;
  bool exiting_ = false;
  bool quitSeen_ = false;
  bool busyCursor_ = false;
  bool rescanRequested_ = true;
  bool rescanIdle_ = true;
  std::vector<std::string> previousScan_;
};

}  // namespace zq37
