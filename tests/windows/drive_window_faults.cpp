// Drives a running zq37util.exe through what goes wrong around it, one case
// per run:
//
//   drive_window_faults.exe size WIDTH HEIGHT NEW_WIDTH NEW_HEIGHT SHOT_DIR
//     The window starts at the kept client size WIDTH x HEIGHT; it is grown
//     to NEW_WIDTH x NEW_HEIGHT (the table and the memo take the room, Connect
//     keeps to the right edge), maximised and restored, and closed with Exit
//     (which keeps the new size). Prints "shot grown" on the way.
//   drive_window_faults.exe silent-cancel PORT FILE
//     Connects and starts a download from a watch that stops answering after
//     its second block; once the window has waited for the third block's
//     answer and asks again, Cancel is pressed half a second later. It must
//     take at once and end the download as cancelled, with no box and the
//     partial file kept.
//   drive_window_faults.exe unplug-download PORT FILE MARKER
//     Connects, starts a download, and once MARKER exists (the script makes
//     it when the simulated watch is unplugged) waits: one box, "Download
//     failed!", with the reason already in the memo, and the window back at
//     "Connect".
//   drive_window_faults.exe unplug-connect PORT
//     The watch goes away while Connect reads it: the window answers all
//     along, one box says the watch stopped answering, and the window is
//     back at "Connect".
//   drive_window_faults.exe cancel-connect PORT
//     The watch stalls while Connect reads it (it stays plugged in, silent):
//     the connect shows itself as running with Cancel, and Cancel brings the
//     window back at "Connect" at once, with one memo line and no box.
//
// Sizes are client areas in pixels at 96 dpi (the display of the test).
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, whose types it uses.
#include <commctrl.h>

#include <string>

#include "tests/windows/window_driver.h"

namespace {

using namespace driver;

constexpr const char* kGoneLine = "The watch was unplugged or stopped answering";

SIZE ClientSize(HWND hwnd) {
  RECT r{};
  GetClientRect(hwnd, &r);
  return SIZE{r.right, r.bottom};
}

RECT PlaceIn(HWND main, HWND control) {
  RECT r{};
  GetWindowRect(control, &r);
  MapWindowPoints(nullptr, main, reinterpret_cast<POINT*>(&r), 2);
  return r;
}

// The window keeps answering: a message sent to it returns within the
// driver's usual wait for a click (a frozen window would not).
void ExpectAnswering(HWND main, const char* when) {
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(main, WM_NULL, 0, 0, SMTO_NORMAL, 3000, &result)) {
    Fail(std::string("the window did not answer ") + when);
  }
}

// The one box the window shows now (within `seconds`), answered with OK; no
// second box follows.
std::string OnlyBox(HWND main, int seconds) {
  HWND box = WaitForWindow(L"#32770", main, seconds);
  if (box == nullptr) Fail("no box came");
  const std::string text = BoxTextOnceShown(box);
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  if (!WaitFor(10, [&] { return !IsWindow(box); })) Fail("the box stayed open");
  if (HWND second = WaitForWindow(L"#32770", main, 3); second != nullptr) {
    Fail("a second box followed \"" + text + "\": " + BoxTextOnceShown(second));
  }
  return text;
}

void Connect(const Window& w, const std::string& port) {
  w.SetText("ComboBox_COM", port);
  w.Click("BitBtn_connect");
  if (w.Text("BitBtn_connect") != "Disconnect")
    Fail("Connect left the button at " + w.Text("BitBtn_connect"));
}

void ExpectDisconnected(const Window& w) {
  if (!WaitFor(20, [&] { return w.Text("BitBtn_connect") == "Connect"; })) {
    Fail("the window did not come back to Connect: " + w.Text("BitBtn_connect"));
  }
  for (const char* name : {"Button_downloadlog", "Button_Read_Config", "Button_Power_Off"}) {
    if (IsWindowEnabled(w.Control(name))) Fail(std::string(name) + " stays enabled");
  }
}

