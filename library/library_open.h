// Opening the library: the file is made when it is missing, set up (foreign
// keys, WAL, a busy timeout so that the window and zq37 can share it) and
// brought to the current schema.
//
// A file that is not a database, or fails SQLite's quick integrity check, is
// never repaired in place: it is moved aside as
// "<name>.damaged-<UTC time>" and a new, empty library is started. The
// library only indexes log files, so nothing is lost that `zq37 library add
// FOLDER` cannot bring back.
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
  // Set when a damaged file was moved aside: the one line that says so.
  std::string movedAsideNotice;
  // Why the library could not be opened, when !ok.
  std::string error;
};

// How much of the file is checked when it is opened.
enum class OpenCheck {
  // SQLite's quick integrity check, which reads the whole file: before
  // anything is written.
  kFull,
  // Only what opening reads (the header and the schema): for a quick look
  // that writes nothing. A fault found later shows as IsDamage(LastCode()),
  // and the caller opens again with kFull to set the file aside.
  kHeaderOnly,
};

// nowMs (milliseconds since 1970 UTC) names the damaged file.
OpenedLibrary OpenLibrary(const std::string& path, int64_t nowMs,
                          OpenCheck check = OpenCheck::kFull);

// SQLITE_CORRUPT or SQLITE_NOTADB: the file is damaged.
bool IsDamage(int sqliteCode);

// "20261217T001500Z".
std::string CompactUtcStamp(int64_t nowMs);

// Milliseconds since 1970 UTC, now.
int64_t NowMs();

}  // namespace zq37::library
