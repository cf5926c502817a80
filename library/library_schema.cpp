#include "library/library_schema.h"

#include <string>

#include "analysis/speed_rules.h"

namespace zq37::library {

namespace {

// Version 0 -> 1: the first schema.
//
// Times are milliseconds since 1970 UTC (the analysis's scale); positions
// 1e-7 degree as logged; speeds m/s and distances metres, converted only
// for display. record_hash with record_count names a log whatever its file
// is called, so a moved file is found again and a copy is not added twice.
constexpr const char* kSchemaV1 = R"sql(
CREATE TABLE log_file(
  id            INTEGER PRIMARY KEY,
  path          TEXT NOT NULL UNIQUE,
  size          INTEGER NOT NULL,
  mtime_ns      INTEGER NOT NULL,
  record_hash   TEXT NOT NULL,
  record_count  INTEGER NOT NULL,
  serial_number INTEGER,
  user_name     TEXT,
  first_record  BLOB,
  last_record   BLOB,
  cyc_start     INTEGER,
  cyc_blank     INTEGER,
  downloaded_ms INTEGER,
  added_ms      INTEGER NOT NULL
);
CREATE UNIQUE INDEX log_file_records ON log_file(record_hash, record_count);
CREATE INDEX log_file_ends ON log_file(first_record, last_record);
CREATE TABLE session(
  id         INTEGER PRIMARY KEY,
  log_id     INTEGER NOT NULL REFERENCES log_file(id) ON DELETE CASCADE,
  piece      INTEGER NOT NULL,
  start_ms   INTEGER NOT NULL,
  end_ms     INTEGER NOT NULL,
  points     INTEGER NOT NULL,
  distance_m REAL NOT NULL,
  min_lat    INTEGER NOT NULL,
  max_lat    INTEGER NOT NULL,
  min_lon    INTEGER NOT NULL,
  max_lon    INTEGER NOT NULL,
  note       TEXT NOT NULL DEFAULT '',
  UNIQUE(log_id, piece)
);
CREATE INDEX session_start ON session(start_ms);
CREATE TABLE result(
  session_id INTEGER NOT NULL REFERENCES session(id) ON DELETE CASCADE,
  kind       TEXT NOT NULL,
  speed      REAL NOT NULL,
  distance_m REAL NOT NULL,
  start_ms   INTEGER NOT NULL,
  end_ms     INTEGER NOT NULL,
  PRIMARY KEY(session_id, kind)
) WITHOUT ROWID;
CREATE INDEX result_best ON result(kind, speed);
)sql";

// Version 1 -> 2: a session is known by its content, not by its file.
//
// A session row is one sail: the watch's serial number, its first record
// and a hash of its records name it, whichever file brings it. session_file
// says which pieces of which files hold it (all of it, or the first
// `records` of it: an earlier download, a .partial). A forgotten sail keeps
// its row, marked, so that no file brings it back; its note and id stay. A
// sail with a note that no file holds any more keeps its row too, unlisted,
// until a file brings it back. Ids are never used again (AUTOINCREMENT), so
// yesterday's id never names another session.
// rules_version is the version of the result rules its results were
// computed with.
//
// The sessions of version 1 keep their ids, notes and files. Their identity
// is not known until their file is read again: first_record stays NULL and
// the log's identify_pending says that the pieces without a session were
// forgotten. library_state holds the version of the result rules the whole
// library was last brought up to; 0 sends every file through the rules once.
constexpr const char* kSchemaV2 = R"sql(
CREATE TABLE session_v2(
  id            INTEGER PRIMARY KEY AUTOINCREMENT,
  serial_number INTEGER,
  first_record  BLOB,
  record_count  INTEGER NOT NULL DEFAULT 0,
  record_hash   TEXT NOT NULL DEFAULT '',
  start_ms      INTEGER NOT NULL,
  end_ms        INTEGER NOT NULL,
  points        INTEGER NOT NULL,
  distance_m    REAL NOT NULL,
  min_lat       INTEGER NOT NULL,
  max_lat       INTEGER NOT NULL,
  min_lon       INTEGER NOT NULL,
  max_lon       INTEGER NOT NULL,
  note          TEXT NOT NULL DEFAULT '',
  forgotten     INTEGER NOT NULL DEFAULT 0,
  rules_version INTEGER NOT NULL DEFAULT 0
);
INSERT INTO session_v2(id, start_ms, end_ms, points, distance_m, min_lat, max_lat, min_lon,
                       max_lon, note)
  SELECT id, start_ms, end_ms, points, distance_m, min_lat, max_lat, min_lon, max_lon, note
  FROM session;
CREATE TABLE session_file(
  log_id     INTEGER NOT NULL REFERENCES log_file(id) ON DELETE CASCADE,
  piece      INTEGER NOT NULL,
  session_id INTEGER NOT NULL REFERENCES session(id) ON DELETE CASCADE,
  records    INTEGER NOT NULL,
  PRIMARY KEY(log_id, piece)
) WITHOUT ROWID;
INSERT INTO session_file(log_id, piece, session_id, records)
  SELECT log_id, piece, id, 0 FROM session;
DROP TABLE session;
ALTER TABLE session_v2 RENAME TO session;
CREATE INDEX session_start ON session(start_ms);
CREATE INDEX session_content ON session(first_record);
CREATE INDEX session_file_session ON session_file(session_id);
ALTER TABLE log_file ADD COLUMN identify_pending INTEGER NOT NULL DEFAULT 0;
UPDATE log_file SET identify_pending = 1;
CREATE TABLE library_state(
  name  TEXT PRIMARY KEY,
  value INTEGER NOT NULL
);
INSERT INTO library_state(name, value) VALUES('result_rules', 0);
)sql";

