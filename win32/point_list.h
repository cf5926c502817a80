// The "Browse" page's point table as a virtual list view (LVS_OWNERDATA):
// the list holds no texts, it asks for each cell it paints and the program's
// PointTable formats it then, so a log of 262,144 records shows at once. Row
// 0 of the table (the headings) is the list's header; the list's row i is
// the table's row i + 1. The list follows a download block by block.
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// After windows.h, whose types it uses.
#include <commctrl.h>

#include <cstdint>

#include "logdata/point_table.h"

namespace zq37 {

class PointList final : private PointTableListener {
 public:
  // list: a list view in report style with LVS_OWNERDATA. scale: pixels per
  // pixel of the table's designed column widths.
  PointList(HWND list, PointTable& table, int dpi);
  ~PointList() override;
  PointList(const PointList&) = delete;
  PointList& operator=(const PointList&) = delete;

  // LVN_GETDISPINFOW: the text of the cell the list asks for.
  void FillCell(NMLVDISPINFOW& info);
  // The table row of a list row.
  static uint32_t TableRow(int listRow) { return static_cast<uint32_t>(listRow) + 1; }

 private:
  void PointTableReset(uint32_t rowCount) override;
  void PointRowsWritten(uint32_t firstRow, uint32_t lastRow) override;
  void ShowColumns();
  void FitColumns();

  HWND list_;
  PointTable& table_;
  int dpi_;
  int columnsShown_ = 0;
  // The window starts with an empty grid; the table's shape shows from the
  // first reset on.
  bool shown_ = false;
};

}  // namespace zq37
