/*
 * Builds and positions the sessions window's controls, plus helpers for DPI scaling, fonts and
 * window text. MakeSessionsControls creates every control once. A first row holds the buttons with
 * a Year combo at the right. A second row holds a summary line, a hidden progress bar over the
 * same place, a Chart combo and a km/h box. Below them sit a virtual list and the chart.
 * LayOutSessionsControls recomputes every rectangle from the client area, using DPI-scaled sizes
 * and caption widths measured in each control's font. SetTableHeadings and HeadingWidths maintain
 * the list's columns and sort arrows.
 */
#include "win32/sessions_controls.h"

// After windows.h, whose types it uses.
#include <commctrl.h>

#include <algorithm>
#include <cwchar>

#include "library/library_queries.h"
#include "link/win32_text.h"
#include "win32/window_parts.h"

namespace zq37 {

namespace {

constexpr int kGap = 8;
constexpr int kRowHeight = 28;
// The chart needs room for its axes' labels; the table scrolls.
constexpr int kLeastChartHeight = 220;
constexpr int kLeastTableHeight = 120;

// The width a control's caption needs in its font.
int CaptionWidth(HWND control) {
  // The measurement uses the control's own font selected into its DC, and the previous object is
  // put back before the DC is released.
  const std::wstring text = Utf16FromUtf8(WindowText(control));
  HDC dc = GetDC(control);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
  SelectObject(dc, old);
  ReleaseDC(control, dc);
  return size.cx;
}

void Place(HWND control, int x, int y, int width, int height) {
  MoveWindow(control, x, y, width, height, TRUE);
}

}  // namespace

// Reads the screen's DPI on each call. At 120 dpi, Scaled(8) = 8 × 120 / 96 = 10.
int Scaled(int pixels) {
  HDC screen = GetDC(nullptr);
  const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
  ReleaseDC(nullptr, screen);
  return MulDiv(pixels, dpi, 96);
}

HFONT MessageFont(bool bold) {
  NONCLIENTMETRICSW metrics{};
  metrics.cbSize = sizeof(metrics);
  SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof(metrics), &metrics, 0);
  if (bold) metrics.lfMessageFont.lfWeight = FW_BOLD;
  // The font is the system's message font, with only the weight changed when bold is set; the
  // result is a new GDI font object.
  return CreateFontIndirectW(&metrics.lfMessageFont);
}

