// A coordinate as the NMEA sentences write it: the whole degrees without a
// sign (at least two digits for a latitude, three for a longitude), the
// minutes with four decimals ("%07.4f"), a comma and the hemisphere letter.
// 22.5012345 is "2230.0741,N"; -0.5 is "0030.0000,S".
//
// The minutes are rounded to their four decimals before they are written,
// and a full 60.0000 is carried into the degrees: 25.9999999 is
// "2600.0000,N", never "2560.0000,N", which strict readers reject. Every
// sentence of the utility (the point table's, the log and track files')
// writes its positions here.
#pragma once

#include <cstdint>

#include "logdata/fixed_text.h"

namespace zq37 {

enum class CoordinateAxis { kLatitude, kLongitude };

// `tenMillionths`: the record's lat or lon field, 1e-7 degree, north and east
// positive.
void AppendNmeaCoordinate(FixedText& out, int32_t tenMillionths, CoordinateAxis axis);

}  // namespace zq37
