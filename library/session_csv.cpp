/*
 * Builds the sessions table as CSV text: a fixed header, then one speed column per non-distance
 * result kind in BestKinds order, then a distance column and the note. Each SessionRow becomes one
 * line in the same column order. Text from outside goes through PrintableText and then CsvField,
 * so control characters become '?' before quoting is decided. Numbers use snprintf at fixed
 * decimals.
 */
#include "library/session_csv.h"

#include <cstdio>

#include "analysis/speed_results.h"
#include "library/utc_text.h"

namespace zq37::library {

std::string CsvField(const std::string& text) {
  const std::string printable = PrintableText(text);
  // Only a comma or a quote forces quoting; a newline cannot, since PrintableText has already
  // turned it into '?'. Example: a"b becomes "a""b", its quote doubled.
  if (printable.find_first_of(",\"") == std::string::npos) return printable;
  std::string quoted = "\"";
  for (char c : printable) {
    if (c == '"') quoted += '"';
    quoted += c;
  }
  return quoted + "\"";
}

namespace {

// snprintf formats in the C locale, which the program never changes.
std::string Fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// Every kind but "distance" counts as a speed; the header loop and the row loop both use this
// test, so their columns line up.
bool IsSpeedKind(const ResultKind& k) { return std::string_view(k.kind) != "distance"; }

}  // namespace

std::string PrintableText(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    const auto u = static_cast<unsigned char>(c);
    // Bytes 0x00 to 0x1F and DEL become '?'; bytes from 0x80 up, such as UTF-8 sequences, pass
    // unchanged.
    if (u < 0x20 || u == 0x7f) c = '?';
  }
  return out;
}

std::string SessionsCsv(const std::vector<SessionRow>& rows, bool kmh) {
  const char* unit = kmh ? "kmh" : "kn";
  std::string csv =
      "id,start_utc,end_utc,duration_s,points,distance_m,min_lat,max_lat,min_lon,max_lon,"
      "serial,user,file,piece";
  for (const ResultKind& k : BestKinds()) {
    if (IsSpeedKind(k)) csv += std::string(",") + k.kind + "_" + unit;
  }
  csv += ",distance_over_5kn_m,note\n";
  for (const SessionRow& r : rows) {
    // Duration is whole seconds, truncated: 90999 ms gives 90. Positions are stored in 1e-7
    // degree, so 523456789 prints as 52.3456789.
    csv +=
        std::to_string(r.id) + "," + FormatUtcSeconds(r.startMs) + "," + FormatUtcSeconds(r.endMs) +
        "," + std::to_string((r.endMs - r.startMs) / 1000) + "," + std::to_string(r.points) + "," +
        Fixed(r.distance, 1) + "," + Fixed(r.minLat * 1e-7, 7) + "," + Fixed(r.maxLat * 1e-7, 7) +
        "," + Fixed(r.minLon * 1e-7, 7) + "," + Fixed(r.maxLon * 1e-7, 7) + "," +
        (r.serialNumber ? std::to_string(*r.serialNumber) : "") + "," +
        CsvField(r.userName.value_or("")) + "," + CsvField(r.path) + "," + std::to_string(r.piece);
    for (const ResultKind& k : BestKinds()) {
      if (!IsSpeedKind(k)) continue;
      const auto at = r.results.find(k.kind);
      // A kind the session has no result for leaves an empty cell rather than 0, so each row keeps
      // one cell per speed column.
      const double speed = at == r.results.end() ? 0
                           : kmh                 ? analysis::ToKmh(at->second.speed)
                                                 : analysis::ToKnots(at->second.speed);
      csv += "," + (at == r.results.end() ? "" : Fixed(speed, 3));
    }
    const auto distance = r.results.find("distance");
    csv += "," + (distance == r.results.end() ? "" : Fixed(distance->second.distance, 1)) + "," +
           CsvField(r.note) + "\n";
  }
  return csv;
}

}  // namespace zq37::library
