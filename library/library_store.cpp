/*
 * Reads and writes log_file rows and the user's marks on sessions through statements bound by
 * parameter number. The lookups share one column list and one row reader, so a KnownLog is built
 * the same way whichever query found it, and a lookup tells "no such row" (ok, no log) apart from
 * a failed query (ok false). Optional facts are left unbound, which SQLite stores as NULL. Each
 * changing call runs one statement, or two for UpdateLogContent and DeleteLog, and leaves the
 * transaction to its caller.
 */
#include "library/library_store.h"

#include <span>

namespace zq37::library {

namespace {

// The trailing space lets a caller append its WHERE or ORDER BY clause directly; ReadKnownLog
// reads the columns by their position in this list.
constexpr const char* kLogColumns =
    "SELECT id, path, size, mtime_ns, record_hash, record_count, identify_pending FROM log_file ";

// size and record_count come back as signed 64-bit integers and are cast to the struct's unsigned
// types.
KnownLog ReadKnownLog(const Statement& row) {
  KnownLog log;
  log.id = row.Int(0);
  log.path = row.Text(1);
  log.stamp.size = static_cast<uint64_t>(row.Int(2));
  log.stamp.mtimeNs = row.Int(3);
  log.recordHash = row.Text(4);
  log.recordCount = static_cast<uint32_t>(row.Int(5));
  log.identifyPending = row.Int(6) != 0;
  return log;
}

// Steps once. A row fills log and leaves ok true. No row leaves log empty, and ok is true only if
// the query ended rather than failed. Both callers search on unique columns, so at most one row
// can match.
LogLookup LookUp(Statement& query) {
  LogLookup lookup;
  if (query.Step()) {
    lookup.log = ReadKnownLog(query);
  } else {
    lookup.ok = query.Done();
  }
  return lookup;
}

// An empty vector, as ReadLogFacts leaves for a file without records, becomes NULL rather than a
// zero-length blob.
void BindOptionalBlob(Statement& s, int index, const std::vector<uint8_t>& bytes) {
  if (bytes.empty()) {
    s.BindNull(index);
  } else {
    s.Bind(index, std::span<const uint8_t>(bytes));
  }
}

}  // namespace

LogLookup FindLogByPath(Database& db, const std::string& path) {
  Statement query(db, (std::string(kLogColumns) + "WHERE path = ?1").c_str());
  query.Bind(1, std::string_view(path));
  return LookUp(query);
}

// Finds a log by its content, whatever it is now called, so a moved file or a copy meets its
// existing row. The unique index on (record_hash, record_count) allows at most one match.
LogLookup FindLogByRecords(Database& db, const std::string& recordHash, uint32_t recordCount) {
  Statement query(db,
                  (std::string(kLogColumns) + "WHERE record_hash = ?1 AND record_count = ?2").c_str());
  query.Bind(1, std::string_view(recordHash)).Bind(2, int64_t{recordCount});
  return LookUp(query);
}

int64_t InsertLog(Database& db, const std::string& path, const FileStamp& stamp,
                  const LogFacts& facts, const DownloadOrigin* origin, int64_t addedMs) {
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
  // Parameters 6 to 12 are bound only when the fact or origin exists; unbound, they are stored as
  // NULL.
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
  return db.LastInsertId();
}

// Every content column is rewritten: facts the new records lack become NULL, the download origin
// is cleared because it described the old records, and identify_pending is cleared.
bool UpdateLogContent(Database& db, int64_t logId, const FileStamp& stamp, const LogFacts& facts) {
  Statement update(db,
                   "UPDATE log_file SET size = ?2, mtime_ns = ?3, record_hash = ?4, "
                   "record_count = ?5, serial_number = ?6, user_name = ?7, first_record = ?8, "
                   "last_record = ?9, cyc_start = NULL, cyc_blank = NULL, downloaded_ms = NULL, "
                   "identify_pending = 0 WHERE id = ?1");
  update.Bind(1, logId)
      .Bind(2, static_cast<int64_t>(stamp.size))
      .Bind(3, stamp.mtimeNs)
      .Bind(4, std::string_view(facts.recordHash))
      .Bind(5, int64_t{facts.recordCount});
  if (facts.serialNumber) update.Bind(6, *facts.serialNumber);
  if (facts.userName) update.Bind(7, std::string_view(*facts.userName));
  BindOptionalBlob(update, 8, facts.firstRecord);
  BindOptionalBlob(update, 9, facts.lastRecord);
  if (!update.Run()) return false;
  // The links go after the row is updated. Sessions left without any file are not removed by this
  // call.
  Statement unlink(db, "DELETE FROM session_file WHERE log_id = ?1");
  unlink.Bind(1, logId);
  return unlink.Run();
}

// Only the location and stamp change; the hash, count and session links stay.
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

bool MarkIdentified(Database& db, int64_t logId) {
  Statement update(db, "UPDATE log_file SET identify_pending = 0 WHERE id = ?1");
  update.Bind(1, logId);
  return update.Run();
}

// With foreign keys on, deleting the row cascades to its session_file links, and the sweep then
// removes sessions that no longer have a file.
bool DeleteLog(Database& db, int64_t logId) {
  Statement remove(db, "DELETE FROM log_file WHERE id = ?1");
  remove.Bind(1, logId);
  return remove.Run() && DeleteOrphanSessions(db);
}

// A session is deleted only when all four conditions hold: not forgotten, empty note, no file link
// and no left-out stretch. For example, a session with the note "gusty" and no links stays. The
// sweep covers the whole table, not just one log's sessions.
bool DeleteOrphanSessions(Database& db) {
  return db.Execute(
      "DELETE FROM session WHERE forgotten = 0 AND note = '' AND NOT EXISTS "
      "(SELECT 1 FROM session_file f WHERE f.session_id = session.id) AND NOT EXISTS "
      "(SELECT 1 FROM left_out o WHERE o.session_id = session.id)");
}

bool SetSessionNote(Database& db, int64_t sessionId, const std::string& note, int& changed) {
  // Because of forgotten = 0, a forgotten session counts as not found and changed is 0.
  Statement update(db, "UPDATE session SET note = ?2 WHERE id = ?1 AND forgotten = 0");
  update.Bind(1, sessionId).Bind(2, std::string_view(note));
  if (!update.Run()) return false;
  changed = db.Changes();
  return true;
}

bool ForgetSession(Database& db, int64_t sessionId, int& changed) {
  // Forgetting the same session twice gives changed 0 the second time. The row, its id and its
  // note stay.
  Statement forget(db, "UPDATE session SET forgotten = 1 WHERE id = ?1 AND forgotten = 0");
  forget.Bind(1, sessionId);
  if (!forget.Run()) return false;
  changed = db.Changes();
  return true;
}

bool ReadResultRules(Database& db, int64_t& version) {
  return db.QueryInt("SELECT value FROM library_state WHERE name = 'result_rules'", version);
}

bool WriteResultRules(Database& db, int64_t version) {
  Statement write(db, "UPDATE library_state SET value = ?1 WHERE name = 'result_rules'");
  write.Bind(1, version);
  return write.Run();
}

// Appends without clearing logs. If a step fails part-way, the rows read so far stay in the vector
// and the result is false.
bool AllLogs(Database& db, std::vector<KnownLog>& logs) {
  Statement query(db, (std::string(kLogColumns) + "ORDER BY path").c_str());
  while (query.Step()) logs.push_back(ReadKnownLog(query));
  return query.Done();
}

}  // namespace zq37::library
