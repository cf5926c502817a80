#include "library/library_repair.h"

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <system_error>

#include "library/library_schema.h"
#include "library/sqlite_handle.h"
#include "link/utf8_path.h"

namespace zq37::library {

namespace fs = std::filesystem;

namespace {

// The tables and columns of the current schema, in their stored order, so
// that a row is copied by position: a damaged table definition that
// renamed a column still gives its rows.
struct Table {
  const char* name;
  const char* columns;
  int count;
  bool hasRowid;
};
constexpr Table kTables[] = {
    {"log_file",
     "id, path, size, mtime_ns, record_hash, record_count, serial_number, user_name, "
     "first_record, last_record, cyc_start, cyc_blank, downloaded_ms, added_ms, "
     "identify_pending",
     15, true},
    {"session",
     "id, serial_number, first_record, record_count, record_hash, start_ms, end_ms, points, "
     "distance_m, min_lat, max_lat, min_lon, max_lon, note, forgotten, rules_version",
     16, true},
    {"session_file", "log_id, piece, session_id, records", 4, false},
    {"result", "session_id, kind, speed, distance_m, start_ms, end_ms", 6, false},
    {"left_out", "session_id, from_ms, to_ms", 3, false},
};

bool IntegrityOk(Database& db) {
  Statement check(db, "PRAGMA integrity_check");
  return check.Step() && check.Text(0) == "ok";
}

bool IsWritable(const std::string& path) {
  std::error_code ec;
  const fs::perms p = fs::status(PathFromUtf8(path), ec).permissions();
  return !ec && (p & fs::perms::owner_write) != fs::perms::none;
}

// Only the indexes damaged, or the schema's version number lost from a
// file whose tables are all there: mended in place.
bool MendedInPlace(const std::string& path) {
  Database db;
  if (!db.Open(path, false) || sqlite3_db_readonly(db.Handle(), "main") == 1) return false;
  if (!SchemaReadable(db) || !db.Execute("REINDEX") || !IntegrityOk(db)) return false;
  int64_t version = 0;
  if (!db.QueryInt("PRAGMA user_version", version)) return false;
  // The number is our own constant; the pragma takes no bound parameter.
  const std::string setVersion = "PRAGMA user_version = " + std::to_string(kSchemaVersion);
  return version == kSchemaVersion || db.Execute(setVersion.c_str());
}

struct Copy {
  uint64_t rows = 0;
  bool incomplete = false;
};

// Copies the rows of one table that can still be read. A rowid table is
// read again after a page that fails, from ever further rowids, so that the
// rows behind a damaged page are reached too.
void CopyTable(Database& from, Database& to, const Table& t, Copy& copy) {
  std::string select = std::string("SELECT ") + (t.hasRowid ? "rowid, " : "") + "* FROM " + t.name;
  if (t.hasRowid) select += " WHERE rowid > ?1 ORDER BY rowid";
  std::string insert = std::string("INSERT INTO ") + t.name + "(" + t.columns + ") VALUES(?1";
  for (int i = 2; i <= t.count; ++i) insert += ", ?" + std::to_string(i);
  insert += ")";
  sqlite3_stmt* out = nullptr;
  if (sqlite3_prepare_v2(to.Handle(), insert.c_str(), -1, &out, nullptr) != SQLITE_OK) {
    copy.incomplete = true;
    return;
  }
  const int first = t.hasRowid ? 1 : 0;
  int64_t after = std::numeric_limits<int64_t>::min();
  int64_t skip = 1;
  for (int attempt = 0; attempt < 64; ++attempt) {
    sqlite3_stmt* in = nullptr;
    if (sqlite3_prepare_v2(from.Handle(), select.c_str(), -1, &in, nullptr) != SQLITE_OK) {
      copy.incomplete = true;
      break;
    }
    if (t.hasRowid) sqlite3_bind_int64(in, 1, after);
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(in)) == SQLITE_ROW) {
      if (t.hasRowid) after = sqlite3_column_int64(in, 0);
      if (sqlite3_column_count(in) - first != t.count) {
        rc = SQLITE_CORRUPT;
        break;
      }
      for (int i = 0; i < t.count; ++i)
        sqlite3_bind_value(out, i + 1, sqlite3_column_value(in, first + i));
      // A row whose references were lost with another page is lost too.
      if (sqlite3_step(out) == SQLITE_DONE) ++copy.rows;
      sqlite3_reset(out);
    }
    sqlite3_finalize(in);
    if (rc == SQLITE_DONE) break;
    copy.incomplete = true;
    // Past the page that failed: further rowids, twice as far each time.
    constexpr int64_t kMax = std::numeric_limits<int64_t>::max();
    const int64_t from = std::max<int64_t>(after, 0);
    if (!t.hasRowid || skip > kMax - from || skip > kMax / 2) break;
    after = from + skip;
    skip *= 2;
  }
  sqlite3_finalize(out);
}

