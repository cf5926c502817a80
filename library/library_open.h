// Opening the library: the file is made when it is missing, set up (foreign
// keys, WAL, a busy timeout so that the window and zq37 can share it) and
// brought to the current schema.
//
// A file that is not an SQLite database at all (a log or a text named by
// mistake where the library belongs) is refused and left exactly as it is.
// An SQLite database that is damaged is repaired (library_repair.h); only
// when nothing of it can be read is it moved aside as
// "<name>.damaged-<UTC time>" and a new, empty library started.
#pragma once

#include <cstdint>
#include <string>

#include "library/sqlite_handle.h"

namespace zq37::library {

// How long a write waits for another program's write to end.
inline constexpr int kBusyTimeoutMs = 10000;

struct OpenedLibrary {
  bool ok = false;
  Database db;
  std::string path;
  // Set when a damaged file was repaired or moved aside: the one line that
  // says what was kept and lost, in words of the library (never SQLite's).
  std::string movedAsideNotice;
  // The file is no SQLite database: it was refused and not touched. The
  // command line takes this as wrong usage (exit status 2).
  bool notALibrary = false;
  // Set when results stored under older rules were computed again: the one
  // line that says so.
  std::string updatedNotice;
  // Why the library could not be opened, when !ok.
  std::string error;
};

// How much of the file is checked when it is opened.
enum class OpenCheck {
  // SQLite's full integrity check, which reads the whole file and compares
  // every index with its table: before anything is written.
  kFull,
  // Only what opening reads (the header and the schema): for a quick look
  // that writes nothing. A fault found later shows as IsDamage(LastCode()),
  // and the caller opens again with kFull to set the file aside.
  kHeaderOnly,
};

// nowMs (milliseconds since 1970 UTC) names the damaged file.
OpenedLibrary OpenLibrary(const std::string& path, int64_t nowMs,
                          OpenCheck check = OpenCheck::kFull);

// Whether the file begins as every SQLite database does; an empty or
// missing file counts as one (it becomes a new library).
bool LooksLikeSqliteFile(const std::string& path);

// SQLITE_CORRUPT or SQLITE_NOTADB: the file is damaged.
bool IsDamage(int sqliteCode);

// "20261217T001500Z".
std::string CompactUtcStamp(int64_t nowMs);

// Milliseconds since 1970 UTC, now.
int64_t NowMs();

}  // namespace zq37::library
