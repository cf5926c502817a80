// Drives the "Speeds" and "Sessions" windows of a running zq37util.exe as a
// user would. First "Speeds" of a log of two sessions: the session chooser,
// a stretch left out and put back (tests/windows/speeds_steps.h). Then
// "Sessions", opened from the main window on an empty library: adds a folder of three
// logs through "Add folder...", checks the table (newest first, every column
// wide enough for its texts), writes a note in place with a double click,
// filters a year, sorts by a result, opens the Speeds window of a session
// with a double click, forgets a session after its question, and exports
// the table as CSV. A stretch left out in the Speeds window of a session is
// kept with it: the table's 2 s follows it, and the Sessions window opened
// again (the library opened afresh) shows it in the session's Speeds window.
// The logs are written here: three sails of known speeds, the second the
// fastest, the first the longest; the log of two sessions beside CSV_FILE.
//
//   drive_sessions.exe LOG_FOLDER CSV_FILE SHOT_DIR
//
// At the window worth a picture it prints "shot NAME X Y WIDTH HEIGHT" and
// waits for SHOT_DIR\NAME.done. Exit status 0 when every step did what it
// should; 1 with a line that says which step failed.
#include "tests/windows/driver_support.h"

// After windows.h, whose types it uses.
#include <commctrl.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/analysis/synthetic_session.h"
#include "tests/windows/remote_list_view.h"
#include "tests/windows/speeds_steps.h"
#include "win32/control_ids.h"

