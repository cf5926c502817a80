// The NMEA sentences of one ZQ19 track: for every point, up to the end
// marker and at most the given number of points, a GGA sentence and an RMC
// sentence, each ending in CR LF:
//
//   $GPGGA,093015,3600.6300,N,00536.7800,W,1,04,,3.0,M,,,,*hh
//   $GPRMC,093015.000,A,3600.6300,N,00536.7800,W,5.40,41.00,170813,,*hh
//
// The watch keeps neither the satellite count nor the HDOP of a track point:
// GGA always says 04 satellites and leaves HDOP empty. The speed is turned
// from km/h into knots with 1851.9648 m to the knot, the factor the watch's
// own firmware uses for its tracks (100 km/h is 54.00 knots).
#pragma once

#include <cstddef>
#include <cstdint>

#include "export/track_memory.h"
#include "logdata/fixed_text.h"
#include "logdata/packed_utc.h"

namespace zq37 {

// The most text WriteTrkNmea writes for a whole track: two sentences of at
// most FixedText::kCapacity characters per point.
inline constexpr size_t kTrkNmeaBufferBytes = size_t{kTrkMaxPoints} * 2 * FixedText::kCapacity;

void FormatTrkGgaSentence(const TrkPoint& point, const UtcFields& time, FixedText& out);
void FormatTrkRmcSentence(const TrkPoint& point, const UtcFields& time, FixedText& out);

// Writes the sentences of the track whose area starts at `area` (areaBytes
// long) into `out`, which has room for kTrkNmeaBufferBytes, and returns the
// text's length. `pointCount` is set to the points converted. Every point up
// to the end marker is written, whatever its time says.
size_t WriteTrkNmea(const uint8_t* area, uint32_t areaBytes, uint32_t maxPoints, char* out,
                    uint32_t& pointCount);

}  // namespace zq37
