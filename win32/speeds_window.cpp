/*
 * The top-level "Speeds" window, which ties a results table, a track view and a speed plot to one
 * shared SpeedsChoice held in choice_. Open registers the class once and creates a heap object
 * that the window procedure finds through GWLP_USERDATA and deletes at WM_NCDESTROY. WM_CREATE
 * builds the child controls and WM_SIZE places them. Selecting a table row selects that row's plot
 * markers, zooms the plot to the result and highlights its samples on the track. FillTable
 * rebuilds the table from choice_ and keeps markerOfRow_ in step with the markers it hands to the
 * plot, which is what lets SelectResult map a row to its bars.
 */
#include "win32/speeds_window.h"

#include <commctrl.h>
#include <commdlg.h>

#include <algorithm>
#include <cstdio>
#include <cwchar>

#include "analysis/rules_text.h"
#include "analysis/sessions_table.h"
#include "analysis/utc_millis.h"
#include "link/safe_file.h"
#include "link/win32_text.h"
#include "win32/gdi_paint.h"
#include "win32/window_parts.h"

namespace zq37 {

namespace {

// Registration and CreateWindowExW both use this name, so the two must stay the same.
constexpr const wchar_t* kSpeedsClass = L"ZQ37Speeds";
// Command compares WM_COMMAND's LOWORD against these ids. They start at 1 so that none equals 0,
// the id given to the static labels.
enum ChildId {
  kTableId = 1,
  kCopyId,
  kSaveId,
  kShowAllId,
  kRulesId,
  kChooserId,
  kLeaveOutId,
  kPutBackId,
  kLeftOutListId
};
// A little room on both sides of a result shown in the plot.
constexpr double kZoomMargin = 0.25;

// Each result's colour in the table, on the plot and nowhere else.
COLORREF ResultColour(const std::string& k) {
  if (k == "2s") return RGB(220, 30, 30);
  if (k == "10s") return RGB(240, 120, 0);
  if (k == "5x10s") return RGB(150, 110, 0);
  // rfind with position 0 tests for a prefix, so every key beginning with "10s_run" gets this one
  // colour, and any key not matched here falls through to light grey.
  if (k.rfind("10s_run", 0) == 0) return RGB(200, 160, 40);
  if (k == "500m") return RGB(0, 150, 60);
  if (k == "nm") return RGB(0, 120, 160);
  if (k == "alpha500") return RGB(150, 0, 180);
  if (k == "1h") return RGB(90, 90, 90);
  return RGB(160, 160, 160);
}

}  // namespace

// The records and the left-out stretches go to choice_, which the table and both views are filled
// from afterwards.
SpeedsWindow::SpeedsWindow(std::vector<SbpRecord> records, std::vector<analysis::LeftOut> leftOut,
                           KeepLeftOut keep)
    : choice_(std::move(records), std::move(leftOut)), keep_(std::move(keep)) {}

SpeedsWindow::~SpeedsWindow() {
  // font_ is made only in MakeChildren, so it is still null when WM_CREATE never ran.
  if (font_ != nullptr) DeleteObject(font_);
}

// Returns false and opens nothing when class registration or window creation fails. On success the
// object belongs to its window and lives until WM_NCDESTROY.
bool SpeedsWindow::Open(std::vector<SbpRecord> records, const std::string& path, HWND owner,
                        std::vector<analysis::LeftOut> leftOut, KeepLeftOut keep) {
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  // A function-local static runs this lambda once per process, so a failed registration stays
  // failed for every later call. The lambda registers this class and both view classes together.
  static const bool registered = [instance] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Win32 takes a system colour as a brush handle when it is given as the colour index plus one.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kSpeedsClass;
    return RegisterClassW(&wc) != 0 && RegisterSpeedViewClasses(instance);
  }();
  if (!registered) return false;
  // A plain new, because Proc deletes the object when the window is destroyed.
  auto* window = new SpeedsWindow(std::move(records), std::move(leftOut), std::move(keep));
  HDC screen = GetDC(nullptr);
  // The vertical pixels per inch of the screen are read before any size is worked out from Scale
  // below.
  window->dpi_ = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  // 1000 x 720 at 96 dpi, scaled, but never beyond the screen's work area:
  // at 144 dpi on a small screen that size would put the buttons off it.
  RECT work{};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
  const int width = std::min<int>(window->Scale(1000), work.right - work.left);
  const int height = std::min<int>(window->Scale(720), work.bottom - work.top);
  // The window is centred in the work area. For example, a 1000-wide window in a work area 1366
  // wide starting at 0 gets its left edge at 183.
  HWND hwnd = CreateWindowExW(0, kSpeedsClass, Utf16FromUtf8("Speeds - " + path).c_str(),
                              WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN,
                              work.left + (work.right - work.left - width) / 2,
                              work.top + (work.bottom - work.top - height) / 2, width, height,
                              owner, nullptr, instance, window);
  if (hwnd == nullptr) {
    delete window;
    return false;
  }
  ShowWindow(hwnd, SW_SHOW);
  return true;
}

