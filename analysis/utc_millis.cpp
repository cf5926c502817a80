/*
 * Turns packed fix times into milliseconds since 1970 and back into text, by counting days in
 * 400-year eras of 146097 days, each year starting in March so that the leap day comes last.
 */
#include "analysis/utc_millis.h"

#include <cstdio>

namespace zq37::analysis {

namespace {

constexpr int64_t kMillisPerDay = 86400000;

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

unsigned DaysInMonth(int year, unsigned month) {
  static constexpr unsigned kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// The inverse of DaysFromCivil (the same era arithmetic, run backwards).
void CivilFromDays(int64_t days, int& year, unsigned& month, unsigned& day) {
  // Moves the origin from 1970-01-01 to the March-based start of era 0 that the arithmetic counts
  // from.
  days += 719468;
  // Floor division, so days before that origin fall in the era before: -1 gives era -1.
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const unsigned dayOfEra = static_cast<unsigned>(days - era * 146097);
  const unsigned yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  // Months counted from March, 153 days per five months: 0 is March, 10 is January.
  const unsigned shiftedMonth = (5 * dayOfYear + 2) / 153;
  day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
  month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
  // January and February belong to the next civil year.
  year = static_cast<int>(yearOfEra + era * 400) + (month <= 2 ? 1 : 0);
}

}  // namespace

int64_t DaysFromCivil(int year, unsigned month, unsigned day) {
  // Years counted from March, so that the leap day ends the year.
  year -= month <= 2 ? 1 : 0;
  // Floors as above, for years before 0.
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const unsigned yearOfEra = static_cast<unsigned>(year - era * 400);
  const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
  const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return era * 146097 + static_cast<int64_t>(dayOfEra) - 719468;
}

std::optional<int64_t> FixTimeMillis(PackedUtc utc, uint16_t msec) {
  UtcFields f;
  if (DecodePackedUtc(utc, f) != kUtcValid) return std::nullopt;
  // Years past 2085 are refused as naming no real instant.
  if (f.yearSince2000 > 85) return std::nullopt;
  const int year = 2000 + f.yearSince2000;
  if (f.day > DaysInMonth(year, f.month)) return std::nullopt;
  const int64_t seconds = static_cast<int64_t>(f.hour) * 3600 + f.minute * 60 + f.second;
  // Only the part below a second is taken: msec 37250 adds 250 ms.
  return DaysFromCivil(year, f.month, f.day) * kMillisPerDay + seconds * 1000 + msec % 1000;
}

std::string FormatUtcMillis(int64_t millis) {
  int64_t days = millis / kMillisPerDay;
  int64_t inDay = millis % kMillisPerDay;
  // Negative times: -1 ms gives day -1 at 86399999 ms, 23:59:59.999 of the day before.
  if (inDay < 0) {
    inDay += kMillisPerDay;
    --days;
  }
  int year = 0;
  unsigned month = 0;
  unsigned day = 0;
  CivilFromDays(days, year, month, day);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d.%03dZ", year, month, day,
                static_cast<int>(inDay / 3600000), static_cast<int>(inDay / 60000 % 60),
                static_cast<int>(inDay / 1000 % 60), static_cast<int>(inDay % 1000));
  return text;
}

}  // namespace zq37::analysis
