/*
 * Runs the Sessions window, one at a time: Show creates it or brings the open one forward, and
 * Proc ties each HWND to its SessionsWindow and defers deleting it while a handler is still
 * running. Reload reads the sessions and each file's state, FillYears rebuilds the year box, and
 * Fill turns every row that passes the year filter into text cells, fills order_ with their
 * indices in display order, then refreshes headings, widths, summary and chart. The table asks for
 * each cell's text through LVN_GETDISPINFOW and is coloured in DrawCell; both map a table row
 * through order_ to shown_.rows. A note is edited in an EDIT control laid over its cell, and a
 * double click hands the session to the Speeds window.
 */
#include "win32/sessions_window.h"

#include <algorithm>
#include <cwchar>

#include "library/left_out_store.h"
#include "library/library_hooks.h"
#include "library/session_csv.h"
#include "library/utc_text.h"
#include "link/win32_text.h"
#include "win32/gdi_paint.h"
#include "win32/main_window.h"
#include "win32/speeds_window.h"

namespace zq37 {

namespace {

// Registered once, in Show, with Proc as its window procedure.
constexpr const wchar_t* kSessionsClass = L"ZQ37Sessions";
// A result the session lacks sorts below every real one.
constexpr double kMissing = -1;
// Behind a result cell that is the personal best for its kind.
constexpr COLORREF kBestBackground = RGB(255, 225, 140);
// Text of the file column for a row whose file state is not empty.
constexpr COLORREF kFileTrouble = RGB(170, 0, 0);
// The note's column is kept narrow enough for the results to be seen.
constexpr int kWidestNote = 260;

// The one open window, if any; set once creation succeeds and cleared in WM_NCDESTROY and in the
// destructor.
SessionsWindow* openWindow = nullptr;

}  // namespace

SessionsWindow::SessionsWindow(library::Database db, std::string path)
    : db_(std::move(db)), path_(std::move(path)) {}

// Both fonts come from MakeChildren and are owned here.
SessionsWindow::~SessionsWindow() {
  if (openWindow == this) openWindow = nullptr;
  for (HFONT f : {font_, boldFont_}) {
    if (f != nullptr) DeleteObject(f);
  }
}

void SessionsWindow::Show(Ui& ui, HWND owner) {
  if (openWindow != nullptr) {
    openWindow->Reload();
    ShowWindow(openWindow->hwnd_, SW_SHOWNORMAL);
    SetForegroundWindow(openWindow->hwnd_);
    return;
  }
  library::OpenedLibrary opened;
  if (!library::OpenLibraryForUser(ui, "", opened)) return;
  const HINSTANCE instance = GetModuleHandleW(nullptr);
  // Both classes are registered on the first call that gets this far; that outcome is kept for
  // every later call.
  static const bool registered = [instance] {
    WNDCLASSW wc{};
    wc.lpfnWndProc = Proc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    wc.lpszClassName = kSessionsClass;
    return RegisterClassW(&wc) != 0 && SessionChart::Register(instance);
  }();
  // The object goes in as lpCreateParams and belongs to the window from WM_NCCREATE on; it is
  // deleted here only when no window came back.
  auto* window = new SessionsWindow(std::move(opened.db), opened.path);
  HWND hwnd = nullptr;
  if (registered) {
    hwnd = CreateWindowExW(0, kSessionsClass, Utf16FromUtf8("Sessions - " + opened.path).c_str(),
                           WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, Scaled(1180),
                           Scaled(680), owner, nullptr, instance, window);
  }
  if (hwnd == nullptr) {
    delete window;
    ui.ShowMessage("The Sessions window could not be opened. Close other programs and try again.");
    return;
  }
  openWindow = window;
  ShowWindow(hwnd, SW_SHOW);
}

void SessionsWindow::ReloadOpen() {
  if (openWindow != nullptr) openWindow->Reload();
}

LRESULT CALLBACK SessionsWindow::Proc(HWND hwnd, UINT message, WPARAM w, LPARAM l) {
  // The pointer is attached at the first message that carries it, so every later message reaches
  // the object.
  if (message == WM_NCCREATE) {
    auto* window =
        static_cast<SessionsWindow*>(reinterpret_cast<CREATESTRUCTW*>(l)->lpCreateParams);
    window->hwnd_ = hwnd;
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(window));
  }
  auto* window = reinterpret_cast<SessionsWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
  // Messages before WM_NCCREATE, such as the first WM_GETMINMAXINFO, find no pointer and get the
  // default handling.
  if (window == nullptr) return DefWindowProcW(hwnd, message, w, l);
  if (message == WM_NCDESTROY) {
    // The pointer is cleared first, so any message after WM_NCDESTROY falls through to
    // DefWindowProcW.
    SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
    if (openWindow == window) openWindow = nullptr;
    // Destroyed from inside one of its own handlers (the main window closed
    // while a box or "Add folder..." waited): deleted once that returns.
    if (window->handling_ > 0) {
      window->destroyed_ = true;
    } else {
      delete window;
    }
    return DefWindowProcW(hwnd, message, w, l);
  }
  // Counts nested handlers: a message box or the folder dialog inside Handle runs its own loop,
  // which can deliver WM_NCDESTROY. E.g. handling_ is 1 during Tell, the window is destroyed
  // there, and the object is deleted only when the count drops back to 0.
  ++window->handling_;
  const LRESULT result = window->Handle(message, w, l);
  if (--window->handling_ == 0 && window->destroyed_) delete window;
  return result;
}