namespace {

using namespace zq37::test;
namespace fs = std::filesystem;

constexpr int kStart = 0, kNote = 3, kFirstResult = 4;  // the table's columns
const char* const kNoteText = "Almanarre côté plage";

void WriteLog(const fs::path& file, const SyntheticSession& session) {
  const std::vector<uint8_t> bytes = session.Bytes();
  std::ofstream(file, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
}

// Three sails: 2024-06-01 long at 18 kn, 2024-06-08 short at 25 kn, and
// 2025-06-01 at 21 kn.
void WriteLogs(const fs::path& folder) {
  fs::create_directories(folder);
  SyntheticSession longest(1, 18, 0, 4.1, 0);
  longest.Sail(2400, 18, 0).Sail(2400, 18.5, 180);
  SyntheticSession fastest(1, 25, 90, 4.1, 7 * 86400);
  fastest.Sail(600, 25, 90);
  SyntheticSession nextYear(1, 21, 45, 4.1, 365 * 86400);
  nextYear.Sail(900, 21, 45);
  WriteLog(folder / u8"Almanarre ü.sbp", longest);
  WriteLog(folder / u8"北 run.sbp", fastest);
  WriteLog(folder / "2025.sbp", nextYear);
}

HWND Child(HWND parent, const wchar_t* cls, const wchar_t* text) {
  HWND child = FindWindowExW(parent, nullptr, cls, text);
  if (child == nullptr) Fail("no " + Narrow(text ? text : cls) + " in " + WindowText(parent));
  return child;
}

void Press(HWND parent, const wchar_t* caption) {
  HWND button = Child(parent, L"Button", caption);
  PostMessageW(parent, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
               reinterpret_cast<LPARAM>(button));
}

// The message box the window shows next: its text; it is answered `answer`.
std::string AnswerBox(HWND owner, int answer) {
  HWND box = WaitForWindow(L"#32770", owner, 60);
  if (box == nullptr) Fail("no message box came");
  const std::string text = BoxTextOnceShown(box);
  PostMessageW(box, WM_COMMAND, MAKEWPARAM(answer, BN_CLICKED), 0);
  if (!WaitFor(10, [&] { return !IsWindow(box); })) Fail("the box stayed open: " + text);
  return text;
}

BOOL CALLBACK AddVisibleEdit(HWND hwnd, LPARAM l) {
  wchar_t className[16] = L"";
  GetClassNameW(hwnd, className, 16);
  if (lstrcmpiW(className, L"Edit") == 0 && IsWindowVisible(hwnd)) {
    reinterpret_cast<std::vector<HWND>*>(l)->push_back(hwnd);
  }
  return TRUE;
}

// A file dialog of the window (open, save, or the folder dialog): the name
// typed into its name box until it stays there, then OK. The name box is
// the dialog's one visible edit field (in a combo box in some dialogs).
void AnswerFileDialog(HWND owner, const std::string& name) {
  HWND dialog = WaitForWindow(L"#32770", owner, 30);
  if (dialog == nullptr) Fail("no file dialog came");
  const std::wstring wide = Wide(name);
  const bool typed = WaitFor(20, [&] {
    if (!IsWindowVisible(dialog)) return false;
    std::vector<HWND> fields;
    EnumChildWindows(dialog, AddVisibleEdit, reinterpret_cast<LPARAM>(&fields));
    if (fields.size() != 1) return false;
    if (WindowText(fields[0]) == name) return true;
    SendMessageW(fields[0], WM_SETTEXT, 0, reinterpret_cast<LPARAM>(wide.c_str()));
    return false;
  });
  if (!typed) {
    std::string controls;
    EnumChildWindows(
        dialog,
        [](HWND hwnd, LPARAM l) -> BOOL {
          wchar_t className[64] = L"";
          GetClassNameW(hwnd, className, 64);
          *reinterpret_cast<std::string*>(l) +=
              "\n  " + Narrow(className) + " " + std::to_string(GetDlgCtrlID(hwnd)) +
              (IsWindowVisible(hwnd) ? " shown " : " hidden ") + WindowText(hwnd);
          return TRUE;
        },
        reinterpret_cast<LPARAM>(&controls));
    Fail("the name could not be typed into the dialog " + WindowText(dialog) + controls);
  }
  PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
  if (!WaitFor(20, [&] { return !IsWindow(dialog); })) Fail("the file dialog stayed open");
}

void DoubleClick(HWND list, const RECT& cell) {
  const LPARAM at = MAKELPARAM((cell.left + cell.right) / 2, (cell.top + cell.bottom) / 2);
  PostMessageW(list, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(list, WM_LBUTTONUP, 0, at);
  PostMessageW(list, WM_LBUTTONDBLCLK, MK_LBUTTON, at);
  PostMessageW(list, WM_LBUTTONUP, 0, at);
}

void Click(HWND control, const RECT& r) {
  const LPARAM at = MAKELPARAM((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  PostMessageW(control, WM_LBUTTONDOWN, MK_LBUTTON, at);
  PostMessageW(control, WM_LBUTTONUP, 0, at);
}

std::vector<std::string> Column(const RemoteListView& table, int column) {
  std::vector<std::string> cells;
  for (int row = 0; row < table.Rows(); ++row) cells.push_back(table.Cell(row, column));
  return cells;
}

int ColumnNamed(const RemoteListView& table, const std::string& heading) {
  for (int c = 0; c < table.Columns(); ++c) {
    if (table.Heading(c) == heading) return c;
  }
  Fail("no column " + heading);
}

// Every heading and cell fits its column (the note's column is kept narrow
// on purpose and leaves long notes cut).
void CheckNothingCut(const RemoteListView& table) {
  for (int c = 0; c < table.Columns(); ++c) {
    if (c == kNote) continue;
    const int width = table.ColumnWidth(c);
    const int needed = table.WidestText(c);
    if (width < needed) {
      Fail("the column " + table.Heading(c) + " is " + std::to_string(width) +
           " px wide, its texts need " + std::to_string(needed));
    }
  }
}

HWND OpenSessions(HWND main) {
  PostMessageW(main, WM_COMMAND, MAKEWPARAM(zq37::ControlId("Button_Sessions"), BN_CLICKED), 0);
  HWND window = WaitForWindow(L"ZQ37Sessions", main, 30);
  if (window == nullptr) Fail("\"Sessions\" opened no window");
  // Found as soon as it is made: its controls are there once it is shown.
  if (!WaitFor(30, [&] { return IsWindowVisible(window); })) Fail("\"Sessions\" stays hidden");
  return window;
}

// The row of the session that starts then, once the table shows it (it is
// filled again after every change).
int RowStarting(const RemoteListView& table, const std::string& start) {
  int found = -1;
  WaitFor(10, [&] {
    for (int row = 0; row < table.Rows(); ++row) {
      if (table.Cell(row, kStart) == start) found = row;
    }
    return found >= 0;
  });
  if (found < 0) Fail("no session starts at " + start);
  return found;
}

void ChooseYear(HWND window, HWND box, int index) {
  SendMessageW(box, CB_SETCURSEL, index, 0);
  SendMessageW(window, WM_COMMAND, MAKEWPARAM(GetDlgCtrlID(box), CBN_SELCHANGE),
               reinterpret_cast<LPARAM>(box));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: drive_sessions LOG_FOLDER CSV_FILE SHOT_DIR\n");
    return 2;
  }
  const std::string logs = argv[1], csv = argv[2], shots = argv[3];
  WriteLogs(fs::path(Wide(logs)));
  HWND main = WaitForWindow(L"ZQ37UtilWindow", nullptr, 60);
  if (main == nullptr) Fail("zq37util.exe showed no window within 60 s");
  Sleep(500);
  DriveSessionsOfAFile(main, fs::path(Wide(csv)).parent_path().string(), shots);

  HWND window = OpenSessions(main);
  std::printf("Sessions window: %s\n", WindowText(window).c_str());
  HWND list = Child(window, WC_LISTVIEWW, nullptr);
  const RemoteListView table(list);
  if (table.Rows() != 0) Fail("a new library shows " + std::to_string(table.Rows()) + " rows");

  // Add folder...: the folder dialog, then a box that says what was added.
  Press(window, L"Add folder...");
  AnswerFileDialog(window, logs);
  const std::string added = AnswerBox(window, IDOK);
  if (added.find("Added 3 logs (3 sessions)") != 0) Fail("Add folder says: " + added);
  std::printf("Add folder: %s\n", added.c_str());
  if (table.Rows() != 3) Fail("the table shows " + std::to_string(table.Rows()) + " rows, not 3");
  const std::vector<std::string> starts = Column(table, kStart);
  if (starts != std::vector<std::string>{"2025-06-01T12:00:00Z", "2024-06-08T12:00:00Z",
                                         "2024-06-01T12:00:00Z"}) {
    Fail("the table is not newest first: " + starts[0] + ", " + starts[1] + ", " + starts[2]);
  }
  if (table.Heading(kFirstResult) != "2 s (kn)") Fail("a heading reads " + table.Heading(4));
  CheckNothingCut(table);
  const int file = table.Columns() - 1;
  if (table.Cell(1, file).find("北 run.sbp") == std::string::npos) {
    Fail("the file column reads " + table.Cell(1, file));
  }

  // A note written in place: a double click on the note's cell, Enter.
  DoubleClick(list, table.CellRect(2, kNote));
  HWND edit = nullptr;
  if (!WaitFor(10, [&] { return (edit = FindWindowExW(list, nullptr, L"Edit", nullptr)); })) {
    Fail("a double click on the note opened no editor");
  }
  SendMessageW(edit, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(Wide(kNoteText).c_str()));
  PostMessageW(edit, WM_KEYDOWN, VK_RETURN, 0);
  if (!WaitFor(10, [&] { return !IsWindow(edit); })) Fail("Enter did not end the note's edit");
  Press(window, L"Refresh");
  if (!WaitFor(10, [&] { return table.Cell(2, kNote) == kNoteText; })) {
    Fail("after Refresh the note reads \"" + table.Cell(2, kNote) + "\"");
  }
  std::printf("note written in place and kept: %s\n", table.Cell(2, kNote).c_str());
  SendMessageW(window, WM_SIZE, 0, 0);
  Shot(shots, "sessions", window);

  // The year filter, then all years again.
  HWND years = Child(window, L"ComboBox", nullptr);
  ChooseYear(window, years, 2);  // All years, 2025, 2024
  if (table.Rows() != 2 || table.Cell(0, kStart) != "2024-06-08T12:00:00Z") {
    Fail("2024 shows " + std::to_string(table.Rows()) + " rows");
  }
  ChooseYear(window, years, 0);

  // A click on the heading of 2 s sorts by it, slowest first.
  const int twoSeconds = ColumnNamed(table, "2 s (kn)");
  Click(table.Header(), table.HeadingRect(twoSeconds));
  if (!WaitFor(10, [&] { return table.Cell(2, kStart) == "2024-06-08T12:00:00Z"; })) {
    Fail("sorted by 2 s, the fastest session is not last: " + table.Cell(2, kStart));
  }
  std::printf("sorted by 2 s: %s kn last\n", table.Cell(2, twoSeconds).c_str());

  // A double click on a session opens its Speeds window.
  DoubleClick(list, table.CellRect(2, kStart));
  HWND speeds = WaitForWindow(L"ZQ37Speeds", window, 30);
  if (speeds == nullptr) Fail("a double click on a session opened no Speeds window");
  const std::string speedsTitle = WindowText(speeds);
  if (speedsTitle.find("北 run.sbp (2024-06-08T12:00:00Z)") == std::string::npos) {
    Fail("the Speeds window's title is " + speedsTitle);
  }
  std::printf("Speeds window: %s\n", speedsTitle.c_str());
  PostMessageW(speeds, WM_CLOSE, 0, 0);
  if (!WaitFor(10, [&] { return !IsWindow(speeds); })) Fail("the Speeds window did not close");

  // Forget the selected session (the one just opened), after its question.
  Press(window, L"Forget session");
  const std::string question = AnswerBox(window, IDYES);
  if (question.find("Forget the session of 2024-06-08T12:00:00Z?") != 0) {
    Fail("Forget session asks: " + question);
  }
  if (!WaitFor(10, [&] { return table.Rows() == 2; })) Fail("the forgotten session stays");
  std::printf("forgotten after: %s\n", question.c_str());

  // Export CSV...: the rows shown, the note among them.
  Press(window, L"Export CSV...");
  AnswerFileDialog(window, csv);
  // The file is written once the dialog has closed: it is read until it is there.
  std::string exported;
  long lines = 0;
  const bool written = WaitFor(10, [&] {
    std::ifstream in(fs::path(Wide(csv)));
    exported.assign(std::istreambuf_iterator<char>(in), {});
    lines = static_cast<long>(std::count(exported.begin(), exported.end(), '\n'));
    return lines == 3 && exported.find(kNoteText) != std::string::npos;
  });
  if (!written) Fail("the CSV export holds:\n" + exported);
  std::printf("CSV export: %ld lines with the note\n", lines);

  // The second half of the longest sail (18.5 kn) left out in its Speeds
  // window: its 2 s in the table becomes the first half's 18 kn.
  const std::string longest = "2024-06-01T12:00:00Z";
  const std::string before = table.Cell(RowStarting(table, longest), twoSeconds);
  DoubleClick(list, table.CellRect(RowStarting(table, longest), kStart));
  {
    const SpeedsDriver speeds(window);
    speeds.ShiftDrag(0.48, 1.05);
    if (!WaitFor(10, [&] { return speeds.Enabled(L"Leave out"); })) Fail("no stretch chosen");
    speeds.Press(L"Leave out");
    if (!WaitFor(10, [&] { return speeds.LeftOutLines().size() == 1; })) {
      Fail("Leave out listed nothing in a session of the library");
    }
    speeds.Close();
  }
  const auto longest2s = [&] { return table.Cell(RowStarting(table, longest), twoSeconds); };
  if (!WaitFor(10, [&] { return longest2s().rfind("18.0", 0) == 0; })) {
    Fail("with its second half left out the longest sail's 2 s reads " + longest2s() +
         " (before: " + before + ")");
  }
  std::printf("left out of the library's session: 2 s %s kn, before %s kn\n", longest2s().c_str(),
              before.c_str());
  PostMessageW(window, WM_CLOSE, 0, 0);
  if (!WaitFor(10, [&] { return !IsWindow(window); })) Fail("the Sessions window did not close");

  // Opened again, on the library opened afresh: the stretch is still left out.
  window = OpenSessions(main);
  {
    const RemoteListView again(FindWindowExW(window, nullptr, WC_LISTVIEWW, nullptr));
    DoubleClick(again.Handle(), again.CellRect(RowStarting(again, longest), kStart));
    const SpeedsDriver speeds(window);
    std::vector<std::string> kept;
    if (!WaitFor(10, [&] { return (kept = speeds.LeftOutLines()).size() == 1; }) ||
        kept[0].rfind("Left out by you: 12:", 0) != 0) {
      Fail("the library's session opened again (" + WindowText(speeds.Window()) + ") lists " +
           std::to_string(kept.size()) + " stretches left out");
    }
    if (speeds.Table().Cell(0, 1).rfind("18.0", 0) != 0) {
      Fail("the session opened again has a 2 s of " + speeds.Table().Cell(0, 1));
    }
    std::printf("kept by the library: %s\n", kept[0].c_str());
    speeds.Close();
  }
  PostMessageW(window, WM_CLOSE, 0, 0);
  if (!WaitFor(10, [&] { return !IsWindow(window); })) Fail("the Sessions window did not close");
  PostMessageW(main, WM_COMMAND, MAKEWPARAM(zq37::ControlId("BitBtn_Exit"), BN_CLICKED), 0);
  if (!WaitFor(20, [&] { return !IsWindow(main); })) Fail("Exit left the window open");
  std::printf("PASSED\n");
  return 0;
}
