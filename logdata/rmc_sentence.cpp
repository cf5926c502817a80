/*
 * Builds a "$GPRMC" sentence into a FixedText field by field: the UTC time, status A, both
 * coordinates, the speed in knots, the course with two decimals, the date, two empty fields, then
 * the checksum. The string overload formats into a local FixedText and returns its text.
 */
#include "logdata/rmc_sentence.h"

#include "logdata/nmea_checksum.h"
#include "logdata/nmea_coordinate.h"

namespace zq37 {

void FormatRmcSentence(const SbpRecord& record, const UtcFields& time, FixedText& out) {
  out.Clear();
  out.Append("$GPRMC,");
  out.AppendDecimal(time.hour, 2, '0').AppendDecimal(time.minute, 2, '0');
  out.AppendDecimal(time.second, 2, '0').Append('.');
  // Only the milliseconds within the second: a msec of 12345 prints as "345".
  out.AppendDecimal(record.msec % 1000, 3, '0').Append(",A,");

  AppendNmeaCoordinate(out, record.lat, CoordinateAxis::kLatitude);
  out.Append(',');
  AppendNmeaCoordinate(out, record.lon, CoordinateAxis::kLongitude);
  out.Append(',');

  // cm/s to knots: 1 knot is 1852 m per 3600 s.
  out.AppendFixed((record.sog * 36) / 1852.0, 2).Append(',');
  // The course is in hundredths of a degree: 12345 prints as "123.45".
  out.AppendDecimal(record.cog / 100).Append('.').AppendDecimal(record.cog % 100, 2, '0');
  out.Append(',');
  out.AppendDecimal(time.day, 2, '0').AppendDecimal(time.month, 2, '0');
  out.AppendDecimal(time.yearSince2000, 2, '0').Append(",,");
  AppendNmeaChecksum(out);
}

std::string FormatRmcSentence(const SbpRecord& record, const UtcFields& time) {
  FixedText sentence;
  FormatRmcSentence(record, time, sentence);
  return sentence.Str();
}

}  // namespace zq37
