// Calendar arithmetic on the decoded log time: the day count that the PLT
// track's date-time field holds, and the whole seconds between two records.
//
// The decoder accepts any day from 1 to 31 in any month; 31 April or
// 29 February of a common year pass it but name no calendar day. Those have
// no day count here.
#pragma once

#include <cstdint>
#include <optional>

#include "logdata/packed_utc.h"

namespace zq37 {

// Days from 30 December 1899 to the fields' date (year = 2000 + the year
// byte), or nothing when the date names no calendar day.
std::optional<int32_t> DaysSince1899(const UtcFields& time);

// The OLE automation date of the fields: the day count above plus the
// fraction of the day of hour:minute:second. 25 January 2014 12:00:00 is
// 41664.5.
std::optional<double> OleAutomationDate(const UtcFields& time);

// later - earlier in whole seconds (days x 86400 + seconds of the day),
// exact: through day fractions a 3601-s gap can come out as 3600. Nothing
// when either date names no calendar day.
std::optional<int64_t> SecondsBetween(const UtcFields& earlier, const UtcFields& later);

}  // namespace zq37
