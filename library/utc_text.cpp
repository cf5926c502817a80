/*
 * Converts between milliseconds since the Unix epoch (UTC) and ISO 8601 text. Formatting builds on
 * the analysis helpers. Parsing checks each field at a fixed position, validates the calendar, and
 * adds the time of day to DaysFromCivil times 86400000.
 */
#include "library/utc_text.h"

#include <cstdio>

#include "analysis/utc_millis.h"

namespace zq37::library {

namespace {

constexpr int64_t kMsPerDay = 86400000;

// The digits text[at, at + width) as a number; false on anything else.
bool Digits(const std::string& text, size_t at, size_t width, int& value) {
  // The bounds are checked first, so a short string fails instead of being read past its end.
  if (text.size() < at + width) return false;
  value = 0;
  for (size_t i = at; i < at + width; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysIn(int year, int month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : kDays[month - 1];
}

}  // namespace

std::string FormatUtcSeconds(int64_t ms) {
  // Floors the value even for negative input. For -1500, (-500 + 1000) % 1000 = 500, so whole is
  // -2000. For 1500 the same steps give 1000.
  int64_t whole = ms - ((ms % 1000) + 1000) % 1000;
  return analysis::FormatUtcMillis(whole).substr(0, 19) + "Z";
}

std::string FormatDuration(int64_t ms) {
  // Negative durations print as 0:00:00. For example, 3723000 ms is 3723 s, which prints as
  // 1:02:03.
  const int64_t seconds = ms < 0 ? 0 : ms / 1000;
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  return text;
}

std::optional<int64_t> ParseUtcDate(const std::string& given, bool endOfDay) {
  std::string text = given;
  // The Z is stripped first, so the length checks below count only the date and time.
  if (!text.empty() && (text.back() == 'Z' || text.back() == 'z')) text.pop_back();
  int year = 0, month = 0, day = 0;
  if (!Digits(text, 0, 4, year) || text.size() < 10 || text[4] != '-' ||
      !Digits(text, 5, 2, month) || text[7] != '-' || !Digits(text, 8, 2, day)) {
    return std::nullopt;
  }
  // Each day is checked against its month's length, so 2023-02-29 is rejected and 2024-02-29 is
  // accepted.
  if (month < 1 || month > 12 || day < 1 || day > DaysIn(year, month)) return std::nullopt;
  const int64_t dayStart = analysis::DaysFromCivil(year, static_cast<unsigned>(month),
                                                   static_cast<unsigned>(day)) *
                           kMsPerDay;
  // For a date alone, endOfDay gives dayStart + 86399999, the day's last millisecond.
  if (text.size() == 10) return endOfDay ? dayStart + kMsPerDay - 1 : dayStart;
  int hour = 0, minute = 0, second = 0;
  if ((text[10] != 'T' && text[10] != ' ') || !Digits(text, 11, 2, hour) || text.size() < 16 ||
      text[13] != ':' || !Digits(text, 14, 2, minute)) {
    return std::nullopt;
  }
  // Only lengths 16 and 19 are accepted. A time without seconds keeps second at 0.
  if (text.size() == 19) {
    if (text[16] != ':' || !Digits(text, 17, 2, second)) return std::nullopt;
  } else if (text.size() != 16) {
    return std::nullopt;
  }
  if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
  // int64_t{1000} makes the multiplication run in 64 bits.
  return dayStart + ((hour * 60 + minute) * 60 + second) * int64_t{1000};
}

int64_t YearStartMs(int year) { return analysis::DaysFromCivil(year, 1, 1) * kMsPerDay; }

}  // namespace zq37::library
