/*
 * Prints the library's session list and its personal bests, each either as a fixed-width table for
 * a terminal or as CSV. PrintSessions hands CSV to library::SessionsCsv and the table to
 * SessionsTable, while PrintBest writes both forms itself. Speeds arrive in metres per second and
 * are turned into knots, or into km/h when options.kmh is set, except in the bests' CSV, which
 * carries both. Notes pass through Printable in tables and through CsvField in CSV.
 */
#include "cli/library_output.h"

#include <cstdio>
#include <string>

#include "analysis/speed_results.h"
#include "library/session_csv.h"
#include "library/utc_text.h"

namespace zq37::cli {

namespace {

std::string Printable(const std::string& text) { return library::PrintableText(text); }

std::string CsvField(const std::string& text) { return library::CsvField(text); }

// Rounds to `decimals` places through printf's %.*f, e.g. Fixed(3.14159, 2) gives "3.14".
std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

double Speed(double metresPerSecond, bool kmh) {
  return kmh ? analysis::ToKmh(metresPerSecond) : analysis::ToKnots(metresPerSecond);
}

// The kinds of the list's speed columns: every best kind but the distance,
// which has a column of its own.
bool IsSpeedKind(const library::ResultKind& k) { return std::string_view(k.kind) != "distance"; }

// The header and every row walk BestKinds in the same order and skip the same kind, so each speed
// column stays under its heading; "alpha500" is shortened so it fits the six-character column.
void SessionsTable(const std::vector<library::SessionRow>& rows, bool kmh) {
  std::printf("%6s  %-20s  %8s  %8s", "ID", "Start (UTC)", "Duration", "km");
  for (const library::ResultKind& k : library::BestKinds()) {
    if (IsSpeedKind(k)) std::printf("  %6s", std::string(k.kind) == "alpha500" ? "alpha" : k.kind);
  }
  std::printf("  Note\n");
  for (const library::SessionRow& r : rows) {
    // Distance is held in metres and shown in km: 12340 m prints as 12.34; the duration is endMs
    // minus startMs.
    std::printf("%6lld  %-20s  %8s  %8s", static_cast<long long>(r.id),
                library::FormatUtcSeconds(r.startMs).c_str(),
                library::FormatDuration(r.endMs - r.startMs).c_str(),
                Fixed(r.distance / 1000.0, 2).c_str());
    for (const library::ResultKind& k : library::BestKinds()) {
      if (!IsSpeedKind(k)) continue;
      // A session without a result of this kind prints "-" in that column.
      const auto at = r.results.find(k.kind);
      std::printf("  %6s",
                  at == r.results.end() ? "-" : Fixed(Speed(at->second.speed, kmh), 2).c_str());
    }
    std::printf("  %s\n", Printable(r.note).c_str());
  }
  // The plural is used whenever the count is not 1: "1 session", "0 sessions".
  std::printf("%zu session%s (speeds in %s)\n", rows.size(), rows.size() == 1 ? "" : "s",
              kmh ? "km/h" : "knots");
}

}  // namespace

void PrintSessions(const std::vector<library::SessionRow>& rows,
                   const LibraryPrintOptions& options) {
  if (options.csv) {
    std::fputs(library::SessionsCsv(rows, options.kmh).c_str(), stdout);
  } else {
    SessionsTable(rows, options.kmh);
  }
}

void PrintBest(const std::vector<library::BestRow>& rows, const LibraryPrintOptions& options,
               std::optional<int> year) {
  if (options.csv) {
    // The CSV holds both units at three decimals whatever options.kmh says, and it returns before
    // the empty-ranking message, so an empty CSV is this header alone.
    std::printf("result,knots,kmh,start_utc,end_utc,distance_m,session,session_start_utc,note\n");
    for (const library::BestRow& b : rows) {
      std::printf("%s,%s,%s,%s,%s,%s,%lld,%s,%s\n", b.kind.c_str(),
                  Fixed(analysis::ToKnots(b.result.speed), 3).c_str(),
                  Fixed(analysis::ToKmh(b.result.speed), 3).c_str(),
                  library::FormatUtcSeconds(b.result.startMs).c_str(),
                  library::FormatUtcSeconds(b.result.endMs).c_str(),
                  Fixed(b.result.distance, 1).c_str(), static_cast<long long>(b.sessionId),
                  library::FormatUtcSeconds(b.sessionStartMs).c_str(), CsvField(b.note).c_str());
    }
    return;
  }
  std::printf("%-16s %9s  %-20s  %-20s  %10s  %7s  %s\n", "Result", options.kmh ? "km/h" : "kn",
              "Start (UTC)", "End (UTC)", "Distance", "Session", "Note");
  for (const library::BestRow& b : rows) {
    std::printf("%-16s %9s  %-20s  %-20s  %8s m  %7lld  %s\n", b.label,
                Fixed(Speed(b.result.speed, options.kmh), 3).c_str(),
                library::FormatUtcSeconds(b.result.startMs).c_str(),
                library::FormatUtcSeconds(b.result.endMs).c_str(),
                Fixed(b.result.distance, 1).c_str(), static_cast<long long>(b.sessionId),
                Printable(b.note).c_str());
  }
  if (rows.empty() && year) std::printf("No results in %d.\n", *year);
  if (rows.empty() && !year) std::printf("No results in the library.\n");
}

}  // namespace zq37::cli