LRESULT SessionsWindow::Handle(UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_CREATE:
      // The children must exist before Reload fills them.
      MakeChildren();
      Reload();
      return 0;
    case WM_SIZE:
      Layout();
      return 0;
    case WM_GETMINMAXINFO: {
      auto* limits = reinterpret_cast<MINMAXINFO*>(l);
      // The smallest size, designed at 96 dpi and scaled like the window's first size.
      limits->ptMinTrackSize = {Scaled(720), Scaled(460)};
      return 0;
    }
    case WM_COMMAND:
      OnCommand(LOWORD(w), HIWORD(w));
      return 0;
    case WM_NOTIFY:
      return OnNotify(reinterpret_cast<NMHDR*>(l));
    default:
      break;
  }
  return DefWindowProcW(hwnd_, message, w, l);
}

void SessionsWindow::MakeChildren() {
  font_ = MessageFont(false);
  boldFont_ = MessageFont(true);
  controls_ = MakeSessionsControls(hwnd_, font_);
  table_ = controls_.table;
  summary_ = controls_.summary;
  yearBox_ = controls_.year;
  chartResult_ = controls_.chartResult;
  kmhBox_ = controls_.kmh;
  progress_ = controls_.progress;
  chartView_ = chart_.Create(hwnd_, GetModuleHandleW(nullptr));
  // A click on a chart point selects the first table row whose session starts at that time; a
  // point with no such row selects nothing.
  chart_.onPointClicked = [this](int64_t startMs) {
    for (size_t row = 0; row < order_.size(); ++row) {
      if (shown_.rows[order_[row]].startMs == startMs) {
        SelectRow(static_cast<int>(row));
        return;
      }
    }
  };
}

void SessionsWindow::Layout() {
  RECT area;
  GetClientRect(hwnd_, &area);
  LayOutSessionsControls(controls_, chartView_, area);
}

void SessionsWindow::OnCommand(int id, int code) {
  switch (id) {
    case kRefreshId:
      Reload();
      break;
    case kAddFolderId:
      AddFolderChosen();
      break;
    case kForgetId:
      ForgetSelected();
      break;
    case kOpenFolderId:
      OpenSelectedFolder();
      break;
    case kExportId:
      ExportCsvChosen();
      break;
    case kYearId:
      if (code == CBN_SELCHANGE) {
        const LRESULT chosen = SendMessageW(yearBox_, CB_GETCURSEL, 0, 0);
        // The item data is the year itself, 0 for All years.
        year_ = static_cast<int>(SendMessageW(yearBox_, CB_GETITEMDATA, chosen, 0));
        Fill();
      }
      break;
    case kChartResultId:
      if (code == CBN_SELCHANGE) FillChart();
      break;
    case kKmhId:
      // The unit changes cells, headings, sort keys and chart, so everything is filled again.
      kmh_ = SendMessageW(kmhBox_, BM_GETCHECK, 0, 0) == BST_CHECKED;
      Fill();
      break;
    default:
      break;
  }
}