int Size(HWND main, const Window& w, int argc, char** argv) {
  if (argc != 7) return 2;
  const int width = std::stoi(argv[2]), height = std::stoi(argv[3]);
  const int newWidth = std::stoi(argv[4]), newHeight = std::stoi(argv[5]);
  const SIZE start = ClientSize(main);
  if (start.cx != width || start.cy != height) {
    Fail("the window started at " + std::to_string(start.cx) + " x " + std::to_string(start.cy) +
         ", not at the kept " + std::to_string(width) + " x " + std::to_string(height));
  }
  std::printf("started at the kept size %d x %d\n", width, height);
  // Watch buttons wait for Connect.
  for (const char* name : {"Button_downloadlog", "Button_clearlog", "Button_Read_Config",
                           "Button_TOP10_Read", "Button_update_username_bin"}) {
    if (IsWindowEnabled(w.Control(name))) Fail(std::string(name) + " is enabled before Connect");
  }

  RECT frame{0, 0, newWidth, newHeight};
  AdjustWindowRect(&frame, static_cast<DWORD>(GetWindowLongPtrW(main, GWL_STYLE)), FALSE);
  SetWindowPos(main, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOMOVE | SWP_NOZORDER);
  const SIZE grown = ClientSize(main);
  if (grown.cx != newWidth || grown.cy != newHeight) Fail("the window did not grow");
  const RECT memo = PlaceIn(main, w.Control("Memo_MP"));
  const RECT table = PlaceIn(main, w.Control("StringGrid1"));
  const RECT connect = PlaceIn(main, w.Control("BitBtn_connect"));
  const int extraWidth = newWidth - width, extraHeight = newHeight - height;
  // Designed: the memo 620 wide ending 15 px above the bottom, the table 601
  // wide, Connect 13 px from the window's right edge.
  if (memo.right - memo.left != 620 + (newWidth - 646) || newHeight - memo.bottom != 15) {
    Fail("the memo did not take the new room");
  }
  if (table.right - table.left != 601 + (newWidth - 646)) Fail("the table did not widen");
  if (newWidth - connect.right != 646 - (232 + 214 + 170)) Fail("Connect left the right edge");
  std::printf("grown by %d x %d: memo %ld x %ld, table %ld x %ld\n", extraWidth, extraHeight,
              memo.right - memo.left, memo.bottom - memo.top, table.right - table.left,
              table.bottom - table.top);
  Shot(argv[6], "grown");

  ShowWindow(main, SW_MAXIMIZE);
  if (!WaitFor(10, [&] { return IsZoomed(main) && ClientSize(main).cx > newWidth; })) {
    Fail("the window did not maximise");
  }
  const RECT wide = PlaceIn(main, w.Control("Memo_MP"));
  if (wide.right - wide.left <= memo.right - memo.left) Fail("the memo did not follow");
  const SIZE maximised = ClientSize(main);
  ShowWindow(main, SW_RESTORE);
  if (!WaitFor(10, [&] { return !IsZoomed(main); })) Fail("the window was not restored");
  std::printf("maximised to %ld x %ld and restored\n", maximised.cx, maximised.cy);
  w.ClickLater("BitBtn_Exit");
  if (!WaitFor(20, [&] { return !IsWindow(main); })) Fail("Exit left the window open");
  return 0;
}

// Connects and starts a download into FILE; returns once its gauge moves.
void StartDownload(const Window& w, const std::string& port, const std::string& file) {
  Connect(w, port);
  w.SetText("Edit_Filename", file);
  w.ClickLater("Button_downloadlog");
  HWND gauge = w.Control("CGauge_uart");
  if (!WaitFor(30, [&] { return SendMessageW(gauge, PBM_GETPOS, 0, 0) > 0; })) {
    Fail("the download's gauge did not move");
  }
}

void ExitWindow(HWND main, const Window& w) {
  w.ClickLater("BitBtn_Exit");
  if (!WaitFor(30, [&] { return !IsWindow(main); })) Fail("Exit left the window open");
}

// Cancel is tested on a watch that has gone silent rather than on an
// unplugged one: a pulled pseudo-terminal is sometimes seen by wine at once,
// and then the download has rightly ended with its reason before any Cancel
// could be pressed. A silent watch keeps the window waiting for certain.
int SilentCancel(HWND main, const Window& w, int argc, char** argv) {
  if (argc != 4) return 2;
  const std::string port = argv[2], file = argv[3];
  StartDownload(w, port, file);
  if (!WaitFor(60, [&] { return w.Text("Memo_MP").find("Timeout:No ack") != std::string::npos; })) {
    Fail("the window never waited for the silent watch");
  }
  std::printf("the watch went silent and the window asks again\n");
  Sleep(500);
  // The click returns once its handler has run: at once, with the window
  // answering, although the watch does not.
  w.Click("Button_Cancel", 3000);
  HWND cancelButton = w.Control("Button_Cancel");
  if (!WaitFor(20, [&] { return !IsWindowVisible(cancelButton); })) {
    Fail("the cancelled download went on:\n" + w.Text("Memo_MP"));
  }
  if (HWND box = WaitForWindow(L"#32770", main, 2); box != nullptr) {
    Fail("a cancelled download showed a box: " + BoxTextOnceShown(box));
  }
  const std::string memo = w.Text("Memo_MP");
  if (memo.find("Download cancelled.") == std::string::npos) Fail("no line says cancelled");
  if (!Exists(file + ".partial")) Fail("no " + file + ".partial kept");
  std::printf("Cancel half a second later stopped the download\n");
  ExitWindow(main, w);
  return 0;
}

