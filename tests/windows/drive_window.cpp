// Drives a running zq37util.exe through its window's messages, as a user's
// clicks would: connect to the watch on a COM port, download its log, open
// its "Speeds", convert logs with a stand-in GPSBabel and without one, cancel
// a second download, load a log of 262,144 records into "Browse", clear the
// memo after its question, disconnect and exit. Controls are found by the
// names of the form's description.
//
//   drive_window.exe PORT DOWNLOAD_SBP BIG_SBP SHOT_DIR CONVERTER
//
// CONVERTER is the stand-in gpsbabel.exe the window finds on its PATH; it
// is deleted to show what the window says without GPSBabel.
//
// At each page worth a picture it prints "shot NAME" and waits for the file
// SHOT_DIR\NAME.done (the test script takes the screenshot meanwhile).
// Exit status 0 when every step did what it should; 1 with a line that says
// which step failed.
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, whose types it uses.
#include <commctrl.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/windows/window_driver.h"

namespace {

using namespace driver;

constexpr uint32_t kBigLogRecords = 262144;
constexpr size_t kRecordSize = 32;
constexpr size_t kHeaderSize = 64;

// The downloaded log's records repeated up to 262,144: a file of 8 MiB, the
// most a log holds and the loader reads (so no header in front).
void WriteBigLog(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  const std::vector<char> log{std::istreambuf_iterator<char>(in), {}};
  if (log.size() < kHeaderSize + kRecordSize) Fail(from + " holds no records");
  const size_t records = (log.size() - kHeaderSize) / kRecordSize;
  std::ofstream out(to, std::ios::binary);
  for (uint32_t r = 0; r < kBigLogRecords; ++r) {
    out.write(log.data() + kHeaderSize + (r % records) * kRecordSize, kRecordSize);
  }
  if (!out.flush()) Fail("cannot write " + to);
}

// A double click on the memo asks "Clear the messages?": No keeps every
// line, Yes clears them.
void ClearMemoAfterAsking(const Window& w) {
  HWND memo = w.Control("Memo_MP");
  const std::string before = w.Text(memo);
  if (before.empty()) Fail("the memo is empty before its double click");
  for (const int answer : {IDNO, IDYES}) {
    PostMessageW(memo, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(5, 5));
    HWND box = WaitForWindow(L"#32770", w.main(), 20);
    if (box == nullptr) Fail("a double click on the memo asked nothing");
    const std::string question = BoxTextOnceShown(box);
    if (question != "Clear the messages?") Fail("the memo's double click asks: " + question);
    PostMessageW(box, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0);
    if (!WaitFor(10, [&] { return !IsWindow(box); })) Fail("the question stayed open");
    Sleep(200);
    const std::string after = w.Text(memo);
    if (answer == IDNO && after != before) Fail("No to \"Clear the messages?\" changed the memo");
    if (answer == IDYES && !after.empty()) Fail("Yes to \"Clear the messages?\" left: " + after);
  }
  std::printf("the memo's double click asks \"Clear the messages?\" before clearing\n");
}

// "Log Convert" of the log named in the file box: the five files stand in
// the window's working folder (that of this program too) under `base`.
void ConvertLog(const Window& w, const std::string& log, const std::string& base) {
  w.SetText("Edit_Filename", log);
  w.Click("BitBtn_offline_convert");
  for (const char* extension : {".nmea", ".plt", ".csv", ".gpx", ".kml"}) {
    if (!Exists(base + extension)) {
      Fail("Log Convert of " + log + " made no " + base + extension + "; the memo says:\n" +
           w.Text("Memo_MP"));
    }
  }
  std::printf("Log Convert of %s made %s.gpx and .kml\n", log.c_str(), base.c_str());
}

// Log Convert with GPSBabel gone (the stand-in deleted): a box names every
// folder it was looked for in, the stand-in's among them.
void ConvertWithoutGpsBabel(const Window& w, const std::string& log, const std::string& converter) {
  if (!DeleteFileW(Wide(converter).c_str())) Fail("cannot delete " + converter);
  w.SetText("Edit_Filename", log);
  w.ClickLater("BitBtn_offline_convert");
  HWND box = WaitForWindow(L"#32770", w.main(), 60);
  if (box == nullptr) Fail("Log Convert without GPSBabel showed no box");
  const std::string text = BoxTextOnceShown(box);
  const std::string folder = converter.substr(0, converter.find_last_of('\\'));
  for (const std::string& part : {std::string("GPSBabel is needed to make GPX and KML files"),
                                  folder, std::string("Program Files\\GPSBabel"),
                                  std::string("https://www.gpsbabel.org")}) {
    if (text.find(part) == std::string::npos) Fail("the box does not say " + part + ":\n" + text);
  }
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  HWND button = w.Control("BitBtn_offline_convert");
  if (!WaitFor(30, [&] { return !IsWindow(box) && IsWindowEnabled(button); })) {
    Fail("Log Convert did not end after its box");
  }
  if (WaitForWindow(L"#32770", w.main(), 1) != nullptr) Fail("a second box followed");
  std::printf("without GPSBabel the box says:\n%s\n", text.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 6) {
    std::fprintf(stderr, "usage: drive_window PORT DOWNLOAD_SBP BIG_SBP SHOT_DIR CONVERTER\n");
    return 2;
  }
  const std::string port = argv[1], download = argv[2], big = argv[3], shots = argv[4],
                    converter = argv[5];
  HWND main = WaitForWindow(L"ZQ37UtilWindow", nullptr, 60);
  if (main == nullptr) Fail("zq37util.exe showed no window within 60 s");
  const Window w(main);
  Sleep(500);

  w.SetText("ComboBox_COM", port);
  w.Click("BitBtn_connect");
  if (w.Text("BitBtn_connect") != "Disconnect")
    Fail("Connect left the button at " + w.Text("BitBtn_connect"));
  const std::string title = w.Text(main);
  if (title.find("ZQ37 UTIL") != 0 || title.find("::") == std::string::npos) {
    Fail("the connected window's title is \"" + title + "\"");
  }
  std::printf("connected: %s\n", title.c_str());
  Shot(shots, "settings");

  w.NextPage();
  w.SetText("Edit_Filename", download);
  w.Click("Button_downloadlog");
  const std::string memo = w.Text("Memo_MP");
  if (memo.find("===Summary===") == std::string::npos)
    Fail("no summary line in the memo:\n" + memo);
  if (GetFileAttributesA(download.c_str()) == INVALID_FILE_ATTRIBUTES) Fail("no file " + download);
  std::printf("downloaded %s\n", download.c_str());
  Shot(shots, "logdata");

  // "Speeds" of the file just downloaded (still in the file box).
  w.Click("Button_Speeds", 60000);
  HWND speeds = WaitForWindow(L"ZQ37Speeds", main, 20);
  if (speeds == nullptr) Fail("Speeds opened no window");
  const std::string speedsTitle = w.Text(speeds);
  if (speedsTitle != "Speeds - " + download) Fail("the Speeds window's title is " + speedsTitle);
  std::printf("Speeds window: %s\n", speedsTitle.c_str());
  Shot(shots, "speeds");
  PostMessageW(speeds, WM_CLOSE, 0, 0);
  if (!WaitFor(10, [&] { return !IsWindow(speeds); })) Fail("the Speeds window did not close");

  // Log Convert, with the stand-in converter on PATH: the file box holds a
  // full path after a download; a relative folder and a name with blanks
  // and letters outside ASCII work the same.
  ConvertLog(w, download, "window");
  const std::string other = "logs\\Bäck 北 run.sbp";
  CreateDirectoryW(L"logs", nullptr);
  if (!CopyFileW(Wide(download).c_str(), Wide(other).c_str(), FALSE)) Fail("cannot copy the log");
  ConvertLog(w, other, "Bäck 北 run");
  ConvertWithoutGpsBabel(w, download, converter);

  // Cancel while a download runs: it stops after the block on its way and
  // keeps what arrived as <name>.partial, with nothing under the name.
  const std::string cancelled = download.substr(0, download.size() - 4) + "-cancelled.sbp";
  w.SetText("Edit_Filename", cancelled);
  w.ClickLater("Button_downloadlog");
  HWND cancel = w.Control("Button_Cancel");
  if (!WaitFor(20, [&] { return IsWindowVisible(cancel) && IsWindowEnabled(cancel); })) {
    Fail("no Cancel showed while the download ran");
  }
  // Cancel once records have arrived: a download stopped before its first
  // block has nothing to keep. The gauge still shows the last download's end
  // until this one starts, hence the upper bound.
  HWND gauge = w.Control("CGauge_uart");
  if (!WaitFor(20, [&] {
        const LRESULT shown = SendMessageW(gauge, PBM_GETPOS, 0, 0);
        return shown > 0 && shown < 1000;
      })) {
    Fail("the download's gauge did not move");
  }
  w.Click("Button_Cancel");
  if (!WaitFor(30, [&] { return !IsWindowVisible(cancel); }))
    Fail("the cancelled download went on");
  if (GetFileAttributesA(cancelled.c_str()) != INVALID_FILE_ATTRIBUTES) {
    Fail("a cancelled download left " + cancelled);
  }
  if (GetFileAttributesA((cancelled + ".partial").c_str()) == INVALID_FILE_ATTRIBUTES) {
    Fail("a cancelled download kept no " + cancelled + ".partial");
  }
  std::printf("cancelled: %s.partial kept\n", cancelled.c_str());

  WriteBigLog(download, big);
  w.ClickLater("Load_SBP");
  HWND dialog = WaitForWindow(L"#32770", main, 20);
  if (dialog == nullptr) Fail("Load SBP showed no file dialog");
  // The dialog exists before it has filled its name box with the default: a
  // name typed in too early is overwritten. Type it until it stays put.
  const std::wstring wide(big.begin(), big.end());
  const bool typed = WaitFor(20, [&] {
    if (!IsWindowVisible(dialog)) return false;
    bool stays = false;
    for (int box : {0x47c /* cmb13 */, 0x480 /* edt1 */}) {
      HWND name = GetDlgItem(dialog, box);
      if (name == nullptr || !IsWindowVisible(name)) continue;
      if (w.Text(name) == big) {
        stays = true;
      } else {
        SendMessageW(name, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
      }
    }
    return stays;
  });
  if (!typed) Fail("the file name could not be typed into the Load SBP dialog");
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  HWND list = w.Control("StringGrid1");
  if (!WaitFor(30, [&] { return SendMessageW(list, LVM_GETITEMCOUNT, 0, 0) == kBigLogRecords; })) {
    Fail("Browse shows " + std::to_string(SendMessageW(list, LVM_GETITEMCOUNT, 0, 0)) +
         " rows, not " + std::to_string(kBigLogRecords));
  }
  const std::string loaded = "points=" + std::to_string(kBigLogRecords);
  if (!WaitFor(10, [&] { return w.Text("Memo_MP").find(loaded) != std::string::npos; })) {
    Fail("no line says " + loaded);
  }
  std::printf("Browse shows %u rows\n", kBigLogRecords);
  w.NextPage();
  Shot(shots, "browse");

  ClearMemoAfterAsking(w);

  w.Click("BitBtn_connect");
  if (w.Text("BitBtn_connect") != "Connect")
    Fail("Disconnect left the button at " + w.Text("BitBtn_connect"));
  w.ClickLater("BitBtn_Exit");
  if (!WaitFor(20, [&] { return !IsWindow(main); })) Fail("Exit left the window open");
  std::printf("PASSED\n");
  return 0;
}