LRESULT SessionsWindow::OnNotify(NMHDR* header) {
  // Notifications from any other control, the table's header included, are ignored.
  if (header->hwndFrom != table_) return 0;
  switch (header->code) {
    case LVN_GETDISPINFOW: {
      auto* info = reinterpret_cast<NMLVDISPINFOW*>(header);
      // iItem is a table row; order_ turns it into the index in shown_.rows whose cells hold the
      // text. The pointer handed back stays valid until Fill rebuilds cells_, and a column the row
      // lacks gets an empty string.
      const auto row = static_cast<size_t>(info->item.iItem);
      if ((info->item.mask & LVIF_TEXT) && row < order_.size()) {
        std::vector<std::wstring>& cells = cells_[order_[row]];
        const auto column = static_cast<size_t>(info->item.iSubItem);
        info->item.pszText =
            column < cells.size() ? cells[column].data() : const_cast<wchar_t*>(L"");
      }
      return 0;
    }
    case NM_CUSTOMDRAW:
      return DrawCell(reinterpret_cast<NMLVCUSTOMDRAW*>(header));
    case LVN_COLUMNCLICK: {
      const int column = reinterpret_cast<NMLISTVIEW*>(header)->iSubItem;
      // A click on the sorted column flips the direction, and another column starts ascending:
      // e.g. Start descending, then a click on Start gives ascending, then a click on km gives km
      // ascending.
      sortAscending_ = column == sortColumn_ ? !sortAscending_ : true;
      sortColumn_ = column;
      Fill();
      return 0;
    }
    case LVN_ITEMCHANGED: {
      const auto* change = reinterpret_cast<NMLISTVIEW*>(header);
      // Only a row gaining selection moves the chart's mark; a row losing it does not.
      if (change->uNewState & LVIS_SELECTED) {
        const library::SessionRow* session = Selected();
        chart_.Select(session ? std::optional<int64_t>(session->startMs) : std::nullopt);
      }
      return 0;
    }
    case NM_DBLCLK: {
      POINT at = reinterpret_cast<NMITEMACTIVATE*>(header)->ptAction;
      int row = -1;
      const int column = SubItemAt(at, row);
      if (row < 0) return 0;
      // A double click on the note edits it in place; on any other column it opens the session.
      column == kNoteColumn ? BeginNoteEdit(row) : OpenSession(row);
      return 0;
    }
    case NM_RETURN:
      if (SelectedRow() >= 0) OpenSession(SelectedRow());
      return 0;
    case LVN_KEYDOWN:
      if (reinterpret_cast<NMLVKEYDOWN*>(header)->wVKey == VK_F2 && SelectedRow() >= 0) {
        BeginNoteEdit(SelectedRow());
      }
      return 0;
    case LVN_BEGINSCROLL:
      // The edit box is a child placed at the cell's rectangle and would not scroll with it, so
      // the edit ends and is saved.
      EndNoteEdit(true);
      return 0;
    default:
      return 0;
  }
}

int SessionsWindow::SubItemAt(POINT at, int& row) const {
  LVHITTESTINFO hit{};
  hit.pt = at;
  // LVM_SUBITEMHITTEST returns the item index or -1; rows beyond order_ count as none, while the
  // column is returned either way.
  row =
      static_cast<int>(SendMessageW(table_, LVM_SUBITEMHITTEST, 0, reinterpret_cast<LPARAM>(&hit)));
  if (row < 0 || static_cast<size_t>(row) >= order_.size()) row = -1;
  return hit.iSubItem;
}

