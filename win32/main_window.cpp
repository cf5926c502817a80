/*
 * Creates the main window and routes its messages to the MainWindow handlers. It also carries out
 * the Ui and ConnectionView calls on the window's controls. Create registers the classes, centres
 * the window, builds form_ (the named controls), the point list and the memo subclass, then shows
 * the window and starts a one-second timer. WindowProc finds the MainWindow through GWLP_USERDATA
 * and passes messages on to HandleMessage only once form_ exists. HandleMessage looks up clicks by
 * control name in a table of handlers, and sends list-view notifications to PointList and the
 * point-selection handlers. The Ui part writes memo lines, shows message boxes, sets the busy
 * cursor, moves the gauge and pumps messages during long operations.
 */
#include "win32/main_window.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <map>

#include "device/version.h"
#include "link/com_port.h"
#include "link/win32_text.h"
#include "win32/operation_guards.h"

namespace zq37 {

namespace {

constexpr const wchar_t* kWindowClass = L"ZQ37UtilWindow";
// Checked in WM_TIMER to call Timer1Timer, and killed on WM_DESTROY.
constexpr UINT_PTR kTimer1 = 1;
constexpr UINT kTimerIntervalMs = 1000;


// Lines in the memo end in CR LF; the core's lines may hold LF alone.
std::wstring MemoText(std::string_view line) {
  std::wstring text;
  for (wchar_t c : Utf16FromUtf8(line)) {
    if (c == L'\n') text += L'\r';
    text += c;
  }
  return text;
}

// Double click on the memo clears it, once the user agreed: a double click
// is also how a word is selected, and the lines cannot be had back.
LRESULT CALLBACK MemoProc(HWND memo, UINT message, WPARAM w, LPARAM l, UINT_PTR,
                          DWORD_PTR window) {
  if (message == WM_LBUTTONDBLCLK) {
    // The reference data is the Ui* that Create passes to SetWindowSubclass. Returning 0 without
    // calling DefSubclassProc keeps the edit control from selecting a word.
    if (reinterpret_cast<Ui*>(window)->AskYesNo("Clear the messages?")) SetWindowTextW(memo, L"");
    return 0;
  }
  return DefSubclassProc(memo, message, w, l);
}

}  // namespace

MainWindow::MainWindow(SettingsStore& settings) : settings_(settings) {}

MainWindow::~MainWindow() = default;

bool MainWindow::Create(HINSTANCE instance, int show) {
  if (!RegisterPageClass(instance)) return false;
  WNDCLASSW wc{};
  wc.lpfnWndProc = WindowProc;
  wc.hInstance = instance;
  wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // Class brushes take a system colour index plus one.
  wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  wc.lpszClassName = kWindowClass;
  if (RegisterClassW(&wc) == 0) return false;

  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  dpi_ = dpi;
  const SIZE client = ClientSizeAtStart();
  const SIZE framed = FramedSize(client.cx, client.cy);
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  // Centred on the screen at start.
  const int x = std::max<int>(work.left, (work.left + work.right - framed.cx) / 2);
  const int y = std::max<int>(work.top, (work.top + work.bottom - framed.cy) / 2);
  // Passing this as the create parameter lets WindowProc store it at WM_NCCREATE.
  hwnd_ = CreateWindowExW(WS_EX_CONTROLPARENT, kWindowClass,
                          Utf16FromUtf8(kApplicationTitle).c_str(), kMainWindowStyle, x, y, framed.cx,
                          framed.cy, nullptr, nullptr, instance, this);
  if (hwnd_ == nullptr) return false;
  // Until form_ is set, WindowProc sends every message to DefWindowProcW. Messages sent during
  // CreateWindowExW therefore never reach HandleMessage.
  form_ = std::make_unique<FormWindow>(hwnd_, instance);
  sizeAtStart_ = KeptSize();
  LayOutForClientSize();
  pointList_ = std::make_unique<PointList>((*form_)["StringGrid1"], pointTable, dpi);
  // The pointer is cast to Ui* before it becomes DWORD_PTR, so MemoProc's cast back to Ui* yields
  // the same object.
  SetWindowSubclass((*form_)["Memo_MP"], MemoProc, 0,
                    reinterpret_cast<DWORD_PTR>(static_cast<Ui*>(this)));
  FormCreate();
  ShowWindow(hwnd_, show);
  UpdateWindow(hwnd_);
  FormShow();
  // The timer starts last, so Timer1Timer never runs before FormCreate and FormShow have run.
  SetTimer(hwnd_, kTimer1, kTimerIntervalMs, nullptr);
  return true;
}

// IsDialogMessageW handles Tab between controls and turns Enter and Esc into WM_COMMAND with IDOK
// and IDCANCEL, which OnCommand handles.
bool MainWindow::TranslateForWindow(MSG& msg) { return IsDialogMessageW(hwnd_, &msg) != 0; }

LRESULT CALLBACK MainWindow::WindowProc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_NCCREATE) {
    auto* create = reinterpret_cast<CREATESTRUCTW*>(l);
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
  }
  auto* window = reinterpret_cast<MainWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // WM_GETMINMAXINFO arrives before WM_NCCREATE, so the stored pointer can still be null here.
  if (window == nullptr || window->form_ == nullptr) return DefWindowProcW(hwnd, message, w, l);
  // What escapes a handler is shown in a box, and the window goes on.
  try {
    return window->HandleMessage(message, w, l);
  } catch (const std::exception& e) {
    MessageBoxW(hwnd, Utf16FromUtf8(e.what()).c_str(), Utf16FromUtf8(kApplicationTitle).c_str(),
                MB_OK | MB_ICONERROR);
  }
  return 0;
}

