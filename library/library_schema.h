// The library's tables and how an older library file is brought up to date.
//
//   log_file      one row per SBP file: where it is, what it is (size,
//                 time, a hash of its records), the watch it came from and,
//                 for a download, the log area it was read from
//   session       one sail, known by its content (the watch's serial, its
//                 first record, a hash of its records): its times, extent,
//                 the rider's note, and whether it was forgotten
//   session_file  which piece of which file holds a session (a piece is cut
//                 where a log stops for over an hour)
//   result        every speed result of a session with its window
//   library_state the version of the result rules the library was last
//                 brought up to
//
// PRAGMA user_version holds the schema's version; each migration takes the
// file from one version to the next inside one transaction.
#pragma once

#include <cstdint>

#include "library/sqlite_handle.h"

namespace zq37::library {

inline constexpr int64_t kSchemaVersion = 3;

enum class SchemaStatus {
  kReady,
  kFailed,       // SQLite failed; the Database says why
  kTooNew,       // made by a newer program: left as it is
};

// Brings the open library to kSchemaVersion. Two programs that open a new
// library at once both come here; the write lock makes one create it and the
// other find it made.
SchemaStatus MigrateSchema(Database& db, int64_t& foundVersion);

// Whether every table and column the library reads can be read: a damaged
// table definition (a column renamed in the stored schema) shows here, not
// in every later query.
bool SchemaReadable(Database& db);

}  // namespace zq37::library
