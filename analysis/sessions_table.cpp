/*
 * Builds the per-session table from ResultsTable's rows: each row gets the session number in front
 * and an empty from_session cell, each left-out stretch gets its own row, and the file's best rows
 * name the session they came from. ResultLines drops the heading and splits the rest into lines.
 */
#include "analysis/sessions_table.h"

#include <cstdio>
#include <vector>

#include "analysis/results_table.h"
#include "analysis/utc_millis.h"

namespace zq37::analysis {

namespace {

// The lines of ResultsTable after its heading, each ending in "\n".
std::vector<std::string> ResultLines(const SpeedResults& results, char separator) {
  const std::string table = ResultsTable(results, separator);
  std::vector<std::string> lines;
  // Starts after the heading's newline; ResultsTable ends every line in "\n", so each find
  // succeeds and the loop stops once at passes the last line.
  for (size_t at = table.find('\n') + 1; at < table.size();) {
    const size_t end = table.find('\n', at);
    lines.push_back(table.substr(at, end - at));
    at = end + 1;
  }
  return lines;
}

std::string LeftOutRow(const std::string& session, const LeftOutStretch& stretch,
                       const std::string& s) {
  char metres[32];
  std::snprintf(metres, sizeof metres, "%.1f", stretch.distance);
  // Puts "left_out" in the result column, leaves knots and kmh empty, and ends with the distance
  // and an empty from_session cell, keeping all eight columns.
  return session + s + "left_out" + s + s + s + FormatUtcMillis(stretch.span.fromMs) + s +
         FormatUtcMillis(stretch.span.toMs) + s + metres + s + "\n";
}

}  // namespace

std::string SessionsTable(const FileSpeeds& file, char separator, std::optional<size_t> only) {
  const std::string s(1, separator);
  std::string table = "session" + s + "result" + s + "knots" + s + "kmh" + s + "start_utc" + s +
                      "end_utc" + s + "distance_m" + s + "from_session\n";
  for (size_t n = 0; n < file.sessions.size(); ++n) {
    if (only && *only != n) continue;
    const std::string number = std::to_string(n + 1);
    for (const std::string& line : ResultLines(file.sessions[n].analysis.results, separator)) {
      table += number + s + line + s + "\n";
    }
    for (const LeftOutStretch& stretch : file.sessions[n].leftOut) {
      table += LeftOutRow(number, stretch, s);
    }
  }
  if (only) return table;
  const std::vector<NamedResult> rows = ResultRows(file.best);
  const std::vector<std::string> lines = ResultLines(file.best, separator);
  for (size_t i = 0; i < rows.size(); ++i) {
    const WindowResult& w = *rows[i].result;
    // rows and lines both follow ResultRows order, so index i pairs each line with its result;
    // w.session counts from 0 and is printed from 1.
    table += "best" + s + lines[i] + s + (w.found ? std::to_string(w.session + 1) : "") + "\n";
  }
  for (const LeftOutStretch& stretch : file.leftOut) table += LeftOutRow("best", stretch, s);
  return table;
}

}  // namespace zq37::analysis
