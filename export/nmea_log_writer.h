// A log as NMEA 0183 sentences: for every record, valid time or not, a
// "$GPGGA" and then a "$GPRMC" sentence, each ended by its checksum and
// CR LF. Example, for 2014-03-05 12:34:56.200 at 22.5012345 N 113.3456789 W:
//
//   $GPGGA,123456.200,2230.0741,N,11320.7407,W,1,09,1.4,-12.00,M,,,,*3E
//   $GPRMC,123456.200,A,2230.0741,N,11320.7407,W,19.44,123.45,050314,,*2A
//
// The altitude is whole metres (centimetres divided with truncation toward
// zero) followed by ".00"; the date's year is taken modulo 100.
#pragma once

#include <cstddef>
#include <cstdint>

#include "logdata/fixed_text.h"
#include "logdata/sbp_record.h"

namespace zq37 {

// The two sentences of one record, CR LF included.
void FormatGgaSentence(const SbpRecord& record, const UtcFields& time, FixedText& out);
void FormatLogRmcSentence(const SbpRecord& record, const UtcFields& time, FixedText& out);

// Writes the sentences of `count` records (at most kExportBlockRecords) to
// `out`, which holds kExportBufferBytes, and returns the characters written.
// A block that begins with an SBP header that was not stripped skips the
// header's 64 bytes (two records' room).
size_t WriteNmeaBlock(const uint8_t* records, uint32_t count, char* out);

}  // namespace zq37