LRESULT CALLBACK SpeedsWindow::Proc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
  // WM_NCCREATE is the first message that carries lpCreateParams. Any message that arrives before
  // it finds userdata 0 and goes to DefWindowProcW.
  if (message == WM_NCCREATE) {
    auto* window = static_cast<SpeedsWindow*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
    window->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
  }
  auto* window = reinterpret_cast<SpeedsWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  if (window == nullptr) return DefWindowProcW(hwnd, message, w, l);
  // The pointer is cleared before the delete, so no later message can reach the freed object.
  if (message == WM_NCDESTROY) {
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    delete window;
    return DefWindowProcW(hwnd, message, w, l);
  }
  return window->Handle(message, w, l);
}

LRESULT SpeedsWindow::Handle(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_CREATE:
      MakeChildren();
      return 0;
    case WM_SIZE:
      Layout();
      return 0;
    case WM_COMMAND:
      Command(LOWORD(w), HIWORD(w));
      return 0;
    // Only notifications from the table are handled. Any other control's notification breaks out
    // to DefWindowProcW.
    case WM_NOTIFY: {
      auto* header = reinterpret_cast<NMHDR*>(l);
      if (header->hwndFrom != table_) break;
      if (header->code == NM_CUSTOMDRAW) {
        return ColourResultNames(reinterpret_cast<NMLVCUSTOMDRAW*>(l));
      }
      if (header->code == LVN_ITEMCHANGED) {
        const auto* change = reinterpret_cast<NMLISTVIEW*>(l);
        // LVN_ITEMCHANGED fires for every state change, including the old row losing its
        // selection. Only a row going from unselected to selected counts, so each click selects
        // one result once.
        if ((change->uNewState & LVIS_SELECTED) && !(change->uOldState & LVIS_SELECTED)) {
          SelectResult(change->iItem);
        }
      }
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, w, l);
}

// code is the notification code from HIWORD. The buttons act on any code, while the combo box and
// the list act only on a selection change.
void SpeedsWindow::Command(int id, int code) {
  switch (id) {
    case kCopyId:
      CopyResults();
      break;
    case kSaveId:
      SaveResultsCsv();
      break;
    case kShowAllId:
      plot_->ShowAll();
      break;
    case kRulesId:
      MessageBoxW(hwnd_, Utf16FromUtf8(analysis::kSpeedRulesText).c_str(), L"Speed rules",
                  MB_OK | MB_ICONINFORMATION);
      break;
    case kChooserId:
      if (code == CBN_SELCHANGE) {
        ChooseSession(static_cast<int>(SendMessageW(chooser_, CB_GETCURSEL, 0, 0)));
      }
      break;
    case kLeaveOutId:
      if (choice_.CanLeaveOut()) ChangeLeftOut(choice_.WithChosenLeftOut());
      break;
    case kPutBackId: {
      const LRESULT entry = SendMessageW(leftOutList_, LB_GETCURSEL, 0, 0);
      // LB_GETCURSEL returns LB_ERR, which is -1, when nothing is selected, so nothing is put back
      // then.
      if (entry >= 0) ChangeLeftOut(choice_.WithoutEntry(static_cast<size_t>(entry)));
      break;
    }
    case kLeftOutListId:
      if (code == LBN_SELCHANGE) {
        // Put back is enabled only while an entry of the left-out list is selected.
        EnableWindow(putBack_, SendMessageW(leftOutList_, LB_GETCURSEL, 0, 0) >= 0);
      }
      break;
    default:
      break;
  }
}

