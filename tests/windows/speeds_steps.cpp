/*
 * Drives the Speeds window from outside its process. SpeedsDriver finds the window and its list
 * view once, when it is constructed. It looks up every other control by class and caption on each
 * call. It acts through posted WM_COMMAND and mouse messages shaped like the ones the controls
 * themselves send. It reads through SendMessage, the RemoteListView and the clipboard.
 * DriveSessionsOfAFile writes a two-session log, opens the window from the main window's file box
 * and walks through its steps. Posted messages return before they are handled, so every step waits
 * for its visible effect before the next one.
 */
#include "tests/windows/speeds_steps.h"

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "analysis/speed_results.h"
#include "analysis/utc_millis.h"
#include "tests/analysis/synthetic_session.h"
#include "win32/control_ids.h"

namespace zq37::test {

namespace {

namespace fs = std::filesystem;

// The plot's room for its axes left and right of the time it shows, in
// pixels of its client area.
constexpr int kPlotLeft = 44, kPlotRight = 10;

// The window is found as soon as it is made, before its controls are: it
// is taken once it is shown.
HWND SpeedsOf(HWND owner) {
  HWND speeds = WaitForWindow(L"ZQ37Speeds", owner, 30);
  if (speeds == nullptr) Fail("no Speeds window came");
  if (!WaitFor(30, [&] { return IsWindowVisible(speeds); })) Fail("the Speeds window stays hidden");
  return speeds;
}

HWND ListViewOf(HWND window) {
  // Takes the first list-view child.
  HWND list = FindWindowExW(window, nullptr, WC_LISTVIEWW, nullptr);
  if (list == nullptr) Fail("the Speeds window has no table");
  return list;
}

bool StartsWith(const std::string& text, const std::string& start) {
  // rfind starting at position 0 can only match at the start, so this tests the prefix without
  // searching the rest.
  return text.rfind(start, 0) == 0;
}

bool EndsWith(const std::string& text, const std::string& end) {
  // The size check comes first so the subtraction cannot wrap around.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A list box's or a combo box's entry: the messages carry the text across
// to this program.
std::string Entry(HWND box, UINT lengthMessage, UINT textMessage, int entry) {
  const LRESULT n = SendMessageW(box, lengthMessage, entry, 0);
  // A bad index returns a negative error value (LB_ERR or CB_ERR), which becomes an empty string.
  if (n < 0) return "";
  // One more character for the terminator the box writes; the resize then drops it.
  std::wstring text(static_cast<size_t>(n) + 1, L'\0');
  SendMessageW(box, textMessage, entry, reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(n));
  return Narrow(text);
}

struct StaticSearch {
  std::string found;
};

BOOL CALLBACK FindChosenLine(HWND hwnd, LPARAM l) {
  wchar_t className[16] = L"";
  // Class names are cut to 15 characters plus the null, enough for "Static", and are compared
  // without regard to case.
  GetClassNameW(hwnd, className, 16);
  if (lstrcmpiW(className, L"Static") != 0) return TRUE;
  const std::string text = WindowText(hwnd);
  if (!StartsWith(text, "Chosen: ") && !StartsWith(text, "Shift+drag")) return TRUE;
  reinterpret_cast<StaticSearch*>(l)->found = text;
  // Returning FALSE stops the enumeration at the first matching static control.
  return FALSE;
}

std::string Knots(double metresPerSecond) {
  char text[32];
  // Three decimals, the same text the table shows, so tests can compare strings exactly (e.g.
  // 29.994).
  std::snprintf(text, sizeof text, "%.3f", analysis::ToKnots(metresPerSecond));
  return text;
}

}  // namespace

// window_ is declared before table_, so it is set before ListViewOf reads it.
SpeedsDriver::SpeedsDriver(HWND owner) : window_(SpeedsOf(owner)), table_(ListViewOf(window_)) {}

HWND SpeedsDriver::Control(const wchar_t* cls, const wchar_t* text) const {
  HWND control = FindWindowExW(window_, nullptr, cls, text);
  // With no caption, the message names the class instead.
  if (control == nullptr) Fail("no " + Narrow(text ? text : cls) + " in the Speeds window");
  return control;
}

std::vector<std::string> SpeedsDriver::ChooserEntries() const {
  HWND chooser = Control(L"ComboBox", nullptr);
  std::vector<std::string> entries;
  const auto count = static_cast<int>(SendMessageW(chooser, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    entries.push_back(Entry(chooser, CB_GETLBTEXTLEN, CB_GETLBTEXT, i));
  }
  return entries;
}

bool SpeedsDriver::ChooserShown() const { return IsWindowVisible(Control(L"ComboBox", nullptr)); }

void SpeedsDriver::Choose(int entry) const {
  HWND chooser = Control(L"ComboBox", nullptr);
  // Setting the selection from code sends no notification, so the CBN_SELCHANGE the window would
  // get from a user is posted by hand. It is posted, so this returns before the handler runs.
  SendMessageW(chooser, CB_SETCURSEL, entry, 0);
  PostMessageW(window_, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(chooser), CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(chooser));
}

void SpeedsDriver::ShiftDrag(double fromShare, double toShare) const {
  HWND plot = Control(L"ZQ37SpeedPlot", nullptr);
  RECT client{};
  GetClientRect(plot, &client);
  // This is the width of the time axis. For example, a client width of 554 gives 500 px, and share
  // 0.5 lands at x = 44 + 250 = 294.
  const int width = client.right - kPlotRight - kPlotLeft;
  const auto at = [&](double share) {
    return MAKELPARAM(kPlotLeft + static_cast<int>(share * width), client.bottom / 2);
  };
  // Shift is in every message's key flags. The middle move makes it a drag, and the button-up no
  // longer carries MK_LBUTTON.
  PostMessageW(plot, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, at(fromShare));
  PostMessageW(plot, WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, at((fromShare + toShare) / 2));
  PostMessageW(plot, WM_MOUSEMOVE, MK_LBUTTON | MK_SHIFT, at(toShare));
  PostMessageW(plot, WM_LBUTTONUP, MK_SHIFT, at(toShare));
}

std::string SpeedsDriver::ChosenLine() const {
  StaticSearch search;
  // found stays empty when no static control matches.
  EnumChildWindows(window_, FindChosenLine, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

std::vector<std::string> SpeedsDriver::LeftOutLines() const {
  HWND list = Control(L"ListBox", nullptr);
  std::vector<std::string> lines;
  // A hidden list gives no lines, whatever entries it still holds.
  if (!IsWindowVisible(list)) return lines;
  const auto count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) lines.push_back(Entry(list, LB_GETTEXTLEN, LB_GETTEXT, i));
  return lines;
}

void SpeedsDriver::SelectLeftOut(int entry) const {
  HWND list = Control(L"ListBox", nullptr);
  SendMessageW(list, LB_SETCURSEL, entry, 0);
  PostMessageW(window_, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(list), LBN_SELCHANGE),
               reinterpret_cast<LPARAM>(list));
}

void SpeedsDriver::Press(const wchar_t* caption) const {
  HWND button = Control(L"Button", caption);
  PostMessageW(window_, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
               reinterpret_cast<LPARAM>(button));
}

void SpeedsDriver::PressAndWait(const wchar_t* caption) const {
  HWND button = Control(L"Button", caption);
  DWORD_PTR result = 0;
  // This blocks until the handler returns; a timeout or failure after 10 000 ms stops the test.
  if (!SendMessageTimeoutW(window_, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                           reinterpret_cast<LPARAM>(button), SMTO_NORMAL, 10000, &result)) {
    Fail(Narrow(caption) + " did not return within 10 s");
  }
}

bool SpeedsDriver::Enabled(const wchar_t* caption) const {
  return IsWindowEnabled(Control(L"Button", caption));
}

std::string SpeedsDriver::Copied() const {
  std::string text;
  // If another window holds the clipboard, this gives an empty string.
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
    if (const auto* wide = static_cast<const wchar_t*>(GlobalLock(data))) {
      text = Narrow(wide);
      // Unlocked only after Narrow has copied the text out.
      GlobalUnlock(data);
    }
  }
  CloseClipboard();
  return text;
}

void SpeedsDriver::Close() const {
  PostMessageW(window_, WM_CLOSE, 0, 0);
  // Posted, so this waits until the window is really destroyed.
  if (!WaitFor(10, [&] { return !IsWindow(window_); })) Fail("the Speeds window did not close");
}

void DriveSessionsOfAFile(HWND main, const std::string& folder, const std::string& shots) {
  // The morning's best 2 s is 30 kn; the afternoon's sailing is slower, and
  // its drive home (55 then 62 kn, from 15:10:30 to 15:14:15) is logged too.
  SyntheticSession morning(1);
  morning.Sail(300, 20, 0).Sail(2, 30, 0).Sail(300, 20, 0);
  SyntheticSession afternoon(1, 22, 90, 4.1, 3 * 3600);
  // The afternoon has five 120 s legs at 22, 23, 24, 22 and 23, with headings alternating 70 and
  // 290, for 600 s in all.
  for (int leg = 0; leg < 5; ++leg) afternoon.Sail(120, 22 + leg % 3, leg % 2 ? 290 : 70);
  // Then 30 s at 3 (the stop, reaching 630 s), a 20 s hole (650 s), then the drive: 5 s (655 s)
  // and 200 s, for 855 s in all.
  afternoon.Sail(30, 3, 70).Hole(20).Sail(5, 55, 0).Sail(200, 62, 0);
  std::vector<uint8_t> bytes = morning.Bytes();
  const std::vector<uint8_t> later = afternoon.Bytes();
  // Both sessions go into one file, so the window finds two sessions in it.
  bytes.insert(bytes.end(), later.begin(), later.end());
  const fs::path log = fs::path(Wide(folder)) / L"two sessions.sbp";
  fs::create_directories(log.parent_path());
  std::ofstream(log, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  // The afternoon's 2 s without the drive: that of its sailing alone.
  const int64_t afternoonMs = SyntheticSession::kStartMs + 3 * 3600000;
  std::vector<SbpRecord> sailed;
  for (const SbpRecord& r : afternoon.Records()) {
    // The cutoff of 610 s keeps the five legs and the first 10 s of the stop, and leaves out the
    // hole and the drive.
    if (*analysis::FixTimeMillis(r.utc, r.msec) < afternoonMs + 610000) sailed.push_back(r);
  }
  // The expected value comes from the same analysis and formatting as the table, so a plain text
  // comparison works.
  const std::string sailed2s =
      Knots(analysis::AnalyseSpeeds(sailed.data(), sailed.size()).results.best2s.speed);

  // "Speeds" of the file named in the file box.
  // The main window's controls are made after the window itself.
  HWND fileBox = nullptr;
  const bool found =
      WaitFor(30, [&] { return (fileBox = FindControl(main, "Edit_Filename")) != nullptr; });
  if (!found) Fail("the main window has no file box");
  SendMessageW(fileBox, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(log.wstring().c_str()));
  // Posted, because the handler opens the window this test then waits for.
  PostMessageW(main, WM_COMMAND, MAKEWPARAM(ControlId("Button_Speeds"), BN_CLICKED), 0);
  const SpeedsDriver speeds(main);
  const RemoteListView& table = speeds.Table();

  // All sessions first: each best names its session.
  const std::vector<std::string> entries = speeds.ChooserEntries();
  // Session 1's 0:10:02 is its 602 s, and session 2's 0:14:15 is its 855 s.
  if (!speeds.ChooserShown() || entries.size() != 3 ||
      entries[0] != "All sessions: best of each result" ||
      !StartsWith(entries[1], "Session 1: 2024-06-01 12:00:00 UTC, 0:10:02, ") ||
      !StartsWith(entries[2], "Session 2: 2024-06-01 15:00:00 UTC, 0:14:15, ")) {
    std::string shown;
    for (const std::string& e : entries) shown += "\n  " + e;
    Fail("the session chooser shows:" + shown);
  }
  // With all sessions there is a seventh column (index 6) naming the session; the best 2 s should
  // be session 2's drive at 62.0.
  if (table.Columns() != 7 || table.Heading(6) != "Session" || table.Cell(0, 6) != "2" ||
      !StartsWith(table.Cell(0, 1), "62.0")) {
    Fail("with all sessions the 2 s reads " + table.Cell(0, 1) + " from session " +
         table.Cell(0, 6));
  }
  std::printf("chooser: %s | %s | %s\n", entries[0].c_str(), entries[1].c_str(),
              entries[2].c_str());

  // The morning alone: its own results, no session column.
  speeds.Choose(1);
  // A single session drops the session column, leaving 6.
  if (!WaitFor(10, [&] { return table.Columns() == 6 && table.Cell(0, 1) == "29.994"; })) {
    Fail("the morning's 2 s reads " + table.Cell(0, 1));
  }
  // The afternoon: the drive is its 2 s, until it is left out.
  speeds.Choose(2);
  if (!WaitFor(10, [&] { return StartsWith(table.Cell(0, 1), "62.0"); })) {
    Fail("the afternoon's 2 s reads " + table.Cell(0, 1));
  }
  if (speeds.Enabled(L"Leave out")) Fail("Leave out is enabled before a stretch is chosen");
  // From the stop (625 s of the 855 s shown) to past the end.
  speeds.ShiftDrag(625.0 / 855.0, 1.05);
  // A session starting at 15:00:00 plus 625 s gives 15:10:25.
  if (!WaitFor(10, [&] { return StartsWith(speeds.ChosenLine(), "Chosen: 15:10:"); })) {
    Fail("a Shift+drag chose: " + speeds.ChosenLine());
  }
  if (!speeds.Enabled(L"Leave out")) Fail("Leave out stays disabled with a stretch chosen");
  std::printf("%s\n", speeds.ChosenLine().c_str());
  speeds.Press(L"Leave out");
  if (!WaitFor(10, [&] { return speeds.LeftOutLines().size() == 1; })) {
    Fail("Leave out listed nothing");
  }
  const std::string line = speeds.LeftOutLines()[0];
  // It should end at 15:14:15, which is 855 s after the start.
  if (!StartsWith(line, "Left out by you: 15:10:") || !EndsWith(line, "\u201315:14:15, 6.5 km")) {
    Fail("what was left out reads " + line);
  }
  if (!WaitFor(10, [&] { return table.Cell(0, 1) == sailed2s; })) {
    Fail("without the drive the 2 s reads " + table.Cell(0, 1) + ", not " + sailed2s);
  }
  // The chooser entry's distance is recomputed without the drive.
  if (!EndsWith(speeds.ChooserEntries()[2], ", 7.1 km")) {
    Fail("without the drive the afternoon reads " + speeds.ChooserEntries()[2]);
  }
  std::printf("%s; the afternoon's 2 s %s kn\n", line.c_str(), sailed2s.c_str());
  Shot(shots, "speeds-left-out", speeds.Window());

  // The best of each over both sessions: the morning's 2 s now; the CSV
  // lists what was left out.
  speeds.Choose(0);
  // With the drive left out, the best 2 s over both sessions is the morning's.
  if (!WaitFor(10, [&] { return table.Cell(0, 6) == "1" && table.Cell(0, 1) == "29.994"; })) {
    Fail("without the drive the best 2 s reads " + table.Cell(0, 1));
  }
  // Pressed and waited for: the clipboard is read only once the window has
  // let go of it.
  speeds.PressAndWait(L"Copy");
  // Read only after PressAndWait, once the Copy handler has finished.
  const std::string copied = speeds.Copied();
  if (copied.find("\n2\tleft_out\t\t\t2024-06-01T15:10:") == std::string::npos) {
    Fail("Copy gave:\n" + copied);
  }

  // Put back: the drive counts again.
  speeds.SelectLeftOut(0);
  if (!WaitFor(10, [&] { return speeds.Enabled(L"Put back"); })) {
    Fail("Put back stays disabled with a stretch chosen in the list");
  }
  speeds.Press(L"Put back");
  if (!WaitFor(10, [&] {
        return speeds.LeftOutLines().empty() && table.Cell(0, 6) == "2" &&
               StartsWith(table.Cell(0, 1), "62.0");
      })) {
    Fail("after Put back the best 2 s reads " + table.Cell(0, 1) + " from session " +
         table.Cell(0, 6));
  }
  std::printf("put back: the best 2 s is the drive's again\n");
  // Close waits until the window is gone.
  speeds.Close();
}

}  // namespace zq37::test
