/*
 * Turns decoded UTC fields into a day count from 30 December 1899, an OLE automation date, and the
 * whole seconds between two records. DaysSince1899 first checks the month and the day against that
 * month's length. It then counts days from 1 January 1970 and shifts the count by 25569. Both
 * other public functions go through it, so an impossible date gives nothing from each of them.
 */
#include "logdata/calendar.h"

namespace zq37 {

namespace {

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int DaysInMonth(int year, int month) {
  static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeapYear(year) ? 29 : kDays[month - 1];
}

// Days since 1 January 1970 of a proleptic Gregorian date (the civil-date
// algorithm, exact for every year).
int64_t DaysSinceUnixEpoch(int year, int month, int day) {
  // Years are counted from March, so February's leap day falls at the end of a year, and January
  // and February count with the year before.
  year -= month <= 2;
  const int era = (year >= 0 ? year : year - 399) / 400;
  const int yearOfEra = year - era * 400;
  // March is month 0 here. For example, month 3 gives (0 + 2) / 5 = 0, and month 1 gives (153 * 10
  // + 2) / 5 = 306, so 1 January is day 306 of the year that began the March before.
  const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
  return int64_t{era} * 146097 + dayOfEra - 719468;
}

// 30 December 1899 counted from 1 January 1970.
constexpr int64_t kOleEpochFromUnixEpoch = -25569;

int32_t SecondsOfDay(const UtcFields& time) {
  return time.hour * 3600 + time.minute * 60 + time.second;
}

}  // namespace

std::optional<int32_t> DaysSince1899(const UtcFields& time) {
  const int year = 2000 + time.yearSince2000;
  if (time.month < 1 || time.month > 12 || time.day < 1 ||
      time.day > DaysInMonth(year, time.month)) {
    return std::nullopt;
  }
  return static_cast<int32_t>(DaysSinceUnixEpoch(year, time.month, time.day) -
                              kOleEpochFromUnixEpoch);
}

std::optional<double> OleAutomationDate(const UtcFields& time) {
  const std::optional<int32_t> days = DaysSince1899(time);
  if (!days) return std::nullopt;
  return *days + SecondsOfDay(time) / 86400.0;
}

std::optional<int64_t> SecondsBetween(const UtcFields& earlier, const UtcFields& later) {
  const std::optional<int32_t> earlierDays = DaysSince1899(earlier);
  const std::optional<int32_t> laterDays = DaysSince1899(later);
  if (!earlierDays || !laterDays) return std::nullopt;
  // Widening to 64 bits before the multiplication by 86400 keeps large day gaps from overflowing.
  return (int64_t{*laterDays} - *earlierDays) * 86400 + SecondsOfDay(later) - SecondsOfDay(earlier);
}

}  // namespace zq37
