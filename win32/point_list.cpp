#include "win32/point_list.h"

#include <algorithm>
#include <string>
#include <vector>

namespace zq37 {

PointList::PointList(HWND list, PointTable& table, int dpi)
    : list_(list), table_(table), dpi_(dpi) {
  SendMessageW(list_, LVM_SETEXTENDEDLISTVIEWSTYLE, LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES,
               LVS_EX_FULLROWSELECT | LVS_EX_GRIDLINES);
  table_.SetListener(this);
}

PointList::~PointList() { table_.SetListener(nullptr); }

void PointList::ShowColumns() {
  while (columnsShown_ > 0) {
    SendMessageW(list_, LVM_DELETECOLUMN, static_cast<WPARAM>(--columnsShown_), 0);
  }
  for (int c = 0; c < table_.ColumnCount(); ++c) {
    const FixedText heading = table_.CellText(0, c);
    std::wstring text(heading.View().begin(), heading.View().end());  // headings are ASCII
    LVCOLUMNW column{};
    column.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_SUBITEM;
    column.pszText = text.data();
    column.cx = MulDiv(table_.ColumnWidth(c), dpi_, 96);
    column.iSubItem = c;
    SendMessageW(list_, LVM_INSERTCOLUMNW, static_cast<WPARAM>(c),
                 reinterpret_cast<LPARAM>(&column));
    ++columnsShown_;
  }
}

void PointList::FitColumns() {
  // The designed widths, widened where this system's font needs more room
  // for the heading or the texts of the first rows and the last, so that no
  // value is cut. The sentence column (the last) keeps its set width.
  constexpr int kCellPadding = 14;
  constexpr uint32_t kMeasuredRows = 64;
  const uint32_t filled = std::min(table_.PointRowCounter(), table_.RowCount() - 1);
  std::vector<uint32_t> rows;  // the heading, the first points and the last
  for (uint32_t row = 0; row <= std::min(filled, kMeasuredRows); ++row) rows.push_back(row);
  if (filled > kMeasuredRows) rows.push_back(filled);
  for (int c = 0; c + 1 < columnsShown_; ++c) {
    int width = MulDiv(table_.ColumnWidth(c), dpi_, 96);
    for (uint32_t row : rows) {
      const FixedText cell = table_.CellText(row, c);
      const std::wstring text(cell.View().begin(), cell.View().end());
      const auto textWidth = static_cast<int>(
          SendMessageW(list_, LVM_GETSTRINGWIDTHW, 0, reinterpret_cast<LPARAM>(text.c_str())));
      width = std::max(width, textWidth + kCellPadding);
    }
    SendMessageW(list_, LVM_SETCOLUMNWIDTH, static_cast<WPARAM>(c), width);
  }
}

void PointList::PointTableReset(uint32_t rowCount) {
  shown_ = true;
  ShowColumns();
  const uint32_t rows = rowCount == 0 ? 0 : rowCount - 1;
  SendMessageW(list_, LVM_SETITEMCOUNT, rows, 0);
  InvalidateRect(list_, nullptr, TRUE);
}

void PointList::PointRowsWritten(uint32_t firstRow, uint32_t lastRow) {
  if (!shown_ || firstRow == 0) return;
  // The columns fit the first points once they are there.
  if (firstRow == 1) FitColumns();
  // Only rows in sight are painted again: a block of 256 records costs what
  // the visible rows cost.
  const int top = static_cast<int>(SendMessageW(list_, LVM_GETTOPINDEX, 0, 0));
  const int perPage = static_cast<int>(SendMessageW(list_, LVM_GETCOUNTPERPAGE, 0, 0));
  const int first = std::max(static_cast<int>(firstRow - 1), top);
  const int last = std::min(static_cast<int>(lastRow - 1), top + perPage);
  if (first <= last) SendMessageW(list_, LVM_REDRAWITEMS, first, last);
}

void PointList::FillCell(NMLVDISPINFOW& info) {
  if ((info.item.mask & LVIF_TEXT) == 0 || info.item.pszText == nullptr ||
      info.item.cchTextMax <= 0) {
    return;
  }
  const FixedText cell = table_.CellText(TableRow(info.item.iItem), info.item.iSubItem);
  const std::string_view text = cell.View();
  // Cells are ASCII (numbers, times, NMEA sentences).
  const size_t n = std::min(text.size(), static_cast<size_t>(info.item.cchTextMax - 1));
  for (size_t i = 0; i < n; ++i) {
    info.item.pszText[i] = static_cast<unsigned char>(text[i]);
  }
  info.item.pszText[n] = L'\0';
}

}  // namespace zq37
