/*
 * Answers the library's read queries. ListSessions runs one query for the filtered sessions, each
 * joined with the file that holds most of its records. A second query with the same join and
 * filter fetches their results, which are matched back to the rows through an id-to-index map.
 * BestResults prepares two statements once, one ranked by speed and one by distance, and resets
 * and reuses them for each kind in BestKinds.
 */
#include "library/library_queries.h"

#include <limits>
#include <unordered_map>

#include "library/utc_text.h"

namespace zq37::library {

namespace {

// The filter as bound parameters ?1..?3; a missing bound is the widest.
void BindFilter(Statement& s, const SessionFilter& f) {
  // Unset bounds bind the int64 extremes, so the start-time test passes every row. Without a
  // serial number ?3 stays unbound and reads as NULL, so the serial test passes too.
  s.Bind(1, f.fromMs.value_or(std::numeric_limits<int64_t>::min()))
      .Bind(2, f.toMs.value_or(std::numeric_limits<int64_t>::max()));
  if (f.serialNumber) s.Bind(3, *f.serialNumber);
}

// Each session is shown with the file that holds most of it (the earliest
// added among equals); forgotten sessions are not shown.
constexpr const char* kSessionFile =
    " FROM session s JOIN session_file f ON f.log_id = (SELECT g.log_id FROM session_file g "
    "WHERE g.session_id = s.id ORDER BY g.records DESC, g.log_id LIMIT 1) "
    "AND f.session_id = s.id JOIN log_file l ON l.id = f.log_id";

// ?1 and ?2 bound the start time inclusively. Sharing this text between both queries makes the
// second one select results for exactly the sessions the first one listed.
constexpr const char* kFilterWhere =
    " WHERE s.forgotten = 0 AND s.start_ms >= ?1 AND s.start_ms <= ?2 AND "
    "(?3 IS NULL OR l.serial_number = ?3)";

}  // namespace

bool ListSessions(Database& db, const SessionFilter& filter, std::vector<SessionRow>& rows) {
  Statement sessions(db, (std::string("SELECT s.id, s.start_ms, s.end_ms, s.points, "
                                      "s.distance_m, s.min_lat, s.max_lat, s.min_lon, s.max_lon, "
                                      "s.note, l.path, f.piece, l.serial_number, l.user_name, "
                                      "l.size, l.mtime_ns") +
                          kSessionFile + kFilterWhere + " ORDER BY s.start_ms DESC, s.id DESC")
                             .c_str());
  BindFilter(sessions, filter);
  std::unordered_map<int64_t, size_t> index;
  while (sessions.Step()) {
    SessionRow row;
    row.id = sessions.Int(0);
    row.startMs = sessions.Int(1);
    row.endMs = sessions.Int(2);
    row.points = static_cast<uint32_t>(sessions.Int(3));
    row.distance = sessions.Real(4);
    row.minLat = static_cast<int32_t>(sessions.Int(5));
    row.maxLat = static_cast<int32_t>(sessions.Int(6));
    row.minLon = static_cast<int32_t>(sessions.Int(7));
    row.maxLon = static_cast<int32_t>(sessions.Int(8));
    row.note = sessions.Text(9);
    row.path = sessions.Text(10);
    row.piece = static_cast<uint32_t>(sessions.Int(11));
    if (!sessions.IsNull(12)) row.serialNumber = sessions.Int(12);
    if (!sessions.IsNull(13)) row.userName = sessions.Text(13);
    row.fileSize = static_cast<uint64_t>(sessions.Int(14));
    row.fileMtimeNs = sessions.Int(15);
    // Each id maps to its row's position in rows, offset by any rows the vector already held,
    // because positions stay valid as the vector grows.
    index.emplace(row.id, rows.size());
    rows.push_back(std::move(row));
  }
  if (!sessions.Done()) return false;

  Statement results(db, (std::string("SELECT r.session_id, r.kind, r.speed, r.distance_m, "
                                     "r.start_ms, r.end_ms FROM result r "
                                     "WHERE r.session_id IN (SELECT s.id") +
                         kSessionFile + kFilterWhere + ")")
                            .c_str());
  BindFilter(results, filter);
  while (results.Step()) {
    const auto at = index.find(results.Int(0));
    // A result whose session is not in the map is skipped rather than given a row.
    if (at == index.end()) continue;
    // Each kind keeps one window per session; a later row of the same kind overwrites an earlier
    // one.
    rows[at->second].results[results.Text(1)] =
        ResultWindow{results.Real(2), results.Real(3), results.Int(4), results.Int(5)};
  }
  return results.Done();
}

const std::vector<ResultKind>& BestKinds() {
  static const std::vector<ResultKind> kinds = {
      {"2s", "2 s"},     {"10s", "10 s"},          {"5x10s", "5 x 10 s"},
      {"500m", "500 m"}, {"nm", "Nautical mile"},  {"alpha500", "Alpha 500"},
      {"1h", "1 hour"},  {"distance", "Distance > 5 kn"}, {"max", "Max"},
  };
  return kinds;
}

bool BestResults(Database& db, std::optional<int> year, std::vector<BestRow>& rows) {
  // With a year, the range runs from that year's start to one millisecond before the next year's
  // start, inclusive; without one, both bounds are the int64 extremes.
  const int64_t from = year ? YearStartMs(*year) : std::numeric_limits<int64_t>::min();
  const int64_t to = year ? YearStartMs(*year + 1) - 1 : std::numeric_limits<int64_t>::max();
  // The earliest of equal results wins, as within one log.
  constexpr const char* kSelect =
      "SELECT r.speed, r.distance_m, r.start_ms, r.end_ms, s.id, s.start_ms, s.note "
      "FROM result r JOIN session s ON s.id = r.session_id "
      "WHERE r.kind = ?1 AND s.forgotten = 0 AND s.start_ms >= ?2 AND s.start_ms <= ?3 "
      "AND EXISTS (SELECT 1 FROM session_file f WHERE f.session_id = s.id) ";
  // The EXISTS clause leaves out sessions that no longer have any file. Ties go to the result with
  // the earliest start.
  Statement fastest(db, (std::string(kSelect) + "ORDER BY r.speed DESC, r.start_ms LIMIT 1").c_str());
  Statement longest(db,
                    (std::string(kSelect) + "ORDER BY r.distance_m DESC, r.start_ms LIMIT 1").c_str());
  for (const ResultKind& kind : BestKinds()) {
    // Only "distance" ranks by distance; every other kind ranks by speed.
    Statement& query = std::string_view(kind.kind) == "distance" ? longest : fastest;
    query.Reset();
    query.Bind(1, std::string_view(kind.kind)).Bind(2, from).Bind(3, to);
    // A kind with no stored result in the range steps straight to done, adds no row and is not a
    // failure.
    if (query.Step()) {
      BestRow row;
      row.kind = kind.kind;
      row.label = kind.label;
      row.result = ResultWindow{query.Real(0), query.Real(1), query.Int(2), query.Int(3)};
      row.sessionId = query.Int(4);
      row.sessionStartMs = query.Int(5);
      row.note = query.Text(6);
      rows.push_back(std::move(row));
    } else if (!query.Done()) {
      return false;
    }
  }
  return true;
}

}  // namespace zq37::library