std::string WindowText(HWND window) {
  // One extra character leaves room for the terminator. Resizing to the count actually copied
  // leaves no trailing nulls.
  std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
  text.resize(
      static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
  return Utf8FromUtf16(text);
}

SessionsControls MakeSessionsControls(HWND parent, HFONT font) {
  SessionsControls c;
  const struct {
    const char* caption;
    int id;
  } buttons[] = {{"Refresh", kRefreshId},
                 {"Add folder...", kAddFolderId},
                 {"Forget session", kForgetId},
                 {"Open folder", kOpenFolderId},
                 {"Export CSV...", kExportId}};
  // The buttons are laid out left to right in this order.
  for (const auto& b : buttons) {
    c.buttons.push_back(
        Child(parent, L"BUTTON", b.caption, BS_PUSHBUTTON | WS_TABSTOP, b.id, font));
  }
  // labels[0] must stay Year and labels[1] Chart, because the layout finds them by index.
  c.labels.push_back(Child(parent, L"STATIC", "Year:", SS_RIGHT | SS_CENTERIMAGE, 0, font));
  c.year =
      Child(parent, L"COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, kYearId, font);
  c.summary = Child(parent, L"STATIC", "", SS_LEFT | SS_CENTERIMAGE | SS_ENDELLIPSIS, 0, font);
  c.progress = Child(parent, PROGRESS_CLASSW, "", 0, 0, font);
  // The progress bar starts hidden; it shares the summary's row.
  ShowWindow(c.progress, SW_HIDE);
  c.labels.push_back(Child(parent, L"STATIC", "Chart:", SS_RIGHT | SS_CENTERIMAGE, 0, font));
  c.chartResult = Child(parent, L"COMBOBOX", "", CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP,
                        kChartResultId, font);
  // The Chart combo lists the labels of BestKinds in order, and the first one starts selected.
  for (const library::ResultKind& kind : library::BestKinds()) {
    SendMessageW(c.chartResult, CB_ADDSTRING, 0,
                 reinterpret_cast<LPARAM>(Utf16FromUtf8(kind.label).c_str()));
  }
  SendMessageW(c.chartResult, CB_SETCURSEL, 0, 0);
  c.kmh = Child(parent, L"BUTTON", "km/h", BS_AUTOCHECKBOX | WS_TABSTOP, kKmhId, font);
  // An owner-data list stores no texts, so its owner must supply each cell when asked; double
  // buffering avoids flicker while it repaints.
  c.table =
      CreateWindowExW(WS_EX_CLIENTEDGE, WC_LISTVIEWW, L"",
                      WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_REPORT | LVS_OWNERDATA |
                          LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                      0, 0, 10, 10, parent, reinterpret_cast<HMENU>(static_cast<INT_PTR>(kTableId)),
                      nullptr, nullptr);
  SendMessageW(c.table, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  const DWORD extended = LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES | LVS_EX_DOUBLEBUFFER;
  SendMessageW(c.table, LVM_SETEXTENDEDLISTVIEWSTYLE, extended, extended);
  return c;
}

void LayOutSessionsControls(const SessionsControls& c, HWND chart, const RECT& area) {
  const int gap = Scaled(kGap), row = Scaled(kRowHeight), pad = Scaled(24);
  int x = gap;
  for (HWND button : c.buttons) {
    // Each button is at least 84 scaled pixels wide, or its caption plus 24. At 96 dpi, a 60 px
    // caption gets 84 and an 80 px caption gets 104.
    const int width = std::max(Scaled(84), CaptionWidth(button) + pad);
    Place(button, x, gap, width, row);
    x += width + gap / 2;
  }
  const int yearWidth = Scaled(110);
  // For a drop-down list, the height given here is the height of the opened list.
  Place(c.year, area.right - gap - yearWidth, gap, yearWidth, Scaled(300));
  const int yearLabel = CaptionWidth(c.labels[0]) + gap;
  Place(c.labels[0], area.right - 2 * gap - yearWidth - yearLabel, gap, yearLabel, row);

  const int second = gap + row + gap / 2;
  const int kmhWidth = CaptionWidth(c.kmh) + Scaled(28);
  const int chartWidth = Scaled(170);
  const int chartLabel = CaptionWidth(c.labels[1]) + gap;
  // The second row fills from the right edge: the check box, the chart combo, then its label. The
  // summary and progress bar take whatever is left of that.
  int right = area.right - gap - kmhWidth;
  Place(c.kmh, right, second, kmhWidth, row);
  right -= gap + chartWidth;
  Place(c.chartResult, right, second + Scaled(2), chartWidth, Scaled(300));
  right -= chartLabel;
  Place(c.labels[1], right, second, chartLabel, row);
  Place(c.summary, gap, second, std::max(0, right - 2 * gap), row);
  // The progress bar sits 6 px lower and is 12 px shorter than the row, so it is thinner than the
  // summary it covers.
  Place(c.progress, gap, second + Scaled(6), std::max(0, right - 2 * gap), row - Scaled(12));

  const int top = second + row + gap / 2;
  const int height = std::max(0, static_cast<int>(area.bottom) - top - gap);
  // The chart gets 45% of the remaining height, and the table keeps at least its least height. At
  // 96 dpi, a height of 800 gives a chart of 360 and a table of 432. A height of 300 gives a table
  // of 120 and only 172 for the chart.
  const int chartHeight = std::max(Scaled(kLeastChartHeight), height * 45 / 100);
  const int tableHeight = std::max(Scaled(kLeastTableHeight), height - chartHeight - gap);
  const int width = std::max(0, static_cast<int>(area.right) - 2 * gap);
  Place(c.table, gap, top, width, tableHeight);
  Place(chart, gap, top + tableHeight + gap, width, std::max(0, height - tableHeight - gap));
}

void SetTableHeadings(HWND table, const std::vector<std::string>& headings, int sortColumn,
                      bool ascending) {
  HWND header = reinterpret_cast<HWND>(SendMessageW(table, LVM_GETHEADER, 0, 0));
  int count = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
  // Columns beyond the new headings are removed from the end.
  while (count > static_cast<int>(headings.size()))
    SendMessageW(table, LVM_DELETECOLUMN, --count, 0);
  for (size_t c = 0; c < headings.size(); ++c) {
    std::wstring text = Utf16FromUtf8(headings[c]);
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_FMT | LVCF_WIDTH;
    // Numbers to the right, text (start, note, file) to the left.
    const bool text_column = c == 0 || c == 3 || c + 1 == headings.size();
    column.fmt = text_column ? LVCFMT_LEFT : LVCFMT_RIGHT;
    column.cx = Scaled(80);
    column.pszText = text.data();
    if (static_cast<int>(c) < count) {
      // Existing columns keep their current width; only new columns start at 80 scaled pixels.
      column.mask &= ~LVCF_WIDTH;
      SendMessageW(table, LVM_SETCOLUMNW, c, reinterpret_cast<LPARAM>(&column));
    } else {
      SendMessageW(table, LVM_INSERTCOLUMNW, c, reinterpret_cast<LPARAM>(&column));
    }
    HDITEMW item{};
    item.mask = HDI_FORMAT;
    SendMessageW(header, HDM_GETITEMW, c, reinterpret_cast<LPARAM>(&item));
    // Both sort flags are cleared first, so only sortColumn shows an arrow; a sortColumn matching
    // no column shows none.
    item.fmt &= ~(HDF_SORTUP | HDF_SORTDOWN);
    if (static_cast<int>(c) == sortColumn) item.fmt |= ascending ? HDF_SORTUP : HDF_SORTDOWN;
    SendMessageW(header, HDM_SETITEMW, c, reinterpret_cast<LPARAM>(&item));
  }
}

std::vector<int> HeadingWidths(HWND table) {
  HWND header = reinterpret_cast<HWND>(SendMessageW(table, LVM_GETHEADER, 0, 0));
  const int count = static_cast<int>(SendMessageW(header, HDM_GETITEMCOUNT, 0, 0));
  std::vector<int> widths;
  HDC dc = GetDC(header);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(table, WM_GETFONT, 0, 0)));
  for (int c = 0; c < count; ++c) {
    // Heading texts longer than 127 characters are measured truncated.
    wchar_t text[128] = L"";
    HDITEMW item{};
    item.mask = HDI_TEXT;
    item.pszText = text;
    item.cchTextMax = 128;
    SendMessageW(header, HDM_GETITEMW, c, reinterpret_cast<LPARAM>(&item));
    SIZE size{};
    GetTextExtentPoint32W(dc, text, static_cast<int>(wcslen(text)), &size);
    // Each width is the heading text's width in the list's font, plus 14 scaled pixels.
    widths.push_back(size.cx + Scaled(14));  // the sort arrow
  }
  SelectObject(dc, old);
  ReleaseDC(header, dc);
  return widths;
}

}  // namespace zq37