void SpeedsWindow::MakeChildren() {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  // Every child is given the system's message font, so text sizes follow the user's settings
  // rather than a fixed font.
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
  font_ = CreateFontIndirectW(&metrics.lfMessageFont);
  chooser_ =
      Child(hwnd_, WC_COMBOBOXW, "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, kChooserId, font_);
  for (const std::string& entry : choice_.ChooserEntries()) {
    SendMessageW(chooser_, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Utf16FromUtf8(entry).c_str()));
  }
  // The combo box shows the entry that belongs to the session choice_ currently holds.
  SendMessageW(chooser_, CB_SETCURSEL, choice_.EntryOfSession(choice_.Chosen()), 0);
  // A log of one session looks as it always did: there is nothing to choose.
  ShowWindow(chooser_, choice_.HasChooser() ? SW_SHOW : SW_HIDE);
  table_ = Child(hwnd_, WC_LISTVIEWW, "",
                 LVS_REPORT | LVS_SINGLESEL | LVS_SHOWSELALWAYS | WS_BORDER | WS_TABSTOP, kTableId,
                 font_);
  SendMessageW(table_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT, LVS_EX_FULLROWSELECT);
  // A plot without a single fix would show only an axis from 1970.
  noFixes_ =
      Child(hwnd_, L"STATIC", "No usable fixes in this log", SS_CENTER | SS_CENTERIMAGE, 0, font_);
  chosenStretch_ = Child(hwnd_, L"STATIC", "", SS_LEFT | SS_CENTERIMAGE, 0, font_);
  leaveOut_ = Child(hwnd_, L"BUTTON", "Leave out", BS_PUSHBUTTON | WS_TABSTOP, kLeaveOutId, font_);
  putBack_ = Child(hwnd_, L"BUTTON", "Put back", BS_PUSHBUTTON | WS_TABSTOP, kPutBackId, font_);
  leftOutList_ = Child(hwnd_, L"LISTBOX", "", LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP,
                       kLeftOutListId, font_);
  summary_ = Child(hwnd_, L"STATIC", "", SS_LEFT, 0, font_);
  copy_ = Child(hwnd_, L"BUTTON", "Copy", BS_PUSHBUTTON | WS_TABSTOP, kCopyId, font_);
  save_ =
      Child(hwnd_, L"BUTTON", "Save CSV\xE2\x80\xA6", BS_PUSHBUTTON | WS_TABSTOP, kSaveId, font_);
  showAll_ = Child(hwnd_, L"BUTTON", "Whole log", BS_PUSHBUTTON | WS_TABSTOP, kShowAllId, font_);
  rules_ = Child(hwnd_, L"BUTTON", "Rules", BS_PUSHBUTTON | WS_TABSTOP, kRulesId, font_);
  // ShowChoice runs last, after every child has been made.
  ShowChoice();
}

int SpeedsWindow::ColumnCount() const {
  // The list view reports no column count of its own. LVM_GETHEADER gives its header control,
  // whose item count is the number of columns.
  const HWND header = reinterpret_cast<HWND>(SendMessageW(table_, LVM_GETHEADER, 0, 0));
  return static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
}