int UnplugDownload(HWND main, const Window& w, int argc, char** argv) {
  if (argc != 5) return 2;
  const std::string port = argv[2], file = argv[3], marker = argv[4];
  StartDownload(w, port, file);
  if (!WaitFor(60, [&] { return Exists(marker); })) Fail("the watch was never unplugged");
  std::printf("the watch is unplugged\n");
  for (int probe = 0; probe < 10; ++probe) {
    if (WaitForWindow(L"#32770", main, 1) != nullptr) break;
    ExpectAnswering(main, "while the unplugged download failed");
  }
  const std::string box = OnlyBox(main, 60);
  if (box != "Download failed!") Fail("the failure box says: " + box);
  const std::string memo = w.Text("Memo_MP");
  const size_t reason = memo.find(kGoneLine);
  if (reason == std::string::npos || reason > memo.find("Failed to download log data!")) {
    Fail("the reason is not in the memo before the box:\n" + memo);
  }
  if (memo.find(kGoneLine, reason + 1) != std::string::npos) Fail("the reason is said twice");
  ExpectDisconnected(w);
  std::printf("one box, \"%s\", after the memo said why\n", box.c_str());
  ExitWindow(main, w);
  return 0;
}

int UnplugConnect(HWND main, const Window& w, int argc, char** argv) {
  if (argc != 3) return 2;
  w.SetText("ComboBox_COM", argv[2]);
  w.ClickLater("BitBtn_connect");
  HWND box = nullptr;
  for (int probe = 0; probe < 60 && box == nullptr; ++probe) {
    ExpectAnswering(main, "while Connect lost the watch");
    box = WaitForWindow(L"#32770", main, 1);
  }
  const std::string text = OnlyBox(main, 5);
  if (text.find("stopped answering") == std::string::npos) Fail("the box says: " + text);
  ExpectDisconnected(w);
  std::printf("one box: %s\n", text.c_str());
  w.ClickLater("BitBtn_Exit");
  if (!WaitFor(30, [&] { return !IsWindow(main); })) Fail("Exit left the window open");
  return 0;
}

int CancelConnect(HWND main, const Window& w, int argc, char** argv) {
  if (argc != 3) return 2;
  w.SetText("ComboBox_COM", argv[2]);
  w.ClickLater("BitBtn_connect");
  HWND cancel = w.Control("Button_Cancel");
  if (!WaitFor(20, [&] { return IsWindowVisible(cancel) && IsWindowEnabled(cancel); })) {
    Fail("the connect showed no Cancel");
  }
  if (w.Text("Label_busy") != "Connecting to the watch...") {
    Fail("beside Cancel: " + w.Text("Label_busy"));
  }
  // The watch answers up to the firmware's version, then stalls: the
  // connect is in the middle of a step when Cancel comes.
  if (!WaitFor(20, [&] { return w.Text("Memo_MP").find("FW:") != std::string::npos; })) {
    Fail("the connect never read the firmware's version");
  }
  Sleep(500);
  w.Click("Button_Cancel", 3000);
  // At once: well before the stalled step's own waits (the settings, then
  // three status queries, 2 s each) would have run out.
  if (!WaitFor(5, [&] { return w.Text("BitBtn_connect") == "Connect"; })) {
    Fail("Cancel did not end the connect at once; the memo:\n" + w.Text("Memo_MP"));
  }
  if (HWND box = WaitForWindow(L"#32770", main, 3); box != nullptr) {
    Fail("a cancelled connect showed a box: " + BoxTextOnceShown(box));
  }
  // One line for the stalled step and the cancel: no failure of its own.
  const std::string memo = w.Text("Memo_MP");
  std::string after = memo.substr(memo.find('\n', memo.find("FW:")) + 1);
  while (!after.empty() && (after.back() == '\n' || after.back() == '\r')) after.pop_back();
  if (after != "Connect cancelled.") Fail("after the firmware's version the memo says:\n" + after);
  if (IsWindowVisible(cancel)) Fail("Cancel stays shown");
  ExpectDisconnected(w);
  if (!WaitFor(5, [&] { return IsWindowEnabled(w.Control("BitBtn_connect")) != FALSE; })) {
    Fail("Connect stays disabled");
  }
  if (!IsWindowEnabled(w.Control("ComboBox_COM"))) Fail("the port list stays disabled");
  std::printf("Cancel ended the connect of a stalled watch at once, without a box\n");
  w.ClickLater("BitBtn_Exit");
  if (!WaitFor(30, [&] { return !IsWindow(main); })) Fail("Exit left the window open");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  HWND main = WaitForWindow(L"ZQ37UtilWindow", nullptr, 60);
  if (main == nullptr) Fail("zq37util.exe showed no window within 60 s");
  // The window is found as soon as it exists; its controls are all made
  // once it is shown.
  if (!WaitFor(30, [&] { return IsWindowVisible(main) != FALSE; })) Fail("the window stays hidden");
  const Window w(main);
  Sleep(500);
  int status = 2;
  if (mode == "size") status = Size(main, w, argc, argv);
  if (mode == "silent-cancel") status = SilentCancel(main, w, argc, argv);
  if (mode == "unplug-download") status = UnplugDownload(main, w, argc, argv);
  if (mode == "unplug-connect") status = UnplugConnect(main, w, argc, argv);
  if (mode == "cancel-connect") status = CancelConnect(main, w, argc, argv);
  if (status == 2) std::fprintf(stderr, "usage: see the head of drive_window_faults.cpp\n");
  if (status == 0) std::printf("PASSED\n");
  return status;
}