LRESULT MainWindow::HandleMessage(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(LOWORD(w), HIWORD(w));
      return 0;
    case WM_NOTIFY:
      return OnNotify(reinterpret_cast<NMHDR*>(l));
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORBTN:
      // ColourControl returns null for controls it leaves alone; those fall through to
      // DefWindowProcW.
      if (HBRUSH brush =
              form_->ColourControl(reinterpret_cast<HDC>(w), reinterpret_cast<HWND>(l))) {
        return reinterpret_cast<LRESULT>(brush);
      }
      break;
    case WM_DRAWITEM:
      if (form_->Draw(*reinterpret_cast<DRAWITEMSTRUCT*>(l))) return TRUE;
      break;
    case WM_TIMER:
      if (w == kTimer1) Timer1Timer();
      return 0;
    case WM_SIZE:
      // A minimized window has a zero client size; laying out for it is skipped.
      if (w != SIZE_MINIMIZED) LayOutForClientSize();
      return 0;
    case WM_GETMINMAXINFO: {
      // The designed size is the smallest.
      const SIZE smallest = FramedSize(DesignedClientWidth(), DesignedClientHeight());
      auto* limits = reinterpret_cast<MINMAXINFO*>(l);
      limits->ptMinTrackSize = POINT{smallest.cx, smallest.cy};
      return 0;
    }
    case WM_DEVICECHANGE:
      // A port came or went: the timer rescans.
      rescanRequested_ = true;
      // TRUE grants the request. The port list is rebuilt later, within about a second, by the
      // timer.
      return TRUE;
    case WM_SETCURSOR:
      // Without this, each mouse move would restore the class arrow over the wait cursor that
      // SetBusyCursor set.
      if (busyCursor_) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
      }
      break;
    case WM_CLOSE:
      // Once exiting_ is set, the close reaches DefWindowProcW, which destroys the window.
      if (exiting_) break;
      // Returning 0 keeps the window open while an operation on the watch runs.
      if (DeviceBusy()) {
        RequestExitDuringOperation();
        return 0;
      }
      FinishExit();
      break;
    case WM_DESTROY:
      KillTimer(hwnd_, kTimer1);
      // Ends the GetMessageW loop in WinMain.
      PostQuitMessage(0);
      return 0;
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, w, l);
}

LRESULT MainWindow::OnNotify(NMHDR* header) {
  if (header->hwndFrom == (*form_)["PageControl"]) {
    if (header->code == TCN_SELCHANGE) form_->ShowChosenPage();
    return 0;
  }
  if (header->hwndFrom != (*form_)["StringGrid1"]) return 0;
  switch (header->code) {
    case LVN_GETDISPINFOW:
      // The list holds no text of its own; each visible cell is asked for and filled from the
      // point table.
      pointList_->FillCell(*reinterpret_cast<NMLVDISPINFOW*>(header));
      break;
    case LVN_ITEMCHANGED: {
      const auto* change = reinterpret_cast<NMLISTVIEW*>(header);
      // Only a change from unselected to selected counts, so deselections and other state changes
      // do not reselect a row.
      if ((change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED)) {
        StringGrid1SelectCell(static_cast<int>(PointList::TableRow(change->iItem)));
      }
      break;
    }
    case NM_DBLCLK:
      StringGrid1DblClick();
      break;
    default:
      break;
  }
  return 0;
}