// The table of what is shown; with all sessions, each result's session too.
void SpeedsWindow::FillTable() {
  // headings and widths are parallel lists, and both gain a Session column when all sessions are
  // shown.
  std::vector<std::string> headings = {"Result",      "kn",        "km/h",
                                       "Start (UTC)", "End (UTC)", "Distance (m)"};
  std::vector<int> widths = {150, 70, 70, 170, 170, 90};
  const bool all = choice_.Chosen() == analysis::SpeedsChoice::kAllSessions;
  if (all) {
    headings.push_back("Session");
    widths.push_back(60);
  }
  const int columns = static_cast<int>(headings.size());
  SendMessageW(table_, LVM_DELETEALLITEMS, 0, 0);
  while (ColumnCount() > 0) SendMessageW(table_, LVM_DELETECOLUMN, 0, 0);
  for (int c = 0; c < columns; ++c) {
    std::wstring text = Utf16FromUtf8(headings[static_cast<size_t>(c)]);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    // The number columns (1, 2, 5 and Session) are right-aligned; the label and the two times are
    // left-aligned.
    column.fmt = c > 0 && c != 3 && c != 4 ? LVCFMT_RIGHT : LVCFMT_LEFT;
    column.cx = Scale(widths[static_cast<size_t>(c)]);
    column.pszText = text.data();
    SendMessageW(table_, LVM_INSERTCOLUMNW, c, reinterpret_cast<LPARAM>(&column));
  }
  const std::vector<analysis::NamedResult>& rows = choice_.Rows();
  std::vector<SpeedPlot::Marker> markers;
  markerOfRow_.clear();
  for (size_t r = 0; r < rows.size(); ++r) {
    const analysis::WindowResult& w = *rows[r].result;
    // A result not found shows "-" for both speeds and blanks elsewhere. It still has six cells,
    // plus one when all is set, so it matches the column count.
    std::vector<std::string> cells = {rows[r].label, "-", "-", "", "", ""};
    if (w.found) {
      cells = {rows[r].label,
               Fixed(analysis::ToKnots(w.speed), 3),
               Fixed(analysis::ToKmh(w.speed), 3),
               analysis::FormatUtcMillis(w.startMs),
               analysis::FormatUtcMillis(w.endMs),
               Fixed(w.distance, 1)};
    }
    // Sessions are counted from 0 in the result but shown from 1.
    if (all) cells.push_back(w.found ? std::to_string(w.session + 1) : "");
    for (int c = 0; c < columns; ++c) {
      std::wstring text = Utf16FromUtf8(cells[static_cast<size_t>(c)]);
      LVITEMW item{};
      item.mask = LVIF_TEXT;
      item.iItem = static_cast<int>(r);
      item.iSubItem = c;
      item.pszText = text.data();
      // Column 0 inserts the row and the later columns set its subitems, so column 0 must come
      // first.
      SendMessageW(table_, c == 0 ? LVM_INSERTITEMW : LVM_SETITEMTEXTW, r,
                   reinterpret_cast<LPARAM>(&item));
    }
    // The distance sailed spans the whole log, and the 5 x 10 s are their
    // five runs: they get no bar of their own on the plot.
    const std::string key = rows[r].key;
    const bool marked = w.found && key != "distance" && key != "5x10s";
    // markerOfRow_ gets one entry per table row: the index of that row's marker, or -1. For
    // example, found rows 2s and distance followed by an unfound 10s give {0, -1, -1}.
    markerOfRow_.push_back(marked ? static_cast<int>(markers.size()) : -1);
    if (marked) markers.push_back({w.startMs, w.endMs, w.speed, ResultColour(key)});
  }
  plot_->SetMarkers(std::move(markers));
  // Each column as wide as its widest text (or its heading) in this
  // screen's font: nothing is cut, and on a small screen at a high
  // resolution no room goes to width the texts do not need.
  for (int c = 0; c < columns; ++c) {
    SendMessageW(table_, LVM_SETCOLUMNWIDTH, c, LVSCW_AUTOSIZE_USEHEADER);
  }
}

int SpeedsWindow::TableWidthNeeded() const {
  // The columns' total plus a vertical scroll bar and the two borders, so the columns fit even
  // when the list scrolls.
  int width = GetSystemMetrics(SM_CXVSCROLL) + 2 * GetSystemMetrics(SM_CXEDGE);
  for (int c = 0; c < ColumnCount(); ++c) {
    width += static_cast<int>(SendMessageW(table_, LVM_GETCOLUMNWIDTH, c, 0));
  }
  return width;
}

// Asks for a notice per item and then per subitem, and colours only column 0 with its result's
// colour. The row is checked against rows in case the table and choice_ differ.
LRESULT SpeedsWindow::ColourResultNames(NMLVCUSTOMDRAW* draw) {
  switch (draw->nmcd.dwDrawStage) {
    case CDDS_PREPAINT:
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
      return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM: {
      const size_t row = draw->nmcd.dwItemSpec;
      const std::vector<analysis::NamedResult>& rows = choice_.Rows();
      draw->clrText = draw->iSubItem == 0 && row < rows.size() ? ResultColour(rows[row].key)
                                                               : GetSysColor(COLOR_WINDOWTEXT);
      return CDRF_DODEFAULT;
    }
    default:
      return CDRF_DODEFAULT;
  }
}

