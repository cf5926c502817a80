#include "cli/library_output.h"

#include <cstdio>
#include <string>

#include "analysis/speed_results.h"
#include "library/utc_text.h"

namespace zq37::cli {

namespace {

std::string Printable(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7f) c = '?';
  }
  return out;
}

std::string CsvField(const std::string& text) {
  const std::string printable = Printable(text);
  if (printable.find_first_of(",\"") == std::string::npos) return printable;
  std::string quoted = "\"";
  for (char c : printable) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

double Speed(double metresPerSecond, bool kmh) {
  return kmh ? analysis::ToKmh(metresPerSecond) : analysis::ToKnots(metresPerSecond);
}

const char* Unit(bool kmh) { return kmh ? "kmh" : "kn"; }

// The kinds of the list's speed columns: every best kind but the distance,
// which has a column of its own.
bool IsSpeedKind(const library::ResultKind& k) { return std::string_view(k.kind) != "distance"; }

void SessionsCsv(const std::vector<library::SessionRow>& rows, bool kmh) {
  std::printf("id,start_utc,end_utc,duration_s,points,distance_m,min_lat,max_lat,min_lon,"
              "max_lon,serial,user,file,piece");
  for (const library::ResultKind& k : library::BestKinds()) {
    if (IsSpeedKind(k)) std::printf(",%s_%s", k.kind, Unit(kmh));
  }
  std::printf(",distance_over_5kn_m,note\n");
  for (const library::SessionRow& r : rows) {
    std::printf("%lld,%s,%s,%lld,%u,%s,%s,%s,%s,%s,%s,%s,%s,%u", static_cast<long long>(r.id),
                library::FormatUtcSeconds(r.startMs).c_str(),
                library::FormatUtcSeconds(r.endMs).c_str(),
                static_cast<long long>((r.endMs - r.startMs) / 1000), r.points,
                Fixed(r.distance, 1).c_str(), Fixed(r.minLat * 1e-7, 7).c_str(),
                Fixed(r.maxLat * 1e-7, 7).c_str(), Fixed(r.minLon * 1e-7, 7).c_str(),
                Fixed(r.maxLon * 1e-7, 7).c_str(),
                r.serialNumber ? std::to_string(*r.serialNumber).c_str() : "",
                CsvField(r.userName.value_or("")).c_str(), CsvField(r.path).c_str(), r.piece);
    for (const library::ResultKind& k : library::BestKinds()) {
      if (!IsSpeedKind(k)) continue;
      const auto at = r.results.find(k.kind);
      std::printf(",%s", at == r.results.end() ? "" : Fixed(Speed(at->second.speed, kmh), 3).c_str());
    }
    const auto distance = r.results.find("distance");
    std::printf(",%s,%s\n",
                distance == r.results.end() ? "" : Fixed(distance->second.distance, 1).c_str(),
                CsvField(r.note).c_str());
  }
}

void SessionsTable(const std::vector<library::SessionRow>& rows, bool kmh) {
  std::printf("%6s  %-20s  %8s  %8s", "ID", "Start (UTC)", "Duration", "km");
  for (const library::ResultKind& k : library::BestKinds()) {
    if (IsSpeedKind(k)) std::printf("  %6s", std::string(k.kind) == "alpha500" ? "alpha" : k.kind);
  }
  std::printf("  Note\n");
  for (const library::SessionRow& r : rows) {
    std::printf("%6lld  %-20s  %8s  %8s", static_cast<long long>(r.id),
                library::FormatUtcSeconds(r.startMs).c_str(),
                library::FormatDuration(r.endMs - r.startMs).c_str(),
                Fixed(r.distance / 1000.0, 2).c_str());
    for (const library::ResultKind& k : library::BestKinds()) {
      if (!IsSpeedKind(k)) continue;
      const auto at = r.results.find(k.kind);
      std::printf("  %6s",
                  at == r.results.end() ? "-" : Fixed(Speed(at->second.speed, kmh), 2).c_str());
    }
    std::printf("  %s\n", Printable(r.note).c_str());
  }
  std::printf("%zu session%s (speeds in %s)\n", rows.size(), rows.size() == 1 ? "" : "s",
              kmh ? "km/h" : "knots");
}

}  // namespace

void PrintSessions(const std::vector<library::SessionRow>& rows,
                   const LibraryPrintOptions& options) {
  if (options.csv) {
    SessionsCsv(rows, options.kmh);
  } else {
    SessionsTable(rows, options.kmh);
  }
}

void PrintBest(const std::vector<library::BestRow>& rows, const LibraryPrintOptions& options,
               std::optional<int> year) {
  if (options.csv) {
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
