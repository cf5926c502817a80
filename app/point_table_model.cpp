/*
 * Adapts the PointTable to Qt's table model: the constructor makes this model the table's listener
 * and the destructor takes it off again, so table resets and row writes reach the view as model
 * resets and dataChanged signals. Counts stay zero until the first reset, and the table's row 0
 * feeds the horizontal header.
 */
#include "app/point_table_model.h"

namespace zq37 {

namespace {
QString ToQString(const FixedText& text) {
  const std::string_view v = text.View();
  return QString::fromLatin1(v.data(), static_cast<qsizetype>(v.size()));
}
}  // namespace

PointTableModel::PointTableModel(PointTable& table, QObject* parent)
    : QAbstractTableModel(parent), table_(table) {
  table_.SetListener(this);
}

PointTableModel::~PointTableModel() { table_.SetListener(nullptr); }

int PointTableModel::rowCount(const QModelIndex& parent) const {
  // An empty table gives zero rows instead of an unsigned wrap below zero; 5 table rows, one of
  // them headings, give 4 view rows.
  if (parent.isValid() || !shown_ || table_.RowCount() == 0) return 0;
  return static_cast<int>(table_.RowCount() - 1);
}

int PointTableModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() || !shown_ ? 0 : table_.ColumnCount();
}

QVariant PointTableModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole || !index.isValid()) return {};
  return ToQString(table_.CellText(TableRow(index.row()), index.column()));
}

QVariant PointTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole || orientation != Qt::Horizontal) return {};
  return ToQString(table_.CellText(0, section));
}

void PointTableModel::PointTableReset(uint32_t) {
  // The table has already changed: tell the view to start over.
  beginResetModel();
  shown_ = true;
  endResetModel();
}

void PointTableModel::PointRowsWritten(uint32_t firstRow, uint32_t lastRow) {
  // A write that includes the heading row sends no signal; table rows 3 to 5 become view rows 2 to
  // 4.
  if (!shown_ || firstRow == 0) return;
  emit dataChanged(index(static_cast<int>(firstRow - 1), 0),
                   index(static_cast<int>(lastRow - 1), table_.ColumnCount() - 1),
                   {Qt::DisplayRole});
}

}  // namespace zq37
