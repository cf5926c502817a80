// Opens the "Speeds" window of a running zq37util.exe, as "Speeds" on the
// "Log Data" page does, on a screen of any resolution, and checks that it
// fits: the window inside the screen's work area, every control inside the
// window, every column of the results as wide as its texts and all of them
// inside the table, every button's caption and the summary's lines whole.
// The log is written here: a sail of known legs, so that every result has
// its widest texts.
//
//   drive_speeds.exe DPI LOG_FILE SHOT_DIR
//
// DPI is the resolution the screen must have (the check proves that the
// test runs where it means to). Once the window is shown it prints "shot
// speeds X Y WIDTH HEIGHT" and waits for SHOT_DIR\speeds.done. Exit status 0
// when everything fits; 1 with a line that says what does not.
#include "tests/windows/driver_support.h"

// After windows.h, whose types it uses.
#include <commctrl.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/analysis/synthetic_session.h"
#include "tests/windows/remote_list_view.h"
#include "win32/control_ids.h"

namespace {

using namespace zq37::test;
namespace fs = std::filesystem;

// Longer than an hour, with a fast reach and a gybe: every result is found.
void WriteLog(const fs::path& file) {
  SyntheticSession sail(1, 12, 0, 4.1, 0);
  sail.Sail(1200, 14, 0).Sail(600, 31.5, 90).Sail(300, 22, 270).Sail(1800, 16, 180);
  const std::vector<uint8_t> bytes = sail.Bytes();
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

std::string Describe(const RECT& r) {
  return "(" + std::to_string(r.left) + "," + std::to_string(r.top) + ")-(" +
         std::to_string(r.right) + "," + std::to_string(r.bottom) + ")";
}

bool Inside(const RECT& inner, const RECT& outer) {
  return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
         inner.bottom <= outer.bottom;
}

HWND ControlOf(HWND main, const char* name) {
  HWND found = FindControl(main, name);
  if (found == nullptr) Fail(std::string("no control ") + name + " in the window");
  return found;
}

struct Child {
  HWND hwnd;
  std::string className;
};

std::vector<Child> VisibleChildren(HWND parent) {
  std::vector<Child> children;
  for (HWND c = GetWindow(parent, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
    if (!IsWindowVisible(c)) continue;
    wchar_t name[64] = L"";
    GetClassNameW(c, name, 64);
    children.push_back({c, Narrow(name)});
  }
  return children;
}

// The size of a text in the font the window gives its controls (the
// system's message font, at the screen's resolution), wrapped at `width`
// when that is not 0.
SIZE TextSize(const std::string& text, int width) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
  HFONT font = CreateFontIndirectW(&metrics.lfMessageFont);
  HDC dc = GetDC(nullptr);
  const HGDIOBJ old = SelectObject(dc, font);
  const std::wstring wide = Wide(text);
  RECT r{0, 0, width, 0};
  DrawTextW(dc, wide.c_str(), static_cast<int>(wide.size()), &r,
            DT_CALCRECT | DT_NOPREFIX | (width > 0 ? DT_WORDBREAK : DT_SINGLELINE));
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  DeleteObject(font);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

// Every column as wide as its heading and its widest cell, and all of them
// inside the table, so that none is cut or hidden beyond its right edge.
void CheckColumns(HWND list) {
  const RemoteListView table(list);
  if (table.Rows() == 0) Fail("the results table is empty");
  int total = 0;
  for (int c = 0; c < table.Columns(); ++c) {
    const int width = table.ColumnWidth(c);
    const int needed = table.WidestText(c);
    if (width < needed) {
      Fail("the column " + table.Heading(c) + " is " + std::to_string(width) +
           " px wide, its texts need " + std::to_string(needed));
    }
    total += width;
  }
  RECT client{};
  GetClientRect(list, &client);
  if (total > client.right) {
    Fail("the columns take " + std::to_string(total) + " px, the table shows " +
         std::to_string(client.right));
  }
  std::printf("%d columns in %ld px, none cut\n", table.Columns(), client.right);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: drive_speeds DPI LOG_FILE SHOT_DIR\n");
    return 2;
  }
  // Real pixels, as the window (which is DPI-aware) sees them.
  SetProcessDPIAware();
  const int dpi = std::stoi(argv[1]);
  const std::string log = argv[2], shots = argv[3];
  HDC screen = GetDC(nullptr);
  const int screenDpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  if (screenDpi != dpi) {
    Fail("the screen has " + std::to_string(screenDpi) + " dpi, not " + std::to_string(dpi));
  }
  WriteLog(fs::path(Wide(log)));

  HWND main = WaitForWindow(L"ZQ37UtilWindow", nullptr, 60);
  if (main == nullptr) Fail("zq37util.exe showed no window within 60 s");
  if (!WaitFor(30, [&] { return IsWindowVisible(main) != FALSE; })) Fail("the window stays hidden");
  SendMessageW(ControlOf(main, "Edit_Filename"), WM_SETTEXT, 0,
               reinterpret_cast<LPARAM>(Wide(log).c_str()));
  PostMessageW(main, WM_COMMAND, MAKEWPARAM(zq37::ControlId("Button_Speeds"), BN_CLICKED),
               reinterpret_cast<LPARAM>(ControlOf(main, "Button_Speeds")));
  HWND speeds = WaitForWindow(L"ZQ37Speeds", main, 30);
  if (speeds == nullptr) Fail("\"Speeds\" opened no window");
  if (!WaitFor(10, [&] { return IsWindowVisible(speeds) != FALSE; })) Fail("Speeds stays hidden");
  // The picture first: it shows what a failing check below complains of.
  Shot(shots, "speeds", speeds);

  RECT work{}, frame{}, client{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  GetWindowRect(speeds, &frame);
  GetClientRect(speeds, &client);
  if (!Inside(frame, work)) {
    Fail("the window " + Describe(frame) + " leaves the work area " + Describe(work));
  }
  std::printf("%d dpi: the Speeds window %s fits the work area %s\n", dpi, Describe(frame).c_str(),
              Describe(work).c_str());

  bool tableSeen = false;
  for (const Child& child : VisibleChildren(speeds)) {
    RECT place{};
    GetWindowRect(child.hwnd, &place);
    MapWindowPoints(nullptr, speeds, reinterpret_cast<POINT*>(&place), 2);
    const std::string text = WindowText(child.hwnd);
    const std::string what = child.className + (text.empty() ? "" : " \"" + text + "\"");
    if (!Inside(place, client)) {
      Fail(what + " at " + Describe(place) + " is outside the window's " + Describe(client));
    }
    const int width = place.right - place.left, height = place.bottom - place.top;
    if (lstrcmpiA(child.className.c_str(), "Button") == 0) {
      // The caption with the room a push button's frame takes on each side.
      const SIZE needed = TextSize(text, 0);
      const int frameRoom = 2 * (GetSystemMetrics(SM_CXEDGE) + 2);
      if (needed.cx + frameRoom > width || needed.cy + frameRoom > height) {
        Fail(what + " is " + std::to_string(width) + " x " + std::to_string(height) +
             " px, its caption needs " + std::to_string(needed.cx) + " x " +
             std::to_string(needed.cy) + " and the frame");
      }
    }
    if (lstrcmpiA(child.className.c_str(), "Static") == 0 && !text.empty()) {
      const SIZE needed = TextSize(text, width);
      if (needed.cy > height) {
        Fail(what + " needs " + std::to_string(needed.cy) + " px of height, it has " +
             std::to_string(height));
      }
    }
    if (child.className == "SysListView32") {
      CheckColumns(child.hwnd);
      tableSeen = true;
    }
  }
  if (!tableSeen) Fail("the Speeds window shows no table of results");
  std::printf("every control inside the window, every caption whole\n");

  PostMessageW(speeds, WM_CLOSE, 0, 0);
  if (!WaitFor(10, [&] { return !IsWindow(speeds); })) Fail("the Speeds window did not close");
  PostMessageW(main, WM_COMMAND, MAKEWPARAM(zq37::ControlId("BitBtn_Exit"), BN_CLICKED), 0);
  if (!WaitFor(20, [&] { return !IsWindow(main); })) Fail("Exit left the window open");
  std::printf("PASSED\n");
  return 0;
}