void SessionsWindow::Reload() {
  // An open edit is saved before shown_ is replaced, since editing_ is an index into it.
  EndNoteEdit(true);
  // The selection is remembered by session id, which survives re-reading and re-sorting, and is
  // restored on whichever row now holds it.
  const std::optional<int64_t> selected =
      Selected() != nullptr ? std::optional<int64_t>(Selected()->id) : std::nullopt;
  shown_ = library::ReadSessions(db_);
  // The error is shown and the rows that were read are still used.
  if (!shown_.error.empty()) Tell(shown_.error);
  fileStates_.clear();
  // File states are worked out once per read, parallel to shown_.rows, and reused by every Fill.
  for (const library::SessionRow& s : shown_.rows) fileStates_.push_back(library::FileState(s));
  FillYears();
  Fill();
  for (size_t row = 0; selected && row < order_.size(); ++row) {
    if (shown_.rows[order_[row]].id == *selected) SelectRow(static_cast<int>(row));
  }
}

bool SessionsWindow::Shows(const library::SessionRow& s) const {
  return year_ == 0 || library::YearOf(s.startMs) == year_;
}

void SessionsWindow::Fill() {
  EndNoteEdit(true);
  // cells_ has an entry for every row, but only rows the year filter shows get cells; the others
  // stay empty and never appear in order_.
  cells_.assign(shown_.rows.size(), {});
  order_.clear();
  for (size_t i = 0; i < shown_.rows.size(); ++i) {
    const library::SessionRow& s = shown_.rows[i];
    if (!Shows(s)) continue;
    order_.push_back(i);
    std::vector<std::wstring>& cells = cells_[i];
    // Cells follow the heading order below: start, duration, km, note, one per result kind (empty
    // when the session lacks it), then file. The km cell is the distance over 1000 to two places,
    // e.g. 12340 gives 12.34.
    cells.push_back(Utf16FromUtf8(library::FormatUtcSeconds(s.startMs)));
    cells.push_back(Utf16FromUtf8(library::FormatDuration(s.endMs - s.startMs)));
    cells.push_back(Utf16FromUtf8(Fixed(s.distance / 1000.0, 2)));
    cells.push_back(Utf16FromUtf8(library::PrintableText(s.note)));
    for (const library::ResultKind& kind : library::BestKinds()) {
      const auto found = s.results.find(kind.kind);
      cells.push_back(found == s.results.end()
                          ? std::wstring()
                          : Utf16FromUtf8(library::ShownText(kind.kind, found->second, kmh_)));
    }
    cells.push_back(Utf16FromUtf8(library::FileCell(s, fileStates_[i])));
  }
  // Sorting reads the cells, so it follows them; the headings then carry the arrow of the new
  // sort.
  SortRows();
  std::vector<std::string> headings = {"Start (UTC)", "Duration", "km", "Note"};
  for (const library::ResultKind& kind : library::BestKinds()) {
    headings.push_back(library::ResultHeading(kind, kmh_));
  }
  headings.push_back("File");
  SetTableHeadings(table_, headings, sortColumn_, sortAscending_);
  // LVSICF_NOSCROLL keeps the table's scroll position while the count changes.
  SendMessageW(table_, LVM_SETITEMCOUNT, order_.size(), LVSICF_NOSCROLL);
  FitColumns();
  InvalidateRect(table_, nullptr, TRUE);
  SetWindowTextW(
      summary_,
      Utf16FromUtf8(library::SessionsSummaryLine(shown_.rows.size(), order_.size())).c_str());
  FillChart();
}

void SessionsWindow::SortRows() {
  // The numeric key of a row for the sort column; a column that is neither numeric nor a result
  // gives 0 and is sorted by text instead.
  const auto key = [this](size_t i) {
    const library::SessionRow& s = shown_.rows[i];
    switch (sortColumn_) {
      case kStartColumn:
        return static_cast<double>(s.startMs);
      case kDurationColumn:
        return static_cast<double>(s.endMs - s.startMs);
      case kDistanceColumn:
        return s.distance;
      default:
        break;
    }
    const size_t result = static_cast<size_t>(sortColumn_ - kFirstResultColumn);
    if (sortColumn_ < kFirstResultColumn || result >= library::BestKinds().size()) return 0.0;
    const std::string kind = library::BestKinds()[result].kind;
    const auto found = s.results.find(kind);
    return found == s.results.end() ? kMissing : library::ShownValue(kind, found->second, kmh_);
  };
  // The note and every column after the results, the file, are compared as text; e.g. with four
  // result kinds the file is column 8.
  const bool byText =
      sortColumn_ == kNoteColumn ||
      sortColumn_ >= kFirstResultColumn + static_cast<int>(library::BestKinds().size());
  // stable_sort keeps ties in order_'s previous order, which Fill builds in shown_.rows order.
  // Descending swaps the operands rather than negating, so the comparison stays a strict ordering.
  std::stable_sort(order_.begin(), order_.end(), [&](size_t a, size_t b) {
    if (byText) {
      const int order =
          CompareStringW(LOCALE_USER_DEFAULT, NORM_IGNORECASE, cells_[a][sortColumn_].c_str(), -1,
                         cells_[b][sortColumn_].c_str(), -1);
      return sortAscending_ ? order == CSTR_LESS_THAN : order == CSTR_GREATER_THAN;
    }
    return sortAscending_ ? key(a) < key(b) : key(b) < key(a);
  });
}

