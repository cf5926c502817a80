#include "library/library_schema.h"

#include <string>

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

struct Migration {
  int64_t toVersion;
  const char* sql;
};
constexpr Migration kMigrations[] = {{1, kSchemaV1}};

}  // namespace

SchemaStatus MigrateSchema(Database& db, int64_t& foundVersion) {
  if (!db.QueryInt("PRAGMA user_version", foundVersion)) return SchemaStatus::kFailed;
  if (foundVersion == kSchemaVersion) return SchemaStatus::kReady;
  if (foundVersion > kSchemaVersion) return SchemaStatus::kTooNew;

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
  return transaction.Commit() ? SchemaStatus::kReady : SchemaStatus::kFailed;
}

}  // namespace zq37::library
