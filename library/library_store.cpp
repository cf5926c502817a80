#include "library/library_store.h"

#include <span>

namespace zq37::library {

namespace {

constexpr const char* kLogColumns =
    "SELECT id, path, size, mtime_ns, record_hash, record_count FROM log_file ";

KnownLog ReadKnownLog(const Statement& row) {
  KnownLog log;
  log.id = row.Int(0);
  log.path = row.Text(1);
  log.stamp.size = static_cast<uint64_t>(row.Int(2));
  log.stamp.mtimeNs = row.Int(3);
  log.recordHash = row.Text(4);
  log.recordCount = static_cast<uint32_t>(row.Int(5));
  return log;
}

LogLookup LookUp(Statement& query) {
  LogLookup lookup;
  if (query.Step()) {
    lookup.log = ReadKnownLog(query);
  } else {
    lookup.ok = query.Done();
  }
  return lookup;
}

void BindOptionalBlob(Statement& s, int index, const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) {
    s.BindNull(index);
  } else {
    s.Bind(index, std::span<const uint8_t>(bytes));
  }
}

bool InsertSession(Database& db, Statement& insertSession, Statement& insertResult,
                   int64_t logId, const SessionSummary& s) {
  insertSession.Reset();
  insertSession.Bind(1, logId)
      .Bind(2, int64_t{s.piece})
      .Bind(3, s.startMs)
      .Bind(4, s.endMs)
      .Bind(5, int64_t{s.points})
      .Bind(6, s.distance)
      .Bind(7, int64_t{s.minLat})
      .Bind(8, int64_t{s.maxLat})
      .Bind(9, int64_t{s.minLon})
      .Bind(10, int64_t{s.maxLon});
  if (!insertSession.Run()) return false;
  const int64_t sessionId = db.LastInsertId();
  for (const StoredResult& r : s.results) {
    insertResult.Reset();
    insertResult.Bind(1, sessionId)
        .Bind(2, std::string_view(r.kind))
        .Bind(3, r.window.speed)
        .Bind(4, r.window.distance)
        .Bind(5, r.window.startMs)
        .Bind(6, r.window.endMs);
    if (!insertResult.Run()) return false;
  }
  return true;
}

}  // namespace

LogLookup FindLogByPath(Database& db, const std::string& path) {
  Statement query(db, (std::string(kLogColumns) + "WHERE path = ?1").c_str());
  query.Bind(1, std::string_view(path));
  return LookUp(query);
}

LogLookup FindLogByRecords(Database& db, const std::string& recordHash, uint32_t recordCount) {
  Statement query(db,
                  (std::string(kLogColumns) + "WHERE record_hash = ?1 AND record_count = ?2").c_str());
  query.Bind(1, std::string_view(recordHash)).Bind(2, int64_t{recordCount});
  return LookUp(query);
}

int64_t InsertLog(Database& db, const std::string& path, const FileStamp& stamp,
                  const LogFacts& facts, const std::vector<SessionSummary>& sessions,
                  const DownloadOrigin* origin, int64_t addedMs) {
  Statement insertLog(db,
                      "INSERT INTO log_file(path, size, mtime_ns, record_hash, record_count, "
                      "serial_number, user_name, first_record, last_record, cyc_start, "
                      "cyc_blank, downloaded_ms, added_ms) "
                      "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13)");
  insertLog.Bind(1, std::string_view(path))
      .Bind(2, static_cast<int64_t>(stamp.size))
      .Bind(3, stamp.mtimeNs)
      .Bind(4, std::string_view(facts.recordHash))
      .Bind(5, int64_t{facts.recordCount})
      .Bind(13, addedMs);
  if (facts.serialNumber) insertLog.Bind(6, *facts.serialNumber);
  if (facts.userName) insertLog.Bind(7, std::string_view(*facts.userName));
  BindOptionalBlob(insertLog, 8, facts.firstRecord);
  BindOptionalBlob(insertLog, 9, facts.lastRecord);
  if (origin != nullptr) {
    insertLog.Bind(10, int64_t{origin->cycStart})
        .Bind(11, int64_t{origin->cycBlank})
        .Bind(12, origin->downloadedMs);
  }
  if (!insertLog.Run()) return 0;
  const int64_t logId = db.LastInsertId();
  Statement insertSession(db,
                          "INSERT INTO session(log_id, piece, start_ms, end_ms, points, "
                          "distance_m, min_lat, max_lat, min_lon, max_lon) "
                          "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
  Statement insertResult(db,
                         "INSERT INTO result(session_id, kind, speed, distance_m, start_ms, "
                         "end_ms) VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
  for (const SessionSummary& s : sessions) {
    if (!InsertSession(db, insertSession, insertResult, logId, s)) return 0;
  }
  return logId;
}

bool UpdateLogFile(Database& db, int64_t logId, const std::string& path, const FileStamp& stamp) {
  Statement update(db, "UPDATE log_file SET path = ?2, size = ?3, mtime_ns = ?4 WHERE id = ?1");
  update.Bind(1, logId)
      .Bind(2, std::string_view(path))
      .Bind(3, static_cast<int64_t>(stamp.size))
      .Bind(4, stamp.mtimeNs);
  return update.Run();
}

bool SetDownloadOrigin(Database& db, int64_t logId, const DownloadOrigin& origin) {
  Statement update(db,
                   "UPDATE log_file SET cyc_start = ?2, cyc_blank = ?3, downloaded_ms = ?4 "
                   "WHERE id = ?1");
  update.Bind(1, logId)
      .Bind(2, int64_t{origin.cycStart})
      .Bind(3, int64_t{origin.cycBlank})
      .Bind(4, origin.downloadedMs);
  return update.Run();
}

bool DeleteLog(Database& db, int64_t logId) {
  Statement remove(db, "DELETE FROM log_file WHERE id = ?1");
  remove.Bind(1, logId);
  return remove.Run();
}

bool SetSessionNote(Database& db, int64_t sessionId, const std::string& note, int& changed) {
  Statement update(db, "UPDATE session SET note = ?2 WHERE id = ?1");
  update.Bind(1, sessionId).Bind(2, std::string_view(note));
  if (!update.Run()) return false;
  changed = db.Changes();
  return true;
}

bool DeleteSession(Database& db, int64_t sessionId, int& changed) {
  Statement remove(db, "DELETE FROM session WHERE id = ?1");
  remove.Bind(1, sessionId);
  if (!remove.Run()) return false;
  changed = db.Changes();
  return true;
}

bool AllLogs(Database& db, std::vector<KnownLog>& logs) {
  Statement query(db, (std::string(kLogColumns) + "ORDER BY path").c_str());
  while (query.Step()) logs.push_back(ReadKnownLog(query));
  return query.Done();
}

}  // namespace zq37::library
