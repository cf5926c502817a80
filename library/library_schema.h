// The library's tables and how an older library file is brought up to date.
//
//   log_file  one row per SBP file: where it is, what it is (size, time,
//             a hash of its records), the watch it came from and, for a
//             download, the log area it was read from
//   session   the pieces of a log between gaps of over an hour, with their
//             times, extent and the rider's note
//   result    every speed result of a session with its window
//
// PRAGMA user_version holds the schema's version; each migration takes the
// file from one version to the next inside one transaction.
#pragma once

#include <cstdint>

#include "library/sqlite_handle.h"

namespace zq37::library {

inline constexpr int64_t kSchemaVersion = 1;

enum class SchemaStatus {
  kReady,
  kFailed,       // SQLite failed; the Database says why
  kTooNew,       // made by a newer program: left as it is
};

// Brings the open library to kSchemaVersion. Two programs that open a new
// library at once both come here; the write lock makes one create it and the
// other find it made.
SchemaStatus MigrateSchema(Database& db, int64_t& foundVersion);

}  // namespace zq37::library
