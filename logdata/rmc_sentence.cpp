#include "logdata/rmc_sentence.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "logdata/nmea_checksum.h"

namespace zq37 {

namespace {

// Whole degrees (truncated toward zero, without sign, at least degreeDigits
// digits) followed by the minutes with four decimals, "%07.4f".
void AppendDegreesMinutes(FixedText& out, int32_t tenMillionths, int degreeDigits) {
  const double degrees = tenMillionths * 1e-7;
  const int16_t wholeDegrees = static_cast<int16_t>(degrees);
  const double minutes = std::fabs(degrees - wholeDegrees) * 60;
  out.AppendDecimal(std::abs(wholeDegrees), degreeDigits, '0');
  out.AppendFixed(minutes, 4, 7);
}

}  // namespace

void FormatRmcSentence(const SbpRecord& record, const UtcFields& time, FixedText& out) {
  out.Clear();
  out.Append("$GPRMC,");
  out.AppendDecimal(time.hour, 2, '0').AppendDecimal(time.minute, 2, '0');
  out.AppendDecimal(time.second, 2, '0').Append('.');
  out.AppendDecimal(record.msec % 1000, 3, '0').Append(",A,");

  AppendDegreesMinutes(out, record.lat, 2);
  out.Append(record.lat * 1e-7 >= 0 ? ",N," : ",S,");
  AppendDegreesMinutes(out, record.lon, 3);
  out.Append(record.lon * 1e-7 >= 0 ? ",E," : ",W,");

  // cm/s to knots: 1 knot is 1852 m per 3600 s.
  out.AppendFixed((record.sog * 36) / 1852.0, 2).Append(',');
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
