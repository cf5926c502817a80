// A log record as the NMEA "$GPRMC" sentence that the point table shows in
// its last column, checksum included, no line end. The status letter is
// always A: the watch logs fixes only.
#pragma once

#include <string>

#include "logdata/fixed_text.h"
#include "logdata/packed_utc.h"
#include "logdata/sbp_record.h"

namespace zq37 {

// `time` is the record's decoded UTC (the caller may have replaced it); the
// record's own utc field is not read.
void FormatRmcSentence(const SbpRecord& record, const UtcFields& time, FixedText& out);
std::string FormatRmcSentence(const SbpRecord& record, const UtcFields& time);

}  // namespace zq37