void SessionsWindow::FitColumns() {
  // Starts from the headings' widths and widens each column to its longest shown cell; results and
  // file are measured in the bold font, which best cells may use.
  std::vector<int> widths = HeadingWidths(table_);
  HDC dc = GetDC(table_);
  for (size_t i : order_) {
    for (size_t c = 0; c < cells_[i].size() && c < widths.size(); ++c) {
      HGDIOBJ old = SelectObject(dc, c >= kFirstResultColumn ? boldFont_ : font_);
      SIZE size{};
      GetTextExtentPoint32W(dc, cells_[i][c].c_str(), static_cast<int>(cells_[i][c].size()), &size);
      SelectObject(dc, old);
      widths[c] = std::max<int>(widths[c], size.cx);
    }
  }
  ReleaseDC(table_, dc);
  for (size_t c = 0; c < widths.size(); ++c) {
    // 16 pixels at 96 dpi of padding per column; the note is then capped at kWidestNote.
    int width = widths[c] + Scaled(16);
    if (c == kNoteColumn) width = std::min(width, Scaled(kWidestNote));
    SendMessageW(table_, LVM_SETCOLUMNWIDTH, c, width);
  }
}

void SessionsWindow::FillChart() {
  // With nothing chosen the box reports -1, read as the first result kind; the box's index is
  // taken as an index into BestKinds.
  const LRESULT chosen = std::max<LRESULT>(0, SendMessageW(chartResult_, CB_GETCURSEL, 0, 0));
  const library::ResultKind& kind = library::BestKinds().at(static_cast<size_t>(chosen));
  std::vector<SessionChart::Point> points;
  for (const library::SessionRow& s : shown_.rows) {
    const auto found = s.results.find(kind.kind);
    // Only sessions that have this result and pass the year filter become points, each flagged
    // when it is the best.
    if (found == s.results.end() || !Shows(s)) continue;
    points.push_back({s.startMs, library::ShownValue(kind.kind, found->second, kmh_),
                      shown_.IsBest(kind.kind, s.id)});
  }
  // Distance kinds are in km; the others follow the speed unit.
  const char* unit = library::IsDistanceKind(kind.kind) ? "km" : kmh_ ? "km/h" : "knots";
  chart_.Show(std::move(points), kind.label, unit);
  // Show replaces the points, so the selected session is marked again.
  const library::SessionRow* session = Selected();
  chart_.Select(session ? std::optional<int64_t>(session->startMs) : std::nullopt);
}

