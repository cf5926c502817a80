#include "logdata/point_table.h"

#include <algorithm>

#include "logdata/packed_utc.h"
#include "logdata/rmc_sentence.h"
#include "logdata/sbp_record.h"

namespace zq37 {

PointTable pointTable;

namespace {

constexpr std::string_view kHeadings[kPointTableColumns] = {
    "SBP-W2", "HDOP", "SVID#", "Msec",       "UTC",    "SVID List", "Lat",      "Lon",
    "Alt",    "SOG",  "COG",   "Climb Rate", "EE_VEL", "EE_CR",     "===RMC==="};

// The widths the window is designed with, and those a reset gives the
// columns after 10: the status columns shrink, the sentence column is wide.
constexpr int kDesignedWidths[] = {64, 34, 34, 49, 113, 29, 80, 85, 53, 48, 38, 64, 52, 151};
constexpr int kResetWidths[kPointTableColumns] = {64, 34, 34, 49, 113, 29, 80, 85,
                                                  53, 48, 38, 20, 20,  20, 430};

// Reserve no more than a full 8 MiB load up front; a download that announces
// more grows the store as its blocks arrive.
constexpr uint32_t kMaxReservedRecords = 262144;

// The decoded time a row shows: as decoded, except that a second of 60 or
// more stands for "no time yet" and shows 2008-01-01 00:00:00.
UtcFields ShownTime(PackedUtc utc) {
  UtcFields time;
  DecodePackedUtc(utc, time);
  if (time.second >= 60) time = UtcFields{8, 1, 1, 0, 0, 0};
  return time;
}

void FormatRecordCell(uint32_t row, const SbpRecord& r, int column, FixedText& out) {
  switch (column) {
    case 0:
      out.AppendDecimal(row);
      break;
    case 1:  // "%2d.%0d": the HDOP in steps of 0.2
      out.AppendDecimal(r.hdop / 5, 2).Append('.').AppendDecimal((r.hdop % 5) * 2);
      break;
    case 2:
      out.AppendDecimal(r.svCount);
      break;
    case 3:
      out.AppendDecimal(r.msec);
      break;
    case 4: {
      const UtcFields t = ShownTime(r.utc);
      out.AppendDecimal(2000 + t.yearSince2000, 4, '0').Append('-');
      out.AppendDecimal(t.month, 2, '0').Append('-').AppendDecimal(t.day, 2, '0').Append(' ');
      out.AppendDecimal(t.hour, 2, '0').Append(':').AppendDecimal(t.minute, 2, '0');
      out.Append(':').AppendDecimal(t.second, 2, '0');
      break;
    }
    case 5:
      out.AppendHex(r.svidList, 8).Append('h');
      break;
    case 6:
      out.AppendDecimal(r.lat);
      break;
    case 7:
      out.AppendDecimal(r.lon);
      break;
    case 8:
      out.AppendDecimal(r.alt);
      break;
    case 9:
      out.AppendDecimal(r.sog, 3).Append(" cm/s");
      break;
    case 10:
      out.AppendDecimal(r.cog / 100).Append('.').AppendDecimal(r.cog % 100, 2, '0');
      break;
    case 11:
      out.AppendDecimal(r.climbRate);
      break;
    case 12:
      out.AppendDecimal(r.eeVel);
      break;
    case 13:
      out.AppendDecimal(r.eeCr);
      break;
    case 14:
      FormatRmcSentence(r, ShownTime(r.utc), out);
      break;
    default:
      break;
  }
}

}  // namespace

void PointTable::Reset(uint32_t recordCount) {
  everReset_ = true;
  pointRowCounter_ = 0;
  recordByteSum_ = 0;
  columnCount_ = kPointTableColumns;
  rowCount_ = recordCount + 1;
  records_.clear();
  records_.reserve(size_t{std::min(recordCount, kMaxReservedRecords)} * kSbpRecordSize);
  if (listener_ != nullptr) listener_->PointTableReset(rowCount_);
}

uint32_t PointTable::AddRecords(const uint8_t* records, uint32_t count) {
  const size_t byteCount = size_t{count} * kSbpRecordSize;
  for (size_t i = 0; i < byteCount; ++i) recordByteSum_ += records[i];
  records_.insert(records_.end(), records, records + byteCount);
  const uint32_t firstRow = pointRowCounter_ + 1;
  pointRowCounter_ += count;
  const uint32_t lastShownRow = std::min(pointRowCounter_, rowCount_ - 1);
  if (listener_ != nullptr && firstRow <= lastShownRow) {
    listener_->PointRowsWritten(firstRow, lastShownRow);
  }
  return pointRowCounter_;
}

int PointTable::ColumnWidth(int column) const {
  if (column < 0 || column >= columnCount_) return 0;
  return everReset_ ? kResetWidths[column] : kDesignedWidths[column];
}

FixedText PointTable::CellText(uint32_t row, int column) const {
  FixedText text;
  if (!everReset_ || column < 0 || column >= columnCount_ || row >= rowCount_) return text;
  if (row == 0) return text.Append(kHeadings[column]);
  if (row > pointRowCounter_) return text;
  const SbpRecord record = DecodeSbpRecord(&records_[size_t{row - 1} * kSbpRecordSize]);
  FormatRecordCell(row, record, column, text);
  return text;
}

void PointTable::RowTexts(uint32_t row, std::array<FixedText, kPointTableColumns>& cells) const {
  for (FixedText& cell : cells) cell.Clear();
  if (!everReset_ || row >= rowCount_) {
    for (int c = 0; c < columnCount_; ++c) cells[c] = CellText(row, c);
    return;
  }
  if (row == 0) {
    for (int c = 0; c < columnCount_; ++c) cells[c].Append(kHeadings[c]);
    return;
  }
  if (row > pointRowCounter_) return;
  const SbpRecord record = DecodeSbpRecord(&records_[size_t{row - 1} * kSbpRecordSize]);
  for (int c = 0; c < columnCount_; ++c) FormatRecordCell(row, record, c, cells[c]);
}

void ResetPointTable(uint32_t recordCount) { pointTable.Reset(recordCount); }

uint32_t AddRecordsToPointTable(const uint8_t* records, uint32_t count) {
  return pointTable.AddRecords(records, count);
}

}  // namespace zq37
