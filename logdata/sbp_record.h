// One log record: the watch writes 32 bytes per GPS fix, every multi-byte
// field little-endian. SBP files and log blocks are runs of them.
#pragma once

#include <cstdint>

#include "logdata/packed_utc.h"

namespace zq37 {

inline constexpr uint32_t kSbpRecordSize = 32;

// Bit 3 of eeVel: a new track starts at this record.
inline constexpr uint8_t kTrackBreakFlag = 0x08;

struct SbpRecord {
  uint8_t hdop = 0;     // HDOP x 5, so HDOP in steps of 0.2
  uint8_t svCount = 0;  // satellites used
  uint16_t msec = 0;    // milliseconds of the fix time
  PackedUtc utc = 0;
  uint32_t svidList = 0;  // one bit per satellite used
  int32_t lat = 0;        // 1e-7 degree, north positive
  int32_t lon = 0;        // 1e-7 degree, east positive
  int32_t alt = 0;        // centimetres
  uint16_t sog = 0;       // speed over ground, cm/s
  uint16_t cog = 0;       // course over ground, 0.01 degree
  int16_t climbRate = 0;
  uint8_t eeVel = 0;  // status byte, see kTrackBreakFlag
  uint8_t eeCr = 0;
};

// Reads the record from its 32 bytes, field by field, whatever the byte
// order of the machine and the alignment of `bytes`.
SbpRecord DecodeSbpRecord(const uint8_t* bytes);

}  // namespace zq37