LRESULT SessionsWindow::DrawCell(NMLVCUSTOMDRAW* draw) {
  switch (draw->nmcd.dwDrawStage) {
    // The list asks for item and then subitem notifications, so each cell arrives here with its
    // own colours and font.
    case CDDS_PREPAINT:
      return CDRF_NOTIFYITEMDRAW;
    case CDDS_ITEMPREPAINT:
      return CDRF_NOTIFYSUBITEMDRAW;
    case CDDS_ITEMPREPAINT | CDDS_SUBITEM:
      break;
    default:
      return CDRF_DODEFAULT;
  }
  // Colours are reset for every cell, or one cell's choice would carry over to the next.
  draw->clrText = GetSysColor(COLOR_WINDOWTEXT);
  draw->clrTextBk = GetSysColor(COLOR_WINDOW);
  HFONT font = font_;
  const auto row = static_cast<size_t>(draw->nmcd.dwItemSpec);
  const int column = draw->iSubItem;
  if (row < order_.size()) {
    const size_t i = order_[row];
    const library::SessionRow& s = shown_.rows[i];
    const size_t result = static_cast<size_t>(column - kFirstResultColumn);
    // A best result gets the marked background and the bold font; a cell past the note that is not
    // a result, the file cell, turns red when the file has trouble.
    if (column >= kFirstResultColumn && result < library::BestKinds().size()) {
      const std::string kind = library::BestKinds()[result].kind;
      if (s.results.count(kind) != 0 && shown_.IsBest(kind, s.id)) {
        draw->clrTextBk = kBestBackground;
        font = boldFont_;
      }
    } else if (column > kNoteColumn && !fileStates_[i].empty()) {
      draw->clrText = kFileTrouble;
    }
  }
  SelectObject(draw->nmcd.hdc, font);
  // CDRF_NEWFONT makes the list draw with the font selected into its DC.
  return CDRF_NEWFONT;
}

library::SessionRow* SessionsWindow::RowSession(int row) {
  // The pointer into shown_.rows holds until the next Reload replaces the rows.
  if (row < 0 || static_cast<size_t>(row) >= order_.size()) return nullptr;
  return &shown_.rows[order_[static_cast<size_t>(row)]];
}

int SessionsWindow::SelectedRow() const {
  // Searching from -1 finds the first selected row, or -1 when none is.
  return static_cast<int>(SendMessageW(table_, LVM_GETNEXTITEM, -1, LVNI_SELECTED));
}

library::SessionRow* SessionsWindow::Selected() { return RowSession(SelectedRow()); }

void SessionsWindow::SelectRow(int row) {
  LVITEMW item{};
  item.stateMask = LVIS_SELECTED | LVIS_FOCUSED;
  item.state = LVIS_SELECTED | LVIS_FOCUSED;
  SendMessageW(table_, LVM_SETITEMSTATE, row, reinterpret_cast<LPARAM>(&item));
  SendMessageW(table_, LVM_ENSUREVISIBLE, row, FALSE);
}

void SessionsWindow::OpenSession(int row) {
  EndNoteEdit(true);
  const library::SessionRow* chosen = RowSession(row);
  if (chosen == nullptr) return;
  // A copy, because AddAgain and Reload below replace shown_ and would leave the pointer dangling.
  const library::SessionRow session = *chosen;
  library::SessionOpening opening = library::OpenSession(session);
  // Three outcomes: the file cannot be read, or it changed and the session is offered to be added
  // again, or it opens.
  if (!opening.unreadable.empty()) {
    Tell(opening.unreadable);
    return;
  }
  if (!opening.analysis) {
    if (!Ask(opening.changedQuestion)) return;
    const std::string failed = library::AddAgain(db_, session);
    if (!failed.empty()) Tell(failed);
    Reload();
    return;
  }
  // The session alone, with the stretches left out of it before; what is
  // left out or put back there is kept with the session.
  std::vector<analysis::LeftOut> leftOut;
  if (!library::ReadLeftOut(db_, session.id, leftOut)) {
    Tell("The library cannot be read (" + db_.Error() + ").");
    return;
  }
  const int64_t id = session.id;
  // Keeping stretches stores them under the session id with the record bytes this callback owns,
  // and reloads the table only when storing succeeded; the text returned is the failure, empty on
  // success.
  auto keep = [this, id, bytes = std::move(opening.recordBytes)](
                  const std::vector<analysis::LeftOut>& stretches) {
    std::string why = library::KeepLeftOut(db_, id, stretches, bytes);
    if (why.empty()) Reload();
    return why;
  };
  if (!SpeedsWindow::Open(std::move(opening.records), library::SessionTitle(session), hwnd_,
                          std::move(leftOut), std::move(keep))) {
    Tell("The Speeds window could not be opened. Close other programs and try again.");
  }
}

