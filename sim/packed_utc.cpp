/*
 * Packs calendar times into the watch's UTC word and adds seconds to them through a day count
 * since 1970-01-01. AddSeconds turns a time into total seconds, splits that into days and seconds
 * of the day, and turns the days back into a civil date.
 */
#include "sim/packed_utc.h"

namespace zq37::sim {

uint32_t PackUtc(const UtcTime& t) {
  // March 2014 gives 14 * 12 + 3 = 171. No field is range-checked, so each must fit its bit width.
  const uint32_t months = static_cast<uint32_t>((t.year - 2000) * 12 + t.month);
  return (months << 22) | (static_cast<uint32_t>(t.day) << 17) |
         (static_cast<uint32_t>(t.hour) << 12) | (static_cast<uint32_t>(t.minute) << 6) |
         static_cast<uint32_t>(t.second);
}

namespace {

// Days since 1970-01-01 for a civil date, and back (Howard Hinnant's
// algorithms), so that a session may run over midnight or a month's end.
int64_t DaysFromCivil(int y, int m, int d) {
  // Counting years from March puts the leap day at the end of the year.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yoe + era * 400 + (m <= 2));
}

}  // namespace

UtcTime AddSeconds(const UtcTime& t, int64_t seconds) {
  int64_t total = DaysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 +
                  t.minute * 60 + t.second + seconds;
  int64_t days = total / 86400;
  int64_t rest = total % 86400;
  // The % operator truncates toward zero: a total of -1 gives days 0 and rest -1, which this turns
  // into 86399 of day -1.
  if (rest < 0) {
    rest += 86400;
    --days;
  }
  UtcTime out;
  CivilFromDays(days, out.year, out.month, out.day);
  out.hour = static_cast<int>(rest / 3600);
  out.minute = static_cast<int>(rest / 60 % 60);
  out.second = static_cast<int>(rest % 60);
  return out;
}

}  // namespace zq37::sim
