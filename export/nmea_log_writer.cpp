/*
 * Turns decoded SBP records into GGA and RMC sentences in a FixedText, and WriteNmeaBlock runs a
 * block of raw records through both into the caller's buffer. Shared helpers give the two
 * sentences the same time and position fields. Each sentence is cleared, filled and checksummed,
 * then copied to the buffer right after the one before it.
 */
#include "export/nmea_log_writer.h"

#include <cstring>

#include "export/export_block.h"
#include "logdata/nmea_checksum.h"
#include "logdata/nmea_coordinate.h"
#include "logdata/sbp_header.h"

namespace zq37 {

namespace {

void AppendTimeOfDay(FixedText& out, const SbpRecord& record, const UtcFields& time) {
  out.AppendDecimal(time.hour, 2, '0').AppendDecimal(time.minute, 2, '0');
  out.AppendDecimal(time.second, 2, '0').Append('.');
  // Only the last three digits of msec are kept: 56200 gives ".200".
  out.AppendDecimal(record.msec % 1000, 3, '0');
}

void AppendPosition(FixedText& out, const SbpRecord& record) {
  AppendNmeaCoordinate(out, record.lat, CoordinateAxis::kLatitude);
  out.Append(',');
  AppendNmeaCoordinate(out, record.lon, CoordinateAxis::kLongitude);
}

// Copies without a terminator; the caller advances its offset by the returned size.
size_t Put(const FixedText& text, char* out) {
  std::memcpy(out, text.View().data(), text.Size());
  return text.Size();
}

}  // namespace

void FormatGgaSentence(const SbpRecord& record, const UtcFields& time, FixedText& out) {
  out.Clear();
  out.Append("$GPGGA,");
  AppendTimeOfDay(out, record, time);
  out.Append(',');
  AppendPosition(out, record);
  out.Append(",1,").AppendDecimal(record.svCount, 2, '0').Append(',');
  // HDOP is kept in steps of 0.2.
  out.AppendDecimal(record.hdop / 5).Append('.').AppendDecimal((record.hdop % 5) * 2);
  // Integer division truncates toward zero: -1250 cm gives "-12.00".
  out.Append(',').AppendDecimal(record.alt / 100).Append(".00,M,,,,");
  AppendNmeaChecksum(out, NmeaLineEnd::kCrLf);
}

void FormatLogRmcSentence(const SbpRecord& record, const UtcFields& time, FixedText& out) {
  out.Clear();
  out.Append("$GPRMC,");
  AppendTimeOfDay(out, record, time);
  out.Append(",A,");
  AppendPosition(out, record);
  out.Append(',');
  // cm/s to knots: 1 knot is 1852 m per 3600 s.
  out.AppendFixed((record.sog * 36) * (1 / 1852.0), 2).Append(',');
  // A cog of 12345 gives "123.45"; the remainder keeps its leading zero, so 9005 gives "90.05".
  out.AppendDecimal(record.cog / 100).Append('.').AppendDecimal(record.cog % 100, 2, '0');
  out.Append(',');
  out.AppendDecimal(time.day, 2, '0').AppendDecimal(time.month, 2, '0');
  out.AppendDecimal(time.yearSince2000 % 100, 2, '0').Append(",,");
  AppendNmeaChecksum(out, NmeaLineEnd::kCrLf);
}

size_t WriteNmeaBlock(const uint8_t* records, uint32_t count, char* out) {
  if (count > kExportBlockRecords) count = kExportBlockRecords;
  if (count > 0 && HasSbpHeader(records, kSbpRecordSize)) {
    records += kSbpHeaderSize;
    // With fewer than two records, nothing is left to write once the header is passed.
    count = count >= 2 ? count - 2 : 0;
  }
  size_t length = 0;
  FixedText sentence;
  // The caller's buffer must hold two sentences for each of up to kExportBlockRecords records.
  for (uint32_t i = 0; i < count; ++i) {
    const SbpRecord record = DecodeSbpRecord(records + size_t{i} * kSbpRecordSize);
    UtcFields time;
    DecodePackedUtc(record.utc, time);  // every record is written, valid or not
    FormatGgaSentence(record, time, sentence);
    length += Put(sentence, out + length);
    FormatLogRmcSentence(record, time, sentence);
    length += Put(sentence, out + length);
  }
  return length;
}

}  // namespace zq37