// DT_CALCRECT only measures. It wraps the summary's text at width in the same font and sets
// r.bottom to the height it needs.
int SpeedsWindow::SummaryHeight(int width) const {
  const int length = GetWindowTextLengthW(summary_);
  std::wstring text(static_cast<size_t>(length) + 1, L'\0');
  GetWindowTextW(summary_, text.data(), length + 1);
  RECT r{0, 0, width, 0};
  HDC dc = GetDC(summary_);
  const HGDIOBJ old = SelectObject(dc, font_);
  DrawTextW(dc, text.c_str(), length, &r, DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX);
  SelectObject(dc, old);
  ReleaseDC(summary_, dc);
  return r.bottom;
}

void SpeedsWindow::Layout() {
  // Nothing is placed until the children exist.
  if (table_ == nullptr) return;
  RECT client;
  GetClientRect(hwnd_, &client);
  const int gap = Scale(6), buttonW = Scale(90), buttonH = Scale(28);
  const int w = client.right, h = client.bottom;
  // The chooser on top, when there is one; the rows under the plot: the
  // stretch chosen with its buttons, what was left out (when anything
  // was), and the summary with the window's buttons.
  int top = gap;
  if (IsWindowVisible(chooser_)) {
    MoveWindow(chooser_, gap, gap, w - 2 * gap, Scale(300), TRUE);
    RECT box;
    GetWindowRect(chooser_, &box);
    top += box.bottom - box.top + gap;
  }
  // The row of the summary and the buttons is as tall as the summary's lines
  // need beside the buttons, so that none is cut at any resolution.
  const int summaryW = w - 5 * gap - 4 * buttonW - 3 * gap;
  const int bottomH = std::max(Scale(44), SummaryHeight(summaryW) + gap);
  const int stretchH = buttonH + gap;
  const auto entries = static_cast<int>(SendMessageW(leftOutList_, LB_GETCOUNT, 0, 0));
  const int itemH = static_cast<int>(SendMessageW(leftOutList_, LB_GETITEMHEIGHT, 0, 0));
  // At most three entries are shown and the rest scroll. With no entries the list takes no room
  // and is moved to height 0 below.
  const int listH = entries == 0 ? 0 : std::min(entries, 3) * itemH + Scale(6) + gap;
  const int below = stretchH + listH + bottomH;
  // The table and track get 45% of the height left after the chooser, the rows below and two gaps;
  // the plot takes the rest.
  const int topH = (h - top - below - 2 * gap) * 45 / 100;
  // The table shows its columns whole where the window has room; the track
  // beside it keeps at least a little.
  const int tableW = std::min(std::max((w - 3 * gap) * 68 / 100, TableWidthNeeded()),
                              w - 3 * gap - Scale(160));
  MoveWindow(table_, gap, top, tableW, topH, TRUE);
  MoveWindow(trackView_, 2 * gap + tableW, top, w - 3 * gap - tableW, topH, TRUE);
  const int plotTop = top + topH + gap;
  const int plotH = h - plotTop - below - gap;
  MoveWindow(plotView_, gap, plotTop, w - 2 * gap, plotH, TRUE);
  // The no-fixes label lies over exactly the plot's area.
  MoveWindow(noFixes_, gap, plotTop, w - 2 * gap, plotH, TRUE);
  const int stretchTop = plotTop + plotH + gap;
  MoveWindow(chosenStretch_, gap, stretchTop, w - 4 * gap - 2 * buttonW, buttonH, TRUE);
  MoveWindow(leaveOut_, w - 2 * (buttonW + gap), stretchTop, buttonW, buttonH, TRUE);
  MoveWindow(putBack_, w - (buttonW + gap), stretchTop, buttonW, buttonH, TRUE);
  MoveWindow(leftOutList_, gap, stretchTop + stretchH, w - 2 * gap, std::max(0, listH - gap), TRUE);
  // Centres the buttons vertically in the bottom row.
  const int rowTop = h - bottomH + (bottomH - buttonH) / 2;
  MoveWindow(summary_, gap, h - bottomH, summaryW, bottomH - gap, TRUE);
  MoveWindow(rules_, w - 4 * (buttonW + gap), rowTop, buttonW, buttonH, TRUE);
  MoveWindow(copy_, w - 3 * (buttonW + gap), rowTop, buttonW, buttonH, TRUE);
  MoveWindow(save_, w - 2 * (buttonW + gap), rowTop, buttonW, buttonH, TRUE);
  MoveWindow(showAll_, w - (buttonW + gap), rowTop, buttonW, buttonH, TRUE);
}