void SessionsWindow::BeginNoteEdit(int row) {
  EndNoteEdit(true);
  if (RowSession(row) == nullptr) return;
  // The row is scrolled into view first, so the measured rectangle is on screen.
  SendMessageW(table_, LVM_ENSUREVISIBLE, row, FALSE);
  RECT cell{};
  // LVM_GETSUBITEMRECT takes the column in top and the part wanted in left, and returns the
  // rectangle in the table's client coordinates, which suit the edit as the table's child.
  cell.top = kNoteColumn;
  cell.left = LVIR_LABEL;
  SendMessageW(table_, LVM_GETSUBITEMRECT, row, reinterpret_cast<LPARAM>(&cell));
  const size_t index = order_[static_cast<size_t>(row)];
  // The edit remembers the index in shown_.rows, not the table row.
  editing_ = index;
  // At least 160 pixels at 96 dpi wide, since the note column may be capped narrow.
  noteEdit_ =
      CreateWindowExW(0, L"EDIT", Utf16FromUtf8(shown_.rows[index].note).c_str(),
                      WS_CHILD | WS_VISIBLE | WS_BORDER | ES_AUTOHSCROLL, cell.left, cell.top,
                      std::max<LONG>(cell.right - cell.left, Scaled(160)), cell.bottom - cell.top,
                      table_, nullptr, GetModuleHandleW(nullptr), nullptr);
  SendMessageW(noteEdit_, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
  // The subclass carries this window, so the edit's Enter, Esc and focus loss reach EndNoteEdit.
  SetWindowSubclass(noteEdit_, NoteEditProc, 0, reinterpret_cast<DWORD_PTR>(this));
  // All text is selected, so typing replaces the note.
  SendMessageW(noteEdit_, EM_SETSEL, 0, -1);
  SetFocus(noteEdit_);
}

void SessionsWindow::EndNoteEdit(bool save) {
  if (!editing_ || noteEdit_ == nullptr) return;
  const size_t index = *editing_;
  // State is cleared before DestroyWindow: destroying the focused edit sends it WM_KILLFOCUS,
  // whose call back into here then returns at the guard.
  editing_.reset();
  const std::string text = WindowText(noteEdit_);
  HWND edit = noteEdit_;
  noteEdit_ = nullptr;
  DestroyWindow(edit);
  // Esc, or an index no longer among the rows, drops the text.
  if (!save || index >= shown_.rows.size()) return;
  library::SessionRow& session = shown_.rows[index];
  const std::string failed = library::SaveNote(db_, session, text);
  if (!failed.empty()) Tell(failed);
  // The cell is rebuilt from the session's note as SaveNote left it, then widths and painting
  // follow.
  cells_[index][kNoteColumn] = Utf16FromUtf8(library::PrintableText(session.note));
  FitColumns();
  InvalidateRect(table_, nullptr, TRUE);
}

LRESULT CALLBACK SessionsWindow::NoteEditProc(HWND edit, UINT message, WPARAM w, LPARAM l, UINT_PTR,
                                              DWORD_PTR data) {
  auto* window = reinterpret_cast<SessionsWindow*>(data);
  switch (message) {
    case WM_GETDLGCODE:
      // The edit claims all keys, so Enter and Esc reach it instead of any dialog handling.
      return DLGC_WANTALLKEYS;
    case WM_KEYDOWN:
      if (w == VK_RETURN || w == VK_ESCAPE) {
        // Enter saves, Esc discards; focus goes back to the table.
        window->EndNoteEdit(w == VK_RETURN);
        SetFocus(window->table_);
        return 0;
      }
      break;
    case WM_CHAR:
      // Enter and Esc end the edit above; their characters would beep.
      if (w == L'\r' || w == 27) return 0;
      break;
    case WM_KILLFOCUS:
      window->EndNoteEdit(true);
      return 0;
    case WM_NCDESTROY:
      // The subclass is removed as the edit is destroyed.
      RemoveWindowSubclass(edit, NoteEditProc, 0);
      break;
    default:
      break;
  }
  return DefSubclassProc(edit, message, w, l);
}

// "Sessions": the library's sessions in a window of their own; a second
// click brings the open one forward with what was added since.
void MainWindow::Button_SessionsClick() { SessionsWindow::Show(*this, hwnd_); }

}  // namespace zq37
