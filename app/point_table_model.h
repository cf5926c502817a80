// The point table as the "Browse" page shows it: a view on the program's
// PointTable, which keeps the records and formats a cell only when it is
// painted. Row 0 of the table (the headings) is the view's header; the
// view's row i is the table's row i + 1.
#pragma once

#include <QAbstractTableModel>

#include "logdata/point_table.h"

namespace zq37 {

class PointTableModel final : public QAbstractTableModel, private PointTableListener {
 public:
  explicit PointTableModel(PointTable& table, QObject* parent = nullptr);
  ~PointTableModel() override;

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

  // The table row of a view row, and back.
  static uint32_t TableRow(int viewRow) { return static_cast<uint32_t>(viewRow) + 1; }

 private:
  void PointTableReset(uint32_t rowCount) override;
  void PointRowsWritten(uint32_t firstRow, uint32_t lastRow) override;

  PointTable& table_;
  // The window starts with an empty grid; the table's shape shows from the
  // first reset on.
  bool shown_ = false;
};

}  // namespace zq37