void MainWindow::OnCommand(int id, int code) {
  if (id == IDCANCEL) {
    // Esc works Cancel while a transfer shows it.
    HWND cancel = (*form_)["Button_Cancel"];
    // Acts only while TransferBusy shows an enabled Cancel button, that is, while a stoppable
    // transfer runs.
    if (IsWindowVisible(cancel) && IsWindowEnabled(cancel)) Button_CancelClick();
    return;
  }
  if (id == IDOK) {
    // Enter works Connect, or "Update" from the user-name box.
    const bool inUserName = GetFocus() == (*form_)["Edit_username"];
    // Clicks on disabled or hidden buttons are ignored, just as a mouse click on them would be.
    HWND target = (*form_)[inUserName ? "Button_update_username_bin" : "BitBtn_connect"];
    if (IsWindowEnabled(target) && IsWindowVisible(target)) {
      inUserName ? Button_update_username_binClick() : BitBtn_connectClick();
    }
    return;
  }
  const std::string name = form_->NameOfId(id);
  // The port list is refreshed each time the combo box drops down.
  if (name == "ComboBox_COM" && code == CBN_DROPDOWN) {
    ComboBox_COMDropDown();
    return;
  }
  if (code != BN_CLICKED) return;
  using Handler = void (MainWindow::*)();
  // Built once on first use. Names not listed here, and codes other than BN_CLICKED, do nothing.
  static const std::map<std::string, Handler, std::less<>> kClicks = {
      {"BitBtn_connect", &MainWindow::BitBtn_connectClick},
      {"BitBtn_Exit", &MainWindow::BitBtn_ExitClick},
      {"Button_Power_Off", &MainWindow::Button_Power_OffClick},
      {"Button_Cancel", &MainWindow::Button_CancelClick},
      {"Button_Read_Config", &MainWindow::Button_Read_ConfigClick},
      {"Button_Set_language", &MainWindow::Button_Set_languageClick},
      {"Button_Factory_Reset", &MainWindow::Button_Factory_ResetClick},
      {"Button_update_username_bin", &MainWindow::Button_update_username_binClick},
      {"Button_TOP10_Read", &MainWindow::Button_TOP10_ReadClick},
      {"Button_TOP10_Clear", &MainWindow::Button_TOP10_ClearClick},
      {"Button_downloadlog", &MainWindow::Button_downloadlogClick},
      {"Button_clearlog", &MainWindow::Button_clearlogClick},
      {"Load_SBP", &MainWindow::Load_SBPClick},
      {"Button_Browse", &MainWindow::Button_BrowseClick},
      {"BitBtn_offline_convert", &MainWindow::BitBtn_offline_convertClick},
      {"Button_Speeds", &MainWindow::Button_SpeedsClick},
      {"Button_Sessions", &MainWindow::Button_SessionsClick},
  };
  const auto handler = kClicks.find(name);
  if (handler != kClicks.end()) (this->*(handler->second))();
}

// --- Ui ---