struct Counts {
  int64_t files = 0, sessions = 0, notes = 0, forgotten = 0;
};

bool CountKept(Database& db, Counts& c) {
  return db.QueryInt("SELECT count(*) FROM log_file", c.files) &&
         db.QueryInt("SELECT count(*) FROM session WHERE forgotten = 0", c.sessions) &&
         db.QueryInt("SELECT count(*) FROM session WHERE note != '' AND forgotten = 0", c.notes) &&
         db.QueryInt("SELECT count(*) FROM session WHERE forgotten = 1", c.forgotten);
}

std::string Plural(int64_t n, const char* one, const char* many) {
  return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Copies what can be read into a new file beside the library; false when
// the damaged file cannot be read as a library of this schema at all.
bool CopyReadableRows(const std::string& path, const std::string& copyPath, bool& incomplete,
                      Counts& kept) {
  Database from;
  if (!from.Open(path, false)) return false;
  int64_t version = 0;
  if (!from.QueryInt("PRAGMA user_version", version) || version != kSchemaVersion) return false;
  std::error_code ec;
  fs::remove(PathFromUtf8(copyPath), ec);
  Database to;
  int64_t found = 0;
  if (!to.Open(copyPath, true) || MigrateSchema(to, found) != SchemaStatus::kReady) return false;
  if (!to.Execute("PRAGMA foreign_keys = ON") || !to.Execute("BEGIN")) return false;
  Copy logs;
  for (const Table& t : kTables) {
    Copy copy;
    CopyTable(from, to, t, copy);
    incomplete = incomplete || copy.incomplete;
    if (std::string(t.name) == "log_file") logs = copy;
  }
  if (logs.rows == 0 && logs.incomplete) return false;  // not one file's row readable
  // Results are computed again from the files, and sessions whose links
  // were lost are found again by their content.
  return to.Execute("UPDATE session SET rules_version = 0") &&
         to.Execute("UPDATE library_state SET value = 0 WHERE name = 'result_rules'") &&
         to.Execute("COMMIT") && CountKept(to, kept);
}

}  // namespace

bool MoveAside(const std::string& path, const std::string& aside, std::string& error) {
  std::error_code ec;
  fs::rename(PathFromUtf8(path), PathFromUtf8(aside), ec);
  if (ec) {
    error = "it could not be moved aside as " + aside + ": " + ec.message();
    return false;
  }
  if (fs::exists(PathFromUtf8(path + "-wal"), ec)) {
    fs::rename(PathFromUtf8(path + "-wal"), PathFromUtf8(aside + "-wal"), ec);
  }
  fs::remove(PathFromUtf8(path + "-shm"), ec);
  return true;
}

RepairReport RepairLibrary(const std::string& path, const std::string& aside) {
  RepairReport report;
  if (IsWritable(path) && MendedInPlace(path)) {
    report.repaired = true;
    report.line = "The library " + path +
                  " was damaged in its indexes or its version number; they were rebuilt, "
                  "and nothing was lost.";
    return report;
  }
  const std::string copyPath = path + ".repairing";
  bool incomplete = false;
  Counts kept;
  std::error_code ec;
  if (!CopyReadableRows(path, copyPath, incomplete, kept)) {
    fs::remove(PathFromUtf8(copyPath), ec);
    report.line = "nothing of it could be read";
    return report;
  }
  std::string error;
  if (!MoveAside(path, aside, error)) {
    fs::remove(PathFromUtf8(copyPath), ec);
    report.line = error;
    return report;
  }
  fs::rename(PathFromUtf8(copyPath), PathFromUtf8(path), ec);
  if (ec) {
    report.line = "the repaired copy " + copyPath + " could not take its name: " + ec.message();
    return report;
  }
  report.repaired = true;
  report.line = "The library " + path +
                " was damaged and has been repaired: " + Plural(kept.files, "file", "files") +
                " and " + Plural(kept.sessions, "session", "sessions") + " kept (" +
                std::to_string(kept.notes) + " with notes, " + std::to_string(kept.forgotten) +
                " forgotten)" +
                (incomplete ? "; some rows could not be read and are lost" : "; nothing was lost") +
                ". The damaged file was kept as " + aside + ".";
  return report;
}

}  // namespace zq37::library
