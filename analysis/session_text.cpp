/*
 * Formats a session's start, length and distance and the rider's left-out stretches as text, and
 * parses FROM/TO text back into a LeftOut span in ms since 1970. ParsePoint checks the form and
 * ranges of one side. ParseLeftOut puts each side on a day, the given day or FROM's date, and
 * widens a whole-second TO to the end of its second. SingleDay supplies that day when all the
 * samples lie on one UTC day.
 */
#include "analysis/session_text.h"

#include <cstdio>
#include <regex>

#include "analysis/utc_millis.h"

namespace zq37::analysis {

namespace {

constexpr int64_t kDayMs = 86400000;

std::string Kilometres(double metres) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f km", metres / 1000.0);
  return text;
}

// With FormatUtcMillis giving "2024-06-01T12:10:00.000Z", characters 11 to 18 are "12:10:00".
std::string Clock(int64_t ms) { return FormatUtcMillis(ms).substr(11, 8); }

// Rounds down to UTC midnight, also before 1970: the second modulo makes C++'s negative remainder
// positive, so -1 ms gives -86400000, not 0.
int64_t MidnightOf(int64_t ms) { return ms - (ms % kDayMs + kDayMs) % kDayMs; }

struct PointInTime {
  std::optional<int64_t> dayMs;  // the date's midnight, when a date was given
  int64_t timeOfDayMs = 0;
  bool wholeSecond = true;  // no milliseconds given
};

std::optional<PointInTime> ParsePoint(const std::string& text) {
  static const std::regex kForm(
      R"(^(?:(\d{4})-(\d{2})-(\d{2})T)?(\d{2}):(\d{2}):(\d{2})(?:\.(\d{1,3}))?Z?$)");
  std::smatch m;
  if (!std::regex_match(text, m, kForm)) return std::nullopt;
  PointInTime p;
  const int hour = std::stoi(m[4]), minute = std::stoi(m[5]), second = std::stoi(m[6]);
  // The pattern accepts any two digits, so times such as 24:00:00 or 12:60:00 are turned away
  // here.
  if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
  if (m[1].matched) {
    const int year = std::stoi(m[1]);
    const unsigned month = static_cast<unsigned>(std::stoi(m[2]));
    const unsigned day = static_cast<unsigned>(std::stoi(m[3]));
    if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    p.dayMs = DaysFromCivil(year, month, day) * kDayMs;
    // 31 April is no day: it would come out as 1 May.
    if (FormatUtcMillis(*p.dayMs).substr(0, 10) != text.substr(0, 10)) return std::nullopt;
  }
  p.timeOfDayMs = (hour * 3600 + minute * 60 + second) * int64_t{1000};
  if (m[7].matched) {
    std::string millis = m[7].str();
    // The fraction is padded to three digits, so ".5" is 500 ms and ".05" is 50 ms, not 5.
    millis.resize(3, '0');
    p.timeOfDayMs += std::stoi(millis);
    p.wholeSecond = false;
  }
  return p;
}

}  // namespace

std::string SessionFacts(const SessionSpeeds& session) {
  const std::vector<Sample>& samples = session.analysis.log.samples;
  if (samples.empty()) return "no usable fixes";
  const std::string start = FormatUtcMillis(samples.front().timeMs);
  // Whole seconds, rounded down; the hours do not wrap at 24, so a 25-hour session shows 25:00:00.
  const int64_t seconds = (samples.back().timeMs - samples.front().timeMs) / 1000;
  char duration[32];
  std::snprintf(duration, sizeof duration, "%lld:%02lld:%02lld",
                static_cast<long long>(seconds / 3600), static_cast<long long>(seconds / 60 % 60),
                static_cast<long long>(seconds % 60));
  return start.substr(0, 10) + " " + start.substr(11, 8) + " UTC, " + duration + ", " +
         Kilometres(samples.back().distance);
}

std::string LeftOutLine(const LeftOutStretch& stretch) {
  return "Left out by you: " + Clock(stretch.span.fromMs) + "\u2013" + Clock(stretch.span.toMs) +
         ", " + Kilometres(stretch.distance);
}

std::string LeftOutText(const LeftOut& span) {
  return FormatUtcMillis(span.fromMs) + "/" + FormatUtcMillis(span.toMs);
}

std::optional<LeftOut> ParseLeftOut(const std::string& text, std::optional<int64_t> day,
                                    std::string& error) {
  const std::string example = "e.g. 2024-06-01T12:10:00/2024-06-01T12:25:30 (UTC, as printed)";
  const size_t slash = text.find('/');
  if (slash == std::string::npos) {
    error = "'" + text + "' is not FROM/TO, " + example;
    return std::nullopt;
  }
  const std::optional<PointInTime> from = ParsePoint(text.substr(0, slash));
  const std::optional<PointInTime> to = ParsePoint(text.substr(slash + 1));
  if (!from || !to) {
    // Names the side that failed: the text after the slash when FROM parsed, otherwise the text
    // before it.
    error = "'" + text.substr(from ? slash + 1 : 0, from ? std::string::npos : slash) +
            "' is no UTC time, " + example;
    return std::nullopt;
  }
  if (!from->dayMs && !day) {
    error =
        "'" + text + "' gives no date, and the log spans several days: give the date, " + example;
    return std::nullopt;
  }
  LeftOut span;
  // day.value_or(0) only decides the result when FROM has no date, and then day is set, because
  // the case with neither was turned away above.
  span.fromMs = from->dayMs.value_or(day.value_or(0)) + from->timeOfDayMs;
  if (to->dayMs) {
    span.toMs = *to->dayMs + to->timeOfDayMs;
  } else {
    span.toMs = MidnightOf(span.fromMs) + to->timeOfDayMs;
    // A TO without a date that falls before FROM on FROM's day moves to the next day, so
    // 23:50:00/00:10:00 spans midnight.
    if (span.toMs < span.fromMs) span.toMs += kDayMs;
  }
  // A whole-second TO covers all of its second, so 12:25:30 ends at 12:25:30.999; FROM is never
  // widened.
  if (to->wholeSecond) span.toMs += 999;
  // The check comes after the widening, so equal whole-second FROM and TO give a one-second span.
  if (span.toMs < span.fromMs) {
    error = "'" + text + "' ends before it starts";
    return std::nullopt;
  }
  return span;
}

std::optional<int64_t> SingleDay(const FileSpeeds& file, std::optional<size_t> session) {
  std::optional<int64_t> day;
  for (size_t n = 0; n < file.sessions.size(); ++n) {
    if (session && *session != n) continue;
    const std::vector<Sample>& samples = file.sessions[n].analysis.log.samples;
    if (samples.empty()) continue;
    const int64_t first = MidnightOf(samples.front().timeMs);
    // A session that crosses midnight, or sessions on different days, leave no single day;
    // sessions with no samples are skipped.
    if (MidnightOf(samples.back().timeMs) != first || (day && *day != first)) return std::nullopt;
    day = first;
  }
  return day;
}

}  // namespace zq37::analysis
