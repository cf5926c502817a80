// The point table: one row per log record, as the "Browse" page shows it and
// as the table's CSV copy writes it.
//
// The table keeps the records' bytes, not their texts: a cell is formatted
// when someone asks for it, so a table of 262,144 records costs its 8 MiB
// and no more, and filling it is a copy. Row 0 holds the headings; record
// number r (counted from 1 since the last reset) is row r.
//
// Before the first reset the table has its designed shape: 14 columns and
// 200,000 empty rows. Every reset gives it 15 columns and n + 1 rows.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "logdata/byte_buffer.h"
#include "logdata/fixed_text.h"

namespace zq37 {

inline constexpr int kPointTableColumns = 15;

// Told about every change, so a view can follow while a download adds
// records block by block.
class PointTableListener {
 public:
  virtual ~PointTableListener() = default;
  // The table now has rowCount rows (headings included) and no data rows.
  virtual void PointTableReset(uint32_t rowCount) = 0;
  // Rows firstRow to lastRow (inclusive) now hold records.
  virtual void PointRowsWritten(uint32_t firstRow, uint32_t lastRow) = 0;
};

class PointTable {
 public:
  // Prepares the table for n records: n + 1 rows, 15 columns, the heading
  // row, the narrow columns 11-13 and the wide sentence column; clears
  // pointRowCounter and recordByteSum.
  void Reset(uint32_t recordCount);
  // Adds every byte of the records to recordByteSum and writes one row per
  // record. Returns pointRowCounter. Records beyond the n of the last reset
  // are kept but lie outside the rows.
  uint32_t AddRecords(const uint8_t* records, uint32_t count);
  // AddRecords for a whole file right after a Reset, taking the file's bytes
  // instead of copying them (a copy of 8 MiB costs more than the rest of a
  // load): `count` records from byte `first` of `bytes`, whose header, if
  // any, stays in front unused. Copies after all when records were added.
  uint32_t TakeRecords(ByteBuffer&& bytes, size_t first, uint32_t count);

  uint32_t RowCount() const { return rowCount_; }
  int ColumnCount() const { return columnCount_; }
  // Pixel width of a column.
  int ColumnWidth(int column) const;
  // The cell's text; empty for a row no record has reached yet and for a
  // cell outside the table.
  FixedText CellText(uint32_t row, int column) const;
  // Every cell of the row at once (cells past ColumnCount() are cleared);
  // the record is decoded once, for writers that take whole rows.
  void RowTexts(uint32_t row, std::array<FixedText, kPointTableColumns>& cells) const;

  // The data rows written since the last reset.
  uint32_t PointRowCounter() const { return pointRowCounter_; }
  // The wrapping sum of every record byte added since the last reset; the
  // download's summary line prints it as "cum".
  uint32_t RecordByteSum() const { return recordByteSum_; }

  // At most one listener; nullptr for none. The table does not own it.
  void SetListener(PointTableListener* listener) { listener_ = listener; }

 private:
  bool everReset_ = false;
  uint32_t rowCount_ = 200000;
  int columnCount_ = 14;
  uint32_t pointRowCounter_ = 0;
  uint32_t recordByteSum_ = 0;
  ByteBuffer records_;
  size_t firstRecord_ = 0;  // where record 1 starts in records_
  PointTableListener* listener_ = nullptr;
};

// The program's one point table; a test starts afresh by assigning
// PointTable() to it.
extern PointTable pointTable;

// The program-wide table under the names the download and the loader use.
void ResetPointTable(uint32_t recordCount);
uint32_t AddRecordsToPointTable(const uint8_t* records, uint32_t count);
uint32_t TakeRecordsIntoPointTable(ByteBuffer&& bytes, size_t first, uint32_t count);

}  // namespace zq37
