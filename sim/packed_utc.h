// The watch's packed UTC word, as it stores it in log records and track points:
// bits 0-5 second, 6-11 minute, 12-16 hour, 17-21 day, 22-31 the month count
// (year - 2000) * 12 + month.
#pragma once

#include <cstdint>

namespace zq37::sim {

struct UtcTime {
  int year = 2014;  // 2000..2085
  int month = 1;    // 1..12
  int day = 1;      // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
};

uint32_t PackUtc(const UtcTime& t);

// The calendar time `seconds` after t (proleptic Gregorian, no leap seconds).
UtcTime AddSeconds(const UtcTime& t, int64_t seconds);

}  // namespace zq37::sim
