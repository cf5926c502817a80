/*
 * Decodes ZQ19 track points and formats each as a GGA sentence and an RMC sentence. WriteTrkNmea
 * walks an area point by point and stops at the end marker or at its point limit. It decodes the
 * packed time once per point and reuses one FixedText for both formatters, copying each finished
 * sentence onto the end of the caller's buffer.
 */
#include "export/track_nmea.h"

#include <algorithm>
#include <cstring>

#include "logdata/nmea_checksum.h"
#include "logdata/nmea_coordinate.h"

namespace zq37 {

namespace {

// Metres in a knot's hour as the watch counts them for its tracks.
constexpr double kTrkMetresPerKnotHour = 1851.9648;

// Little-endian: bytes 01 02 03 04 give 0x04030201.
uint32_t Get32(const uint8_t* at) {
  return uint32_t{at[0]} | (uint32_t{at[1]} << 8) | (uint32_t{at[2]} << 16) |
         (uint32_t{at[3]} << 24);
}

void AppendPosition(FixedText& out, const TrkPoint& point) {
  AppendNmeaCoordinate(out, point.lat, CoordinateAxis::kLatitude);
  out.Append(',');
  AppendNmeaCoordinate(out, point.lon, CoordinateAxis::kLongitude);
}

void AppendTimeOfDay(FixedText& out, const UtcFields& time) {
  out.AppendDecimal(time.hour, 2, '0').AppendDecimal(time.minute, 2, '0');
  out.AppendDecimal(time.second, 2, '0');
}

}  // namespace

TrkPoint DecodeTrkPoint(const uint8_t* bytes) {
  TrkPoint p;
  p.utc = Get32(bytes);
  p.lat = static_cast<int32_t>(Get32(bytes + 4));
  p.lon = static_cast<int32_t>(Get32(bytes + 8));
  p.altPlus1000 = static_cast<uint16_t>(bytes[12] | (bytes[13] << 8));
  p.course = bytes[14];
  p.speedKmh = bytes[15];
  return p;
}

void FormatTrkGgaSentence(const TrkPoint& point, const UtcFields& time, FixedText& out) {
  out.Clear();
  out.Append("$GPGGA,");
  AppendTimeOfDay(out, time);
  out.Append(',');
  AppendPosition(out, point);
  out.Append(",1,04,,");
  // The altitude is stored plus 1000 so that heights below sea level fit in a u16. A stored 1003
  // prints as "3.0", and 950 as "-50.0".
  out.AppendDecimal(int{point.altPlus1000} - 1000).Append(".0,M,,,,");
  AppendNmeaChecksum(out, NmeaLineEnd::kCrLf);
}

void FormatTrkRmcSentence(const TrkPoint& point, const UtcFields& time, FixedText& out) {
  out.Clear();
  out.Append("$GPRMC,");
  AppendTimeOfDay(out, time);
  out.Append(".000,A,");
  AppendPosition(out, point);
  out.Append(',');
  // Converts km/h to knots. 10 km/h gives 10000 / 1851.9648 = 5.3996, printed as "5.40". The
  // product is at most 255 × 1000, so it fits in an int.
  out.AppendFixed((point.speedKmh * 1000) * (1 / kTrkMetresPerKnotHour), 2).Append(',');
  out.AppendDecimal(point.course).Append(".00,");
  out.AppendDecimal(time.day, 2, '0').AppendDecimal(time.month, 2, '0');
  // The year field is two digits, so the year is reduced mod 100 before it is padded.
  out.AppendDecimal(time.yearSince2000 % 100, 2, '0').Append(",,");
  AppendNmeaChecksum(out, NmeaLineEnd::kCrLf);
}

size_t WriteTrkNmea(const uint8_t* area, uint32_t areaBytes, uint32_t maxPoints, char* out,
                    uint32_t& pointCount) {
  // For a full area: min(maxPoints, 1000, 16384 / 16 = 1024). The 1000-point cap is what keeps out
  // within kTrkNmeaBufferBytes.
  const uint32_t limit = std::min({maxPoints, kTrkMaxPoints, areaBytes / kTrkPointSize});
  size_t length = 0;
  FixedText sentence;
  uint32_t n = 0;
  for (; n < limit; ++n) {
    const TrkPoint point = DecodeTrkPoint(area + size_t{n} * kTrkPointSize);
    // The end-marker test is on the raw time word, before any decoding.
    if (EndsTrack(point.utc)) break;
    UtcFields time;
    DecodePackedUtc(point.utc, time);  // every point is written, valid or not
    for (const auto format : {&FormatTrkGgaSentence, &FormatTrkRmcSentence}) {
      format(point, time, sentence);
      std::memcpy(out + length, sentence.View().data(), sentence.Size());
      length += sentence.Size();
    }
  }
  // n is the count of points written. It equals limit when no end marker came first.
  pointCount = n;
  return length;
}

}  // namespace zq37