void SpeedsWindow::SelectResult(int row) {
  const std::vector<analysis::NamedResult>& rows = choice_.Rows();
  const analysis::SpeedResults& results = choice_.Shown().results;
  // Rows outside the table, including the -1 a list view can report, are ignored.
  if (row < 0 || row >= static_cast<int>(rows.size())) return;
  const auto r = static_cast<size_t>(row);
  const analysis::WindowResult& w = *rows[r].result;
  // The five-run row is recognised by pointer identity with results.fiveBy10s, not by its label.
  // Its markers are those of the kFiveRunCount rows that follow it, which relies on FillTable's
  // row order.
  const bool fiveRuns = rows[r].result == &results.fiveBy10s;
  std::vector<int> markers = {markerOfRow_[r]};
  if (fiveRuns) {
    // Its five runs follow it in the table.
    markers.clear();
    for (size_t run = 1; run <= analysis::kFiveRunCount; ++run)
      markers.push_back(markerOfRow_[r + run]);
  }
  plot_->SelectMarkers(markers);
  // For a result not found, the markers are still selected and the track is cleared, but the
  // plot's span is left as it was.
  if (!w.found) {
    track_->Highlight({});
    return;
  }
  // For a result from 10000 ms to 20000 ms, the margin is 2500 ms, so the plot shows 7500 to
  // 22500.
  const auto margin = static_cast<int64_t>(static_cast<double>(w.endMs - w.startMs) * kZoomMargin);
  plot_->ShowSpan(w.startMs - margin, w.endMs + margin);
  SpeedTrack::Stretches stretches;
  if (fiveRuns) {
    for (const analysis::WindowResult& run : results.fiveRuns) {
      // first and last are sample indices, so the track highlights each run by its samples.
      stretches.push_back({run.first, run.last});
    }
  } else {
    stretches.push_back({w.first, w.last});
  }
  track_->Highlight(std::move(stretches));
}

void SpeedsWindow::CopyResults() {
  const std::wstring text = Utf16FromUtf8(analysis::SessionsTable(choice_.File(), '\t'));
  if (!OpenClipboard(hwnd_)) return;
  EmptyClipboard();
  // The count includes the terminating null, which CF_UNICODETEXT needs.
  const size_t bytes = (text.size() + 1) * sizeof(wchar_t);
  if (HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
    std::wmemcpy(static_cast<wchar_t*>(GlobalLock(memory)), text.c_str(), text.size() + 1);
    GlobalUnlock(memory);
    // After SetClipboardData succeeds, the clipboard owns the memory. It is freed here only when
    // that call fails.
    if (!SetClipboardData(CF_UNICODETEXT, memory)) GlobalFree(memory);
  }
  CloseClipboard();
}

void SpeedsWindow::SaveResultsCsv() {
  const std::string file = ChooseCsvFile(hwnd_, L"Save CSV", L"");
  // An empty file name ends the save without writing anything.
  if (file.empty()) return;
  std::string why;
  // The same table as Copy, but separated by commas. why receives the reason on failure and is
  // shown in the warning.
  if (!WriteFileSafely(file, analysis::SessionsTable(choice_.File(), ','), &why)) {
    Tell(
        "The results were not saved: " + why + ". Choose a folder you can write to and save again.",
        L"Save CSV");
  }
}

void SpeedsWindow::Tell(const std::string& text, const wchar_t* title) {
  // A modal warning box owned by this window, so the window cannot be used until it is closed.
  MessageBoxW(hwnd_, Utf16FromUtf8(text).c_str(), title, MB_OK | MB_ICONWARNING);
}

}  // namespace zq37
