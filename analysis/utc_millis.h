// Fix times as one number: milliseconds since 1970-01-01 00:00:00 UTC, the
// scale on which the analysis measures its windows, and their text form.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "logdata/packed_utc.h"

namespace zq37::analysis {

// Days from 1970-01-01 to the given date of the proleptic Gregorian calendar.
int64_t DaysFromCivil(int year, unsigned month, unsigned day);

// The fix time of a record, or nothing when it names no real instant: a
// packed time the decoder rejects, a year after 2085, or a day past the end of
// its month. The packed time holds the whole seconds; `msec` gives only the
// part below a second (modulo 1000, as the NMEA sentences take it), so logs
// that count the milliseconds of the minute (second x 1000 + ms) read the same
// as those that count the milliseconds of the second. Where such a value's
// seconds disagree with the packed second, the packed second holds: it is the
// one every export writes.
std::optional<int64_t> FixTimeMillis(PackedUtc utc, uint16_t msec);

// "YYYY-MM-DDTHH:MM:SS.sssZ".
std::string FormatUtcMillis(int64_t millis);

}  // namespace zq37::analysis
