#include "logdata/nmea_coordinate.h"

#include <cmath>
#include <cstdlib>

namespace zq37 {

void AppendNmeaCoordinate(FixedText& out, int32_t tenMillionths, CoordinateAxis axis) {
  const double degrees = tenMillionths * 1e-7;
  // The whole degrees, truncated toward zero; |lat| and |lon| of an i32 in
  // 1e-7 degree stay below 215.
  int wholeDegrees = std::abs(static_cast<int16_t>(degrees));
  FixedText minutes;
  minutes.AppendFixed(std::fabs(degrees - static_cast<int16_t>(degrees)) * 60, 4, 7);
  if (minutes.View() == "60.0000") {
    ++wholeDegrees;
    minutes.Clear();
    minutes.Append("00.0000");
  }
  const bool latitude = axis == CoordinateAxis::kLatitude;
  out.AppendDecimal(wholeDegrees, latitude ? 2 : 3, '0');
  out.Append(minutes.View());
  if (latitude) {
    out.Append(degrees >= 0 ? ",N" : ",S");
  } else {
    out.Append(degrees >= 0 ? ",E" : ",W");
  }
}

}  // namespace zq37
