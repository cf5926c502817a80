#include "logdata/nmea_coordinate.h"

#include <cmath>
#include <cstdlib>

namespace zq37 {

void AppendNmeaCoordinate(FixedText& out, int32_t tenMillionths, CoordinateAxis axis) {
  const double degrees = tenMillionths * 1e-7;
  // The whole degrees, truncated toward zero; |lat| and |lon| of an i32 in
  // 1e-7 degree stay below 215.
  int wholeDegrees = std::abs(static_cast<int16_t>(degrees));
  // The minutes lie below 60; rounded to four decimals they are 0 to
  // 600000, and a full 60 is carried into the degrees.
  uint64_t minutes =
      RoundedToDecimals(std::fabs(degrees - static_cast<int16_t>(degrees)) * 60, 4).value_or(0);
  if (minutes == 600000) {
    ++wholeDegrees;
    minutes = 0;
  }
  const bool latitude = axis == CoordinateAxis::kLatitude;
  out.AppendDigits(static_cast<uint32_t>(wholeDegrees), latitude ? 2 : 3);
  const auto minuteDigits = static_cast<uint32_t>(minutes);
  out.AppendDigits(minuteDigits / 10000, 2).Append('.').AppendDigits(minuteDigits % 10000, 4);
  if (latitude) {
    out.Append(degrees >= 0 ? ",N" : ",S");
  } else {
    out.Append(degrees >= 0 ? ",E" : ",W");
  }
}

}  // namespace zq37