// Version 2 -> 3: the stretches a rider left out of a session's results
// (a drive home with the watch still logging), kept with the session as its
// note is: the log file itself is never changed. Times are the analysis's
// scale; both ends belong to the stretch.
constexpr const char* kSchemaV3 = R"sql(
CREATE TABLE left_out(
  session_id INTEGER NOT NULL REFERENCES session(id) ON DELETE CASCADE,
  from_ms    INTEGER NOT NULL,
  to_ms      INTEGER NOT NULL,
  PRIMARY KEY(session_id, from_ms, to_ms)
) WITHOUT ROWID;
)sql";

struct Migration {
  int64_t toVersion;
  const char* sql;
};
constexpr Migration kMigrations[] = {{1, kSchemaV1}, {2, kSchemaV2}, {3, kSchemaV3}};

// The steps from foundVersion to kSchemaVersion, in one transaction.
SchemaStatus Migrate(Database& db, int64_t& foundVersion) {
  WriteTransaction transaction(db);
  if (!transaction.Began()) return SchemaStatus::kFailed;
  // Read again under the lock: another program may have migrated meanwhile.
  if (!db.QueryInt("PRAGMA user_version", foundVersion)) return SchemaStatus::kFailed;
  if (foundVersion > kSchemaVersion) return SchemaStatus::kTooNew;
  for (const Migration& m : kMigrations) {
    if (m.toVersion <= foundVersion) continue;
    if (!db.Execute(m.sql)) return SchemaStatus::kFailed;
    // user_version takes no bound parameter; the number is our own constant.
    const std::string setVersion = "PRAGMA user_version = " + std::to_string(m.toVersion);
    if (!db.Execute(setVersion.c_str())) return SchemaStatus::kFailed;
  }
  // A new library holds nothing computed by older rules.
  if (foundVersion == 0) {
    Statement rules(db, "UPDATE library_state SET value = ?1 WHERE name = 'result_rules'");
    rules.Bind(1, int64_t{analysis::kResultRulesVersion});
    if (!rules.Run()) return SchemaStatus::kFailed;
  }
  // The rebuilt tables still meet every reference (no row means none broken).
  Statement keys(db, "PRAGMA foreign_key_check");
  if (keys.Step() || !keys.Done()) return SchemaStatus::kFailed;
  return transaction.Commit() ? SchemaStatus::kReady : SchemaStatus::kFailed;
}

}  // namespace

// Every table and column the library reads: a damaged table definition
// (a column renamed in the stored schema) shows here, not in every later
// query.
bool SchemaReadable(Database& db) {
  for (const char* probe :
       {"SELECT id, path, size, mtime_ns, record_hash, record_count, serial_number, user_name, "
        "first_record, last_record, cyc_start, cyc_blank, downloaded_ms, added_ms, "
        "identify_pending FROM log_file LIMIT 0",
        "SELECT id, serial_number, first_record, record_count, record_hash, start_ms, end_ms, "
        "points, distance_m, min_lat, max_lat, min_lon, max_lon, note, forgotten, rules_version "
        "FROM session LIMIT 0",
        "SELECT log_id, piece, session_id, records FROM session_file LIMIT 0",
        "SELECT session_id, kind, speed, distance_m, start_ms, end_ms FROM result LIMIT 0",
        "SELECT name, value FROM library_state LIMIT 0",
        "SELECT session_id, from_ms, to_ms FROM left_out LIMIT 0"}) {
    Statement query(db, probe);
    if (!query.Ok()) return false;
  }
  return true;
}

SchemaStatus MigrateSchema(Database& db, int64_t& foundVersion) {
  if (!db.QueryInt("PRAGMA user_version", foundVersion)) return SchemaStatus::kFailed;
  if (foundVersion == kSchemaVersion) return SchemaStatus::kReady;
  if (foundVersion > kSchemaVersion) return SchemaStatus::kTooNew;
  // A table is rebuilt: its rows must not be deleted with it (ON DELETE
  // CASCADE). The setting cannot change inside a transaction.
  if (!db.Execute("PRAGMA foreign_keys = OFF")) return SchemaStatus::kFailed;
  const SchemaStatus status = Migrate(db, foundVersion);
  if (!db.Execute("PRAGMA foreign_keys = ON")) return SchemaStatus::kFailed;
  return status;
}

}  // namespace zq37::library
