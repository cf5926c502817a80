/*
 * Writes SpeedResults as a separated table, one row per ResultRows entry, with speeds at three
 * decimals in knots and km/h and distance at one.
 */
#include "analysis/results_table.h"

#include <cstdio>

#include "analysis/utc_millis.h"

namespace zq37::analysis {

namespace {

std::string Fixed(double value, int decimals) {
  char text[64];
  // %.*f takes the number of decimals from the argument, so Fixed(12.3456, 1) gives "12.3".
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

}  // namespace

std::string ResultsTable(const SpeedResults& results, char separator) {
  const std::string s(1, separator);
  std::string table =
      "result" + s + "knots" + s + "kmh" + s + "start_utc" + s + "end_utc" + s + "distance_m\n";
  for (const NamedResult& row : ResultRows(results)) {
    const WindowResult& w = *row.result;
    table += row.key;
    if (w.found) {
      table += s + Fixed(ToKnots(w.speed), 3) + s + Fixed(ToKmh(w.speed), 3) + s +
               FormatUtcMillis(w.startMs) + s + FormatUtcMillis(w.endMs) + s + Fixed(w.distance, 1);
    } else {
      // Five separators leave the five value cells empty, so an absent row still has six columns.
      table += s + s + s + s + s;
    }
    table += '\n';
  }
  return table;
}

}  // namespace zq37::analysis