void MainWindow::AppendMemoLine(std::string_view line) {
  HWND memo = (*form_)["Memo_MP"];
  // Each line is a paragraph of its own, below the text there is.
  std::wstring text = MemoText(line);
  // The line break goes in only between lines, so the first line has nothing before it.
  if (GetWindowTextLengthW(memo) > 0) text.insert(0, L"\r\n");
  const int end = GetWindowTextLengthW(memo);
  // Moving the selection to the end makes the replace an append, even if the user had selected
  // text. EM_SCROLLCARET then brings the new line into view.
  SendMessageW(memo, EM_SETSEL, end, end);
  SendMessageW(memo, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
  SendMessageW(memo, EM_SCROLLCARET, 0, 0);
}

void MainWindow::ShowMessage(std::string_view text) {
  // The boxes that say no watch is connected keep their words; the memo
  // says what to do about it.
  for (const char* noPort : {"Com port error!", "Com Port Error!", "Com port not open Error!",
                             " Com port not open Error!"}) {
    // Only exact matches count, which is why the variant with a leading space is listed
    // separately. The memo line is written before the box opens, so it is already there when the
    // box closes.
    if (text == noPort) {
      AppendMemoLine("No watch is connected: plug it in, choose its port and press Connect.");
      break;
    }
  }
  ++boxesShown_;
  MessageBoxW(hwnd_, Utf16FromUtf8(text).c_str(), Utf16FromUtf8(kApplicationTitle).c_str(), MB_OK);
}

bool MainWindow::AskYesNo(std::string_view question) {
  return MessageBoxW(hwnd_, Utf16FromUtf8(question).c_str(),
                     Utf16FromUtf8(kApplicationTitle).c_str(),
                     MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) == IDYES;
}

void MainWindow::SetBusyCursor(bool busy) {
  busyCursor_ = busy;
  // The cursor changes at once; busyCursor_ keeps it in place through WM_SETCURSOR.
  SetCursor(LoadCursorW(nullptr, busy ? IDC_WAIT : IDC_ARROW));
}

void MainWindow::SetGaugeMax(uint32_t max) {
  gaugeMax_ = max;
  ShowGaugeValue();
}

void MainWindow::SetGaugePosition(uint32_t position) {
  gaugeValue_ = position;
  ShowGaugeValue();
}

void MainWindow::StepGauge() {
  ++gaugeValue_;
  ShowGaugeValue();
}

// The bar shows tenths of a percent, so a step per received byte only
// repaints when the bar actually moves.
void MainWindow::ShowGaugeValue() {
  // For example, a maximum of 3000 and a value of 1501 give 1501 * 1000 / 3000 = 500. The 64-bit
  // product cannot overflow, values past the maximum show 1000, and a maximum of 0 shows 0.
  const int permille =
      gaugeMax_ == 0
          ? 0
          : static_cast<int>(std::min<uint64_t>(1000, uint64_t{gaugeValue_} * 1000 / gaugeMax_));
  if (permille == gaugeShown_) return;
  gaugeShown_ = permille;
  HWND gauge = (*form_)["CGauge_uart"];
  SendMessageW(gauge, PBM_SETRANGE32, 0, 1000);
  SendMessageW(gauge, PBM_SETPOS, static_cast<WPARAM>(permille), 0);
}

void MainWindow::PumpMessages() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    // Taking WM_QUIT off the queue would lose it; posting it again lets WinMain's GetMessageW see
    // it after this pump returns.
    if (msg.message == WM_QUIT) {
      // Kept for the main loop, which ends once the operation has returned.
      quitSeen_ = true;
      PostQuitMessage(static_cast<int>(msg.wParam));
      return;
    }
    if (TranslateForWindow(msg)) continue;
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

void MainWindow::OpenWithShell(std::string_view pathOrLink) {
  std::string target(pathOrLink);
  while (!target.empty() && (target.back() == ' ' || target.back() == '\n')) target.pop_back();
  while (!target.empty() && target.front() == ' ') target.erase(0, 1);
  const auto result = reinterpret_cast<INT_PTR>(ShellExecuteW(
      hwnd_, L"open", Utf16FromUtf8(target).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  // ShellExecuteW returns a value above 32 on success.
  if (result <= 32) {
    const bool link = target.find("://") != std::string::npos;
    ShowMessage("Cannot open " + target + ": no program on this computer is set up to open " +
                (link ? "web links (a web browser)." : "this kind of file.") +
                " Install one, or open it yourself.");
  }
}

// --- ConnectionView ---

void MainWindow::ShowDeviceInfo() {
  char serial[16];
  // Pads to nine digits, so 1234 shows as 000001234.
  std::snprintf(serial, sizeof serial, "%09d", static_cast<int>(connection.deviceSerialNo));
  form_->SetText("Label_current_sno", serial);
  form_->SetText("Edit_username", connection.deviceUserName);
  form_->SetText("Edit_pointslogged",
                 PointsLoggedText(connection.logPointCount, connection.logCapacityBytes));
  // The capacity in bytes is divided by 32; for example, 65536 shows as 2048.
  form_->SetText("Edit_maximumpoints", std::to_string(connection.logCapacityBytes / 32));
}

// Nine dashes, the width of a padded serial.
void MainWindow::ShowSerialPending() { form_->SetText("Label_current_sno", "---------"); }

void MainWindow::ShowFirmwareVersion(const std::string& version) {
  form_->SetText("Edit_ZQ37_Ver", version);
}

void MainWindow::ShowGpsVersion(const std::string& version) {
  form_->SetText("Edit_log_data_gps_ver", version);
}

void MainWindow::SetCaption(const std::string& caption) {
  SetWindowTextW(hwnd_, Utf16FromUtf8(caption).c_str());
}

void MainWindow::SetProposedFileName(const std::string& path) {
  form_->SetText("Edit_Filename", path);
}

}  // namespace zq37
