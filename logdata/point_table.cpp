#include "logdata/point_table.h"

#include <algorithm>
#include <cstring>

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

// The wrapping 32-bit sum of n bytes, eight at a time: two bytes side by side
// go into each 16-bit lane of a 64-bit word (at most 2 x 255 a word, so a
// lane holds 128 words before it could carry into the next).
uint32_t SumOfBytes(const uint8_t* bytes, size_t n) {
  constexpr uint64_t kEvenBytes = 0x00FF00FF00FF00FFull;
  constexpr size_t kWordsPerFold = 128;
  uint32_t sum = 0;
  size_t i = 0;
  while (n - i >= 8) {
    uint64_t lanes = 0;
    for (size_t w = 0; w < kWordsPerFold && n - i >= 8; ++w, i += 8) {
      uint64_t word;
      std::memcpy(&word, bytes + i, 8);
      lanes += (word & kEvenBytes) + ((word >> 8) & kEvenBytes);
    }
    sum += static_cast<uint32_t>((lanes & 0xFFFF) + ((lanes >> 16) & 0xFFFF) +
                                 ((lanes >> 32) & 0xFFFF) + (lanes >> 48));
  }
  for (; i < n; ++i) sum += bytes[i];
  return sum;
}

}  // namespace

void PointTable::Reset(uint32_t recordCount) {
  everReset_ = true;
  pointRowCounter_ = 0;
  recordByteSum_ = 0;
  columnCount_ = kPointTableColumns;
  rowCount_ = recordCount + 1;
  records_.clear();
  firstRecord_ = 0;
  records_.reserve(size_t{std::min(recordCount, kMaxReservedRecords)} * kSbpRecordSize);
  if (listener_ != nullptr) listener_->PointTableReset(rowCount_);
}

uint32_t PointTable::AddRecords(const uint8_t* records, uint32_t count) {
  const size_t byteCount = size_t{count} * kSbpRecordSize;
  recordByteSum_ += SumOfBytes(records, byteCount);
  records_.insert(records_.end(), records, records + byteCount);
  const uint32_t firstRow = pointRowCounter_ + 1;
  pointRowCounter_ += count;
  const uint32_t lastShownRow = std::min(pointRowCounter_, rowCount_ - 1);
  if (listener_ != nullptr && firstRow <= lastShownRow) {
    listener_->PointRowsWritten(firstRow, lastShownRow);
  }
  return pointRowCounter_;
}

uint32_t PointTable::TakeRecords(ByteBuffer&& bytes, size_t first, uint32_t count) {
  const size_t available = bytes.size() > first ? bytes.size() - first : 0;
  count = static_cast<uint32_t>(std::min<size_t>(count, available / kSbpRecordSize));
  if (pointRowCounter_ != 0) return AddRecords(bytes.data() + first, count);
  // Trailing bytes of a partial record go, so that later records follow on.
  bytes.resize(first + size_t{count} * kSbpRecordSize);
  recordByteSum_ += SumOfBytes(bytes.data() + first, bytes.size() - first);
  records_ = std::move(bytes);
  firstRecord_ = first;
  pointRowCounter_ = count;
  const uint32_t lastShownRow = std::min(pointRowCounter_, rowCount_ - 1);
  if (listener_ != nullptr && lastShownRow >= 1) listener_->PointRowsWritten(1, lastShownRow);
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
  const SbpRecord record = DecodeSbpRecord(&records_[firstRecord_ + size_t{row - 1} * kSbpRecordSize]);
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
  const SbpRecord record = DecodeSbpRecord(&records_[firstRecord_ + size_t{row - 1} * kSbpRecordSize]);
  for (int c = 0; c < columnCount_; ++c) FormatRecordCell(row, record, c, cells[c]);
}

void ResetPointTable(uint32_t recordCount) { pointTable.Reset(recordCount); }

uint32_t TakeRecordsIntoPointTable(ByteBuffer&& bytes, size_t first, uint32_t count) {
  return pointTable.TakeRecords(std::move(bytes), first, count);
}

uint32_t AddRecordsToPointTable(const uint8_t* records, uint32_t count) {
  return pointTable.AddRecords(records, count);
}

}  // namespace zq37
